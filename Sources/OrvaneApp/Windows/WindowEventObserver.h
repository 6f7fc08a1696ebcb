#pragma once

#include <functional>
#include <variant>

#include "Geometry.h"

namespace orvane {

/// Tells the daemon controller that something about the real desktop may have changed. It
/// decides nothing itself: no debouncing, no model of windows; the controller turns its
/// events into live syncs, reconcile passes and focus adoption. Main thread only.
class WindowEventObserver {
  public:
    struct FocusMayHaveChanged {
        platform::Pid pid = 0;
        bool operator==(const FocusMayHaveChanged&) const = default;
    };
    struct AppActivated {
        platform::Pid pid = 0;
        bool operator==(const AppActivated&) const = default;
    };
    struct WindowSetMayHaveChanged {
        platform::Pid pid = 0;
        bool isLaunch = false;
        bool operator==(const WindowSetMayHaveChanged&) const = default;
    };
    struct SpaceChanged {
        bool operator==(const SpaceChanged&) const = default;
    };
    struct GeometryMayHaveChanged {
        bool operator==(const GeometryMayHaveChanged&) const = default;
    };
    using Event = std::variant<FocusMayHaveChanged, AppActivated, WindowSetMayHaveChanged,
                               SpaceChanged, GeometryMayHaveChanged>;
    using EventHandler = std::function<void(const Event&)>;
};

}  // namespace orvane
