#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "Geometry.h"

namespace orvane::platform {

/// A handle to one user-interface element of another process (an application, a window, a
/// button, a menu item). It is a plain value: copying it keeps no element alive, and a
/// handle whose element has gone answers `invalidUIElement`. `token` is the backend's name
/// for the element; the same element always gets the same token while it lives.
struct AXElement {
    std::uint64_t token = 0;
    Pid pid = 0;

    bool operator==(const AXElement&) const = default;
};

}  // namespace orvane::platform

template <>
struct std::hash<orvane::platform::AXElement> {
    std::size_t operator()(const orvane::platform::AXElement& e) const noexcept {
        return std::hash<std::uint64_t>{}(e.token) ^ (std::hash<std::int32_t>{}(e.pid) << 1);
    }
};
