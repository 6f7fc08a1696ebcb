#pragma once

#include <array>
#include <string_view>

namespace orvane {

/// Whether a display of a workspace tiles its windows or leaves them at free frames.
enum class DisplayMode { tiled, floating };

inline constexpr std::array<std::string_view, 2> displayModeRawValues{"tiled", "floating"};

constexpr const std::array<std::string_view, 2>& jsonRawValues(DisplayMode) {
    return displayModeRawValues;
}

}  // namespace orvane
