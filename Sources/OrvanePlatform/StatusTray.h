#pragma once

#include <optional>
#include <string>

#include "Geometry.h"
#include "StatusItem.h"

namespace orvane::platform {

/// The program's one item in the desktop's status area (a tray host or a system tray), and
/// the menu it opens. A session without either shows no item; the calls then only keep what
/// they were given. Main thread.
class StatusTray {
  public:
    virtual ~StatusTray() = default;

    /// Shows the status item with this look and menu, creating it at the first call and
    /// replacing what it showed before.
    virtual void showStatusItem(StatusItem) {}
    /// The status item's button title; creates the item at the first call.
    virtual void setStatusTitle(std::string title) = 0;
    /// Where the status item's button is, for assistive technologies; none without an item.
    virtual std::optional<ScreenRect> statusButtonAccessibilityFrame() { return std::nullopt; }
};

}  // namespace orvane::platform
