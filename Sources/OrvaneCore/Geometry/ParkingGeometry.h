#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Model/DisplayInfo.h"
#include "Model/Rect.h"
#include "Model/WindowRecord.h"

namespace orvane {

/// Where windows of workspaces not shown are parked: pushed so far into a display's corner
/// that at most a sliver stays on screen.
struct ParkingGeometry {
    /// A frame showing at most this much on every display counts as parked.
    static constexpr double parkedVisibilityThreshold = 2;

    struct Size {
        double width = 0;
        double height = 0;
        bool operator==(const Size&) const = default;
    };
    struct Point {
        double x = 0;
        double y = 0;
        bool operator==(const Point&) const = default;
    };

    /// The largest, over the displays, of the smaller of the overlap width and height with
    /// the display's frame; 0 without displays.
    static double visibleExtent(const Rect& rect, const std::vector<DisplayInfo>& displays);
    static bool isParked(const Rect& rect, const std::vector<DisplayInfo>& displays);
    /// A top-left corner that leaves a window of that size parked on every display, the
    /// preferred display's corners tried first; absent when no corner does.
    static std::optional<Point> parkOrigin(Size windowSize,
                                           const std::optional<std::string>& preferredDisplayUUID,
                                           const std::vector<DisplayInfo>& displays);
    /// The window's frame, or, when that is parked, the frame centred on its display's
    /// visible frame at its own size, shrunk to fit.
    static Rect shownFrame(const WindowRecord& window, const std::vector<DisplayInfo>& displays);
};

}  // namespace orvane
