#pragma once

#include <functional>
#include <string_view>

#include "AXElement.h"
#include "AXError.h"

namespace orvane::platform {

/// Called on the main queue with the element that sent a notification and the
/// notification's name, while the observer is scheduled.
using ObserverCallback =
    std::function<void(const AXElement& element, std::string_view notification)>;

/// An Accessibility observer of one application. Notifications registered on it are
/// delivered to its callback only while it is scheduled on the main loop; releasing the
/// observer ends every registration (there is no need to remove them one by one).
class AXObserver {
  public:
    virtual ~AXObserver() = default;

    /// Registers `notification` on `element` (normally the application element). Answers
    /// `notificationAlreadyRegistered` for a repeat, which callers may count as success.
    virtual AXError addNotification(const AXElement& element, std::string_view notification) = 0;
    virtual AXError removeNotification(const AXElement& element, std::string_view notification) = 0;

    /// Adds the observer's source to the main loop (true) or removes it (false). Nothing is
    /// delivered while it is not scheduled.
    virtual void setScheduled(bool scheduled) = 0;
};

}  // namespace orvane::platform
