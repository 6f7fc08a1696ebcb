#pragma once

#include <functional>

namespace orvane::platform {

/// A window of ours that tells when it stops being key: another of our windows took the
/// keyboard, or a press landed outside our windows. Backends whose windows can tell
/// implement it beside `Window`; a panel that closes on losing the keyboard asks for it
/// with a cast. Main thread.
class KeyStatusNotice {
  public:
    virtual ~KeyStatusNotice() = default;
    /// Called each time the window resigns key that way; empty: no call.
    virtual void setResignKeyHandler(std::function<void()> resigned) = 0;
    /// Called each time the window becomes key: made key by us, or a managed window focused
    /// by the window manager (a click into it). Empty: no call.
    virtual void setBecomeKeyHandler(std::function<void()> became) { (void)became; }
};

}  // namespace orvane::platform
