#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "AXElement.h"
#include "AXError.h"
#include "AXObserver.h"
#include "AXValue.h"
#include "Geometry.h"

namespace orvane::platform {

/// Reading and driving the user interface of other applications: application and window
/// elements, their attributes and actions, observers of their notifications, and the
/// private lookup of a window element's window number. Attribute, action and notification
/// names are the system's strings ("AXWindows", "AXRaise", "AXWindowMoved").
///
/// Every call may be made from any thread, also concurrently. Calls block while the other
/// application answers; an application that does not answer within its messaging time-out
/// gives `cannotComplete`. Without trust every call answers `apiDisabled`.
class Accessibility {
  public:
    virtual ~Accessibility() = default;

    /// Whether this process may use Accessibility now.
    virtual bool isProcessTrusted() = 0;
    /// Whether a call can wait on the application that owns the element. A backend whose
    /// calls only ever wait on the window server (never on another application) says no,
    /// so that callers may carry many applications' windows on one thread.
    virtual bool callsWaitOnApplications() const { return true; }
    /// From here on the window writes this thread makes may wait and go to the window server
    /// together at the matching `sendHeldWrites` (calls nest; a read that must see them sends
    /// them first). A backend whose every write goes out on its own ignores both.
    virtual void holdWrites() {}
    virtual void sendHeldWrites() {}

    /// The application element of a process (made without asking the process; a process
    /// that does not exist shows only when the element is used).
    virtual AXElement application(Pid pid) = 0;

    /// How long calls on `element` wait for its application; 0 restores the default.
    virtual void setMessagingTimeout(const AXElement& element, double seconds) = 0;

    virtual AXError copyAttribute(const AXElement& element, std::string_view attribute,
                                  AXValue& out) = 0;
    virtual AXError setAttribute(const AXElement& element, std::string_view attribute,
                                 const AXValue& value) = 0;
    /// Writes "AXPosition" and "AXSize" of a window element as one change where the
    /// backend can; `attributeUnsupported` where it cannot, and the caller writes the two
    /// apart.
    virtual AXError setPositionAndSize(const AXElement& element, Point position, Size size) {
        (void)element;
        (void)position;
        (void)size;
        return AXError::attributeUnsupported;
    }
    /// A window element's size `size` (its frame) held within the smallest and largest
    /// sizes the window declares it takes; none where the window declares none, or the
    /// backend knows of no such declaration.
    virtual std::optional<Size> sizeWithinDeclaredLimits(const AXElement& element, Size size) {
        (void)element;
        (void)size;
        return std::nullopt;
    }
    virtual AXError isAttributeSettable(const AXElement& element, std::string_view attribute,
                                        bool& out) = 0;
    virtual AXError performAction(const AXElement& element, std::string_view action) = 0;

    /// The window number of a window element (the private `_AXUIElementGetWindow`).
    virtual AXError windowNumber(const AXElement& element, WindowNumber& out) = 0;
    /// The process that owns an element.
    virtual AXError pidOf(const AXElement& element, Pid& out) = 0;
    /// "AXUIElementCopyElementAtPosition": the element of `application` at a global y-down
    /// point. Backends without element geometry answer an error.
    virtual AXError copyElementAtPosition(const AXElement& application, Point point,
                                          AXElement& element) {
        (void)application;
        (void)point;
        element = {};
        return AXError::failure;
    }

    /// An observer of one application whose callback runs on the main queue. On failure
    /// gives null and sets `error`; untrusted processes get `apiDisabled`.
    virtual std::shared_ptr<AXObserver> createObserver(Pid pid, ObserverCallback callback,
                                                       AXError& error) = 0;
};

}  // namespace orvane::platform
