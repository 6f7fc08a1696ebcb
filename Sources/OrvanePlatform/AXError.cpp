/*
 * Turns an Accessibility result code into text through one switch; the views point at string
 * literals, so they stay valid for the whole run.
 */
#include "AXError.h"

namespace orvane::platform {

std::string_view label(AXError error) {
    // There is no default label, so a compiler that checks enum switches can warn when a case
    // added to AXError lacks a name here.
    switch (error) {
        case AXError::success:
            return "success";
        case AXError::failure:
            return "failure";
        case AXError::illegalArgument:
            return "illegalArgument";
        case AXError::invalidUIElement:
            return "invalidUIElement";
        case AXError::invalidUIElementObserver:
            return "invalidUIElementObserver";
        case AXError::cannotComplete:
            return "cannotComplete";
        case AXError::attributeUnsupported:
            return "attributeUnsupported";
        case AXError::actionUnsupported:
            return "actionUnsupported";
        case AXError::notificationUnsupported:
            return "notificationUnsupported";
        case AXError::notImplemented:
            return "notImplemented";
        case AXError::notificationAlreadyRegistered:
            return "notificationAlreadyRegistered";
        case AXError::notificationNotRegistered:
            return "notificationNotRegistered";
        case AXError::apiDisabled:
            return "apiDisabled";
        case AXError::noValue:
            return "noValue";
    }
    // Reached by a number outside the enumerators, which the fixed int32_t type can hold, such as
    // -1.
    return "unknown";
}

}  // namespace orvane::platform
