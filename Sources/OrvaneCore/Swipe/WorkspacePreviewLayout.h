#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "Model/Rect.h"

namespace orvane {

/// The geometry of a composed workspace picture: which window is a display's wallpaper,
/// the pixel sizes pictures are taken at, where each window goes, and the strips of the
/// display's own bars pasted over it. Picture rectangles are in pixels from the picture's
/// top-left corner. Pure; any thread.
struct WorkspacePreviewLayout {
    WorkspacePreviewLayout() = delete;

    /// The largest side a picture may have (the drawing context's limit).
    static constexpr int drawingLimit = 32767;

    struct PixelSize {
        int width = 0;
        int height = 0;
        bool operator==(const PixelSize&) const = default;
    };

    /// Distances of a display's usable area from its edges, in points.
    struct Insets {
        double top = 0;
        double left = 0;
        double bottom = 0;
        double right = 0;
        bool operator==(const Insets&) const = default;
    };

    /// A piece of the display's bars: where it goes in the composed picture, and the whole
    /// pixels it is cut from in the full display picture.
    struct Strip {
        Rect into;
        Rect cut;
        bool operator==(const Strip&) const = default;
    };

    /// Whether a window is the system's wallpaper window for `display`: its title and owner
    /// are the wallpaper's, and its left, top and width each lie less than 2 points from the
    /// display's (its height may differ).
    static bool isWallpaperWindow(std::string_view title, std::string_view ownerBundleID,
                                  const Rect& window, const Rect& display);

    /// A capture's size for `points` at `scale`: each side truncated, at least 1. None when
    /// a side or the scale is not finite, or a side beyond `drawingLimit`.
    static std::optional<PixelSize> captureSize(double width, double height, double scale);

    /// Where a window at `frame` (model points) goes in a picture of `display` drawn at
    /// `scale` pixels a point.
    static Rect placement(const Rect& frame, const Rect& display, double scale);

    static double cornerRadius(double scale) { return 26 * scale; }
    /// The wallpaper blur's radius for a picture `width` pixels wide.
    static double blurRadius(double width) { return width * 40 / 3200; }

    /// The top, bottom, left and right strips (in that order) of a W × H picture at `scale`
    /// pixels a point, each only when both its sides are at least a pixel; cuts are from a
    /// display picture `chromeWidth` pixels wide, whole pixels that cover the strip.
    static std::vector<Strip> strips(const Insets& insets, double scale, double width,
                                     double height, double chromeWidth);

    /// The insets of a screen from its frame and visible frame (screen space, y upward).
    static Insets insets(const Rect& frame, const Rect& visibleFrame);
};

}  // namespace orvane
