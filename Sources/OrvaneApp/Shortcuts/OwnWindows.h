#pragma once

#include <mutex>
#include <vector>

#include "DisplayServer.h"
#include "Geometry.h"
#include "Model/Rect.h"
#include "Subscription.h"
#include "Window.h"

namespace orvane {

/// The screen rectangles (global, y down) of our own windows that take clicks and can be
/// seen: visible, not click-through, alpha above 0, not covered whole. Event taps on other
/// threads ask it whether a point is ours before they look at another application's
/// elements. Kept on the main thread from the host's own-window notices; read from any
/// thread. One per process (the program's services own it).
class OwnWindows {
  public:
    OwnWindows(platform::WindowHost* host, platform::DisplayServer& displays);
    OwnWindows(const OwnWindows&) = delete;
    OwnWindows& operator=(const OwnWindows&) = delete;

    /// Follows every change of our windows from now on, and reads them once. Main thread.
    void start();
    /// Whether one of the rectangles holds the point (edges included). Any thread.
    bool covers(const platform::Point& point) const;
    std::vector<Rect> frames() const;

  private:
    void refresh();

    platform::WindowHost* host_;
    platform::DisplayServer& displays_;
    platform::Subscription observer_;
    mutable std::mutex lock_;
    std::vector<Rect> frames_;
};

}  // namespace orvane
