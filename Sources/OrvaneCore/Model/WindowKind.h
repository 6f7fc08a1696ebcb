#pragma once

#include <array>
#include <string_view>

namespace orvane {

/// An ordinary standard window, or any other (transient) window, which may have an owner.
enum class WindowKind { document, transient };

inline constexpr std::array<std::string_view, 2> windowKindRawValues{"document", "transient"};

constexpr const std::array<std::string_view, 2>& jsonRawValues(WindowKind) {
    return windowKindRawValues;
}

}  // namespace orvane
