/*
 * Builds a two-square icon whose colour is computed from a name and which is drawn only when the
 * image is.
 */
#include "Images.h"

#include <cmath>
#include <cstdint>

namespace orvane::ui {

SharedImage Images::standInIcon(const std::string& appName, double points) {
    std::uint32_t hash = 2166136261u;  // FNV-1a: stable across runs and machines
    for (unsigned char c : appName) hash = (hash ^ c) * 16777619u;
    const double hue = (hash % 360) / 360.0;
    // Three cosines a third of a turn apart give the channels, each between 0.2 and 0.9. A hue of
    // 0 gives red 0.9 and green and blue 0.375.
    auto channel = [&](double offset) { return 0.55 + 0.35 * std::cos(2 * M_PI * (hue + offset)); };
    const Color fill{channel(0), channel(1.0 / 3), channel(2.0 / 3), 1};
    // The handler captures its values by copy because it runs after this function has returned.
    return std::make_shared<Image>(
        points, points, Image::DrawHandler([fill, points](Canvas& canvas) {
            canvas.fillRoundedRect({points * 0.06, points * 0.06, points * 0.88, points * 0.88},
                                   points * 0.2, fill);
            canvas.fillRoundedRect({points * 0.3, points * 0.3, points * 0.4, points * 0.4},
                                   points * 0.08, Color::white(0.85));
            return true;
        }));
}

}  // namespace orvane::ui
