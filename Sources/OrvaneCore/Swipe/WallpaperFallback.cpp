/*
 * Scales a pixel size down to fit a bounding size, using one factor for both sides.
 */
#include "Swipe/WallpaperFallback.h"

#include <algorithm>
#include <cmath>

namespace orvane {

WallpaperFallback::Size WallpaperFallback::size(Size points, Size pixels) {
    const double sx = pixels.width >= 1 ? points.width / pixels.width : points.width;
    const double sy = pixels.height >= 1 ? points.height / pixels.height : points.height;
    // The tighter side decides: 400 × 200 within 100 × 100 gives 0.25 and 0.5, so the result is
    // 100 × 50.
    const double s = std::min({sx, sy, 1.0});
    return {std::max(std::round(pixels.width * s), 1.0),
            std::max(std::round(pixels.height * s), 1.0)};
}

}  // namespace orvane
