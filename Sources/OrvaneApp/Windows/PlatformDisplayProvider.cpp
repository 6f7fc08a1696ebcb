/*
 * Builds a record for each usable online display by joining two system lists on the display
 * number, then passes all records through DockReservation. The online list decides which displays
 * appear and in what order; the screen list adds a name and a usable area where it has a match.
 * Virtual displays and displays without a UUID are dropped on the way.
 */
#include "Windows/PlatformDisplayProvider.h"

#include <string>

#include "Geometry/VisibleFrame.h"

namespace orvane {

namespace {

constexpr std::string_view dockDomain = "com.apple.dock";
// Virtual displays (screen sharing, headless dummies) report these as vendor and model:
// "unkn" and "virt".
constexpr std::uint32_t virtualVendor = 0x756E6B6E;
constexpr std::uint32_t virtualModel = 0x76697274;

Rect rectOf(const platform::ScreenRect& r) {
    return Rect{r.x, r.y, r.width, r.height};
}

}  // namespace

std::vector<DisplayInfo> PlatformDisplayProvider::currentDisplays() {
    const auto online = displays_.onlineDisplays();
    if (online.empty()) return {};
    const auto screens = displays_.screens();
    const auto mainDisplay = displays_.mainDisplay();

    std::vector<DisplayInfo> result;
    result.reserve(online.size());
    for (const auto display : online) {
        // Both numbers must match, and a built-in display is kept whatever it reports.
        if (!displays_.isBuiltin(display) && displays_.vendorNumber(display) == virtualVendor &&
            displays_.modelNumber(display) == virtualModel)
            continue;
        auto uuid = displays_.uuidString(display);
        if (!uuid) continue;
        const Rect bounds = displays_.bounds(display);
        // Stays null when no screen carries this number. It points into `screens`, which must not
        // change during the loop.
        const platform::Screen* screen = nullptr;
        for (const auto& candidate : screens) {
            if (candidate.screenNumber == display) {
                screen = &candidate;
                break;
            }
        }
        DisplayInfo info;
        info.uuid = std::move(*uuid);
        // A display without a screen still gets a record: number 3 becomes "Display 3", with its
        // whole bounds as the visible frame.
        info.name = screen ? screen->localizedName : "Display " + std::to_string(display);
        info.frame = bounds;
        info.visibleFrame =
            screen ? VisibleFrame::from(bounds, rectOf(screen->frame), rectOf(screen->visibleFrame))
                   : bounds;
        info.isMain = display == mainDisplay;
        result.push_back(std::move(info));
    }
    const auto [edge, autohide] = dockSettings();
    return DockReservation::apply(result, edge, autohide);
}

std::pair<DockReservation::Edge, bool> PlatformDisplayProvider::dockSettings() {
    // Text other than "left" or "right" also leaves the edge at the bottom.
    auto edge = DockReservation::Edge::bottom;
    if (auto orientation = preferences_.get(dockDomain, "orientation")) {
        if (auto text = orientation->string()) {
            if (*text == "left")
                edge = DockReservation::Edge::left;
            else if (*text == "right")
                edge = DockReservation::Edge::right;
        }
    }
    bool autohide = false;
    if (auto value = preferences_.get(dockDomain, "autohide")) {
        if (auto flag = value->boolean()) autohide = *flag;
    }
    return {edge, autohide};
}

}  // namespace orvane
