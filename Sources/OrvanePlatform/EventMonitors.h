#pragma once

#include <functional>
#include <optional>

#include "InputEvent.h"
#include "Subscription.h"

namespace orvane::platform {

/// Watching input. A global monitor sees events that go to other applications and cannot
/// change them; a local monitor sees events that go to our windows before they do, and
/// returns the event to deliver (changed or not) or none to drop it. Handlers run on the
/// main thread. No monitor (none returned) when the system refuses one.
class EventMonitors {
  public:
    using GlobalHandler = std::function<void(const InputEvent&)>;
    using LocalHandler = std::function<std::optional<InputEvent>(const InputEvent&)>;

    virtual ~EventMonitors() = default;
    virtual std::optional<Subscription> addGlobalMonitor(EventMask mask, GlobalHandler handler) = 0;
    virtual std::optional<Subscription> addLocalMonitor(EventMask mask, LocalHandler handler) = 0;
};

}  // namespace orvane::platform
