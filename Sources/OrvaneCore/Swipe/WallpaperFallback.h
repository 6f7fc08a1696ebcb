#pragma once

namespace orvane {

/// The size of the stand-in wallpaper picture of a display.
struct WallpaperFallback {
    WallpaperFallback() = delete;

    struct Size {
        double width = 0;
        double height = 0;
        bool operator==(const Size&) const = default;
    };

    /// `pixels` shrunk, keeping its proportions, until it fits within `points`; never
    /// enlarged, at least 1 × 1, rounded halves away from zero.
    static Size size(Size points, Size pixels);
};

}  // namespace orvane
