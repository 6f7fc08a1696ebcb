#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "AccessibleElement.h"
#include "Alert.h"
#include "Diagnostics/SignpostLog.h"
#include "RunningApplication.h"
#include "StatusItem.h"
#include "Subscription.h"

namespace orvane::platform {

/// Options of a process activity (the raw option bits of the system).
namespace ActivityOptions {
inline constexpr std::uint64_t userInitiatedAllowingIdleSystemSleep = 0x00EFFFFFULL;
inline constexpr std::uint64_t latencyCritical = 0xFF00000000ULL;
}  // namespace ActivityOptions

/// What this program itself shows and tells the system: modal alerts, the status item with
/// its menu, the accessibility extras menu bar, reopen events, the system log, performance
/// signposts, process activities and its own activation policy. Main thread, except
/// `systemLog` and the signposts (any thread).
///
/// The status-item family has do-nothing defaults, for interfaces that have no status item.
class SystemUI {
  public:
    virtual ~SystemUI() = default;

    /// Shows the alert and waits for the user's choice: 1000 + the button's index.
    virtual int runModalAlert(const Alert& alert) = 0;
    /// The status item's button title; creates the item at the first call.
    virtual void setStatusTitle(std::string title) = 0;
    /// One line in the system log.
    virtual void systemLog(std::string_view line) = 0;
    /// The signpost log of this program's subsystem, points-of-interest category.
    virtual SignpostLog& signposts() = 0;
    /// Tells the system the process is busy in this way until the subscription ends.
    virtual Subscription beginActivity(std::uint64_t options, std::string reason) = 0;
    virtual void setActivationPolicy(ActivationPolicy policy) = 0;
    /// Brings this application to the front.
    virtual void activateSelf() = 0;

    /// Shows the status item with this look and menu, creating it at the first call and
    /// replacing what it showed before.
    virtual void showStatusItem(StatusItem) {}
    /// Where the status item's button is, for assistive technologies; none without an item.
    virtual std::optional<ScreenRect> statusButtonAccessibilityFrame() { return std::nullopt; }
    /// The application's accessibility extras menu bar; null while it has none.
    virtual std::shared_ptr<AccessibleElement> accessibilityExtrasMenuBar() { return nullptr; }
    virtual void setAccessibilityExtrasMenuBar(std::shared_ptr<AccessibleElement>) {}
    /// Who answers when the user opens the program again while it runs; the handler gets
    /// whether the program shows windows and answers whether it handled the reopen.
    virtual void setReopenHandler(std::function<bool(bool hasVisibleWindows)>) {}
};

}  // namespace orvane::platform
