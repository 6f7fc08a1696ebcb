#pragma once

#include <cstdint>
#include <string_view>

namespace orvane::platform {

/// Result codes of Accessibility calls, with the system's numbers: the Parts compare some
/// of them by number (-25209 counts as success when registering notifications).
enum class AXError : std::int32_t {
    success = 0,
    failure = -25200,
    illegalArgument = -25201,
    invalidUIElement = -25202,
    invalidUIElementObserver = -25203,
    cannotComplete = -25204,
    attributeUnsupported = -25205,
    actionUnsupported = -25206,
    notificationUnsupported = -25207,
    notImplemented = -25208,
    notificationAlreadyRegistered = -25209,
    notificationNotRegistered = -25210,
    apiDisabled = -25211,
    noValue = -25212,
};

/// The case's name ("cannotComplete"), for call logs and test output.
std::string_view label(AXError error);

}  // namespace orvane::platform
