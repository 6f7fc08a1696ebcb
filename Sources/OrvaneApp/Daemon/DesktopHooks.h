#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "Geometry.h"
#include "Windows/WindowListRows.h"

namespace orvane {

/// What keeping the model true asks of the front ends around the controller. Each one may
/// be left empty; the controller then answers as if that front end did not exist.
struct DesktopHooks {
    /// The workspace swipe's cover is up: live syncs and reconcile passes wait.
    std::function<bool()> swipeCoverIsUp;
    /// The pressed mouse buttons (bit 0 left); empty: none is ever pressed.
    std::function<std::uint32_t()> pressedMouseButtons;
    /// Uptime of the last left-button release drag-to-snap saw.
    std::function<std::optional<std::chrono::steady_clock::time_point>()> lastMouseUpAt;
    /// The focused window of an application through Accessibility; empty: focus is never
    /// adopted.
    std::function<std::optional<std::uint32_t>(platform::Pid)> focusedWindowID;
    /// The buried-window guard: an application was activated (main thread).
    std::function<void(platform::Pid)> appActivated;
    /// The buried-window guard raised a window of this application less than 1.5 s ago.
    std::function<bool(platform::Pid)> recentlyRaisedPopUp;
    /// The window-list rows of the reconcile comparison; empty: the window server in
    /// process.
    WindowListRows windowListRows;
};

}  // namespace orvane
