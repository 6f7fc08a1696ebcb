#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Geometry/DividerHandle.h"
#include "Model/Rect.h"

namespace orvane {

/// Thin bands along the edges of tiled windows that keep their edges from being grabbed,
/// cut to the window's display area and left out where a divider can be grabbed.
struct EdgeGuardGeometry {
    static constexpr double outsideReach = 5;
    static constexpr double insideReach = 3;
    static constexpr double dividerReach = 7;

    struct Band {
        std::string key;  ///< the window number, "-", and the edge: "4711-left"
        Rect frame;

        bool operator==(const Band&) const = default;
    };

    /// The handle's frame widened across the divider by `dividerReach` on each side.
    static Rect dividerHitRect(const DividerHandle& handle);
    /// The bands of the windows in ascending window number, each window's left, right, top
    /// and bottom band in that order.
    static std::vector<Band> bands(const std::map<uint32_t, Rect>& windows,
                                   const std::vector<Rect>& displayAreas,
                                   const std::vector<Rect>& dividerRects);
};

}  // namespace orvane
