#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "Alert.h"
#include "Diagnostics/SignpostLog.h"
#include "RunningApplication.h"
#include "Subscription.h"

namespace orvane::platform {

/// Options of a process activity (the raw option bits of the system).
namespace ActivityOptions {
inline constexpr std::uint64_t userInitiatedAllowingIdleSystemSleep = 0x00EFFFFFULL;
inline constexpr std::uint64_t latencyCritical = 0xFF00000000ULL;
}  // namespace ActivityOptions

/// What this program itself shows and tells the system: modal alerts, the status item's
/// title, the system log, performance signposts, process activities and its own activation
/// policy. Main thread, except `systemLog` and the signposts (any thread).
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
};

}  // namespace orvane::platform
