/*
 * Measures how much of a frame the displays show and builds parking on that one number. isParked
 * compares it with the threshold, parkOrigin tests each candidate corner through isParked, and
 * shownFrame uses the same test to decide when a frame needs recentring.
 */
#include "Geometry/ParkingGeometry.h"

#include <algorithm>
#include <cmath>

namespace orvane {

double ParkingGeometry::visibleExtent(const Rect& rect, const std::vector<DisplayInfo>& displays) {
    double extent = 0;
    for (const DisplayInfo& display : displays) {
        const Rect& d = display.frame;
        const double overlapX = std::min(rect.maxX(), d.maxX()) - std::max(rect.x, d.x);
        const double overlapY = std::min(rect.maxY(), d.maxY()) - std::max(rect.y, d.y);
        // The smaller side counts, so a long strip still passes as parked: an overlap of 799 by 1
        // gives 1.
        extent = std::max(extent, std::min(std::max(overlapX, 0.0), std::max(overlapY, 0.0)));
    }
    return extent;
}

bool ParkingGeometry::isParked(const Rect& rect, const std::vector<DisplayInfo>& displays) {
    return visibleExtent(rect, displays) <= parkedVisibilityThreshold;
}

std::optional<ParkingGeometry::Point> ParkingGeometry::parkOrigin(
    Size windowSize, const std::optional<std::string>& preferredDisplayUUID,
    const std::vector<DisplayInfo>& displays) {
    const double width = std::max(windowSize.width, 1.0);
    const double height = std::max(windowSize.height, 1.0);
    std::vector<const DisplayInfo*> ordered;
    ordered.reserve(displays.size());
    for (const DisplayInfo& display : displays) {
        if (preferredDisplayUUID && display.uuid == *preferredDisplayUUID)
            ordered.push_back(&display);
    }
    // With no preferred display, or one not in the list, this pass adds them all in their given
    // order.
    for (const DisplayInfo& display : displays) {
        if (!preferredDisplayUUID || display.uuid != *preferredDisplayUUID)
            ordered.push_back(&display);
    }
    for (const DisplayInfo* display : ordered) {
        const Rect& d = display->frame;
        // The window's top-left on the bottom-right point, then its top-right on the bottom-left
        // point.
        for (Point candidate :
             {Point{d.maxX() - 1, d.maxY() - 1}, Point{d.x - width + 1, d.maxY() - 1}}) {
            // A neighbouring display can rule a corner out: right of a 1920 x 1080 display, one
            // 1440 tall with the same top shows 361 points of an 800 x 600 window at (1919, 1079).
            if (isParked(Rect{candidate.x, candidate.y, width, height}, displays)) return candidate;
        }
    }
    return std::nullopt;
}

Rect ParkingGeometry::shownFrame(const WindowRecord& window,
                                 const std::vector<DisplayInfo>& displays) {
    // Without displays every frame measures 0 and would count as parked, so this check keeps the
    // fallback below from dereferencing an empty list.
    if (displays.empty() || !isParked(window.frame, displays)) return window.frame;
    auto display = std::find_if(displays.begin(), displays.end(),
                                [&](const DisplayInfo& d) { return d.uuid == window.displayUUID; });
    if (display == displays.end()) {
        display = std::find_if(displays.begin(), displays.end(),
                               [](const DisplayInfo& d) { return d.isMain; });
    }
    if (display == displays.end()) display = displays.begin();
    const Rect& visible = display->visibleFrame;
    return Rect::centered(std::min(window.frame.width, visible.width),
                          std::min(window.frame.height, visible.height), visible);
}

}  // namespace orvane
