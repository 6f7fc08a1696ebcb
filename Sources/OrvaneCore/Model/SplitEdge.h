#pragma once

#include <array>
#include <string_view>

#include "Model/SplitAxis.h"

namespace orvane {

/// The edge of a pane at which a new pane is placed.
enum class SplitEdge { left, right, top, bottom };

inline constexpr std::array<std::string_view, 4> splitEdgeRawValues{"left", "right", "top",
                                                                    "bottom"};

constexpr const std::array<std::string_view, 4>& jsonRawValues(SplitEdge) {
    return splitEdgeRawValues;
}

/// Side by side for left and right, stacked for top and bottom.
constexpr SplitAxis axis(SplitEdge edge) {
    return edge == SplitEdge::left || edge == SplitEdge::right ? SplitAxis::horizontal
                                                               : SplitAxis::vertical;
}

/// Whether the new pane becomes the first child of the new split.
constexpr bool insertsFirst(SplitEdge edge) {
    return edge == SplitEdge::left || edge == SplitEdge::top;
}

}  // namespace orvane
