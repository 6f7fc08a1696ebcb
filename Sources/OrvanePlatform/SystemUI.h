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
#include "StatusTray.h"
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
/// The status-item family (`StatusTray`) has do-nothing defaults, for interfaces that have
/// no status item.
class SystemUI : public StatusTray {
  public:
    virtual ~SystemUI() = default;

    /// Shows the alert and waits for the user's choice: 1000 + the button's index.
    virtual int runModalAlert(const Alert& alert) = 0;
    /// The same, answering also the text field's text and the check box's state; by default
    /// the field keeps its initial text and the box stays clear.
    virtual AlertAnswer runModalAlertForAnswer(const Alert& alert) {
        return {runModalAlert(alert), alert.textField.value_or(std::string()), false};
    }
    /// One line in the system log.
    virtual void systemLog(std::string_view line) = 0;
    /// The signpost log of this program's subsystem, points-of-interest category.
    virtual SignpostLog& signposts() = 0;
    /// Tells the system the process is busy in this way until the subscription ends.
    virtual Subscription beginActivity(std::uint64_t options, std::string reason) = 0;
    virtual void setActivationPolicy(ActivationPolicy policy) = 0;
    /// Brings this application to the front.
    virtual void activateSelf() = 0;

    /// The application's accessibility extras menu bar; null while it has none.
    virtual std::shared_ptr<AccessibleElement> accessibilityExtrasMenuBar() { return nullptr; }
    virtual void setAccessibilityExtrasMenuBar(std::shared_ptr<AccessibleElement>) {}
    /// Who answers when the user opens the program again while it runs; the handler gets
    /// whether the program shows windows and answers whether it handled the reopen.
    virtual void setReopenHandler(std::function<bool(bool hasVisibleWindows)>) {}
};

}  // namespace orvane::platform
