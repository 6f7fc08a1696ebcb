/*
 * Computes the thin guard bands around window edges and the widened grab areas of dividers. For
 * each window, the display area holding its centre is found, four bands are laid over its edges
 * and cut to that area, and those largely under a divider are dropped. The divider rectangles are
 * used as given, so any widening has to happen before the call.
 */
#include "Geometry/EdgeGuardGeometry.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

namespace orvane {
namespace {

// The overlap of two rectangles; its width or height is negative when they do not meet.
Rect overlap(const Rect& a, const Rect& b) {
    const double x = std::max(a.x, b.x);
    const double y = std::max(a.y, b.y);
    return Rect{x, y, std::min(a.maxX(), b.maxX()) - x, std::min(a.maxY(), b.maxY()) - y};
}

bool containsPoint(const Rect& area, double x, double y) {
    return area.x <= x && x < area.maxX() && area.y <= y && y < area.maxY();
}

}  // namespace

Rect EdgeGuardGeometry::dividerHitRect(const DividerHandle& handle) {
    const Rect& f = handle.frame;
    // A horizontal split has its children side by side, so the reach is added in x. A handle 6
    // wide at x 500 becomes 20 wide from 493.
    if (handle.axis == SplitAxis::horizontal)
        return Rect{f.x - dividerReach, f.y, f.width + 2 * dividerReach, f.height};
    return Rect{f.x, f.y - dividerReach, f.width, f.height + 2 * dividerReach};
}

std::vector<EdgeGuardGeometry::Band> EdgeGuardGeometry::bands(
    const std::map<uint32_t, Rect>& windows, const std::vector<Rect>& displayAreas,
    const std::vector<Rect>& dividerRects) {
    constexpr double thickness = outsideReach + insideReach;
    std::vector<Band> result;
    for (const auto& [windowID, w] : windows) {  // ascending window number
        // The centre alone decides the area, and the first match counts. A window centred on none
        // gets no bands.
        auto area = std::find_if(displayAreas.begin(), displayAreas.end(), [&](const Rect& a) {
            return containsPoint(a, w.midX(), w.midY());
        });
        if (area == displayAreas.end()) continue;
        // With 5 outside and 3 inside, a left edge at 100 gives a band from 95 to 103. The bands
        // also run 5 past both ends, so neighbours overlap at the corners.
        const std::array<std::pair<std::string_view, Rect>, 4> candidates{{
            {"left",
             Rect{w.x - outsideReach, w.y - outsideReach, thickness, w.height + 2 * outsideReach}},
            {"right", Rect{w.maxX() - insideReach, w.y - outsideReach, thickness,
                           w.height + 2 * outsideReach}},
            {"top",
             Rect{w.x - outsideReach, w.y - outsideReach, w.width + 2 * outsideReach, thickness}},
            {"bottom", Rect{w.x - outsideReach, w.maxY() - insideReach, w.width + 2 * outsideReach,
                            thickness}},
        }};
        for (const auto& [edge, candidate] : candidates) {
            const Rect cut = overlap(candidate, *area);
            // Written as negated comparisons so that NaN is dropped too. A left edge flush with
            // the area keeps its inner 3 points.
            if (!(cut.width >= 1) || !(cut.height >= 1)) continue;
            const double area50 = cut.width * cut.height * 0.5;
            const bool underDivider =
                std::any_of(dividerRects.begin(), dividerRects.end(), [&](const Rect& divider) {
                    // Both sides must be positive before multiplying, since two negative ones
                    // would give a positive area. Each divider is judged alone; shares are not
                    // added up.
                    const Rect shared = overlap(divider, cut);
                    return shared.width > 0 && shared.height > 0 &&
                           shared.width * shared.height >= area50;
                });
            if (underDivider) continue;
            result.push_back(Band{std::to_string(windowID) + "-" + std::string(edge), cut});
        }
    }
    return result;
}

}  // namespace orvane
