#pragma once

#include <array>
#include <string_view>

namespace orvane {

/// horizontal: the children of a split lie side by side, the first on the left;
/// vertical: they are stacked, the first on top.
enum class SplitAxis { horizontal, vertical };

inline constexpr std::array<std::string_view, 2> splitAxisRawValues{"horizontal", "vertical"};

constexpr const std::array<std::string_view, 2>& jsonRawValues(SplitAxis) {
    return splitAxisRawValues;
}

}  // namespace orvane
