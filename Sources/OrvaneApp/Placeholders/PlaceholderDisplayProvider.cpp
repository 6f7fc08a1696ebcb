/*
 * Lists the screens in the platform's order, the first of which fixes the origin for both frames
 * of each record.
 */
#include "Placeholders/PlaceholderDisplayProvider.h"

namespace orvane {

std::vector<DisplayInfo> PlaceholderDisplayProvider::currentDisplays() {
    auto screens = displays_.screens();
    std::vector<DisplayInfo> result;
    if (screens.empty()) return result;
    // The first screen's top edge becomes y = 0. With that screen at y 0 and 900 high, a 600 high
    // screen standing on it at y 900 gets 900 - (900 + 600) = -600.
    double top = screens.front().frame.y + screens.front().frame.height;
    auto flipped = [top](const platform::ScreenRect& rect) {
        return Rect{rect.x, top - (rect.y + rect.height), rect.width, rect.height};
    };
    auto mainDisplay = displays_.mainDisplay();
    for (const auto& screen : screens) {
        DisplayInfo info;
        auto uuid = screen.screenNumber ? displays_.uuidString(*screen.screenNumber) : std::nullopt;
        info.uuid = uuid.value_or(screen.localizedName);
        info.name = screen.localizedName;
        info.frame = flipped(screen.frame);
        info.visibleFrame = flipped(screen.visibleFrame);
        info.isMain = screen.screenNumber && *screen.screenNumber == mainDisplay;
        result.push_back(std::move(info));
    }
    return result;
}

}  // namespace orvane
