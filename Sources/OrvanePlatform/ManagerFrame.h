#pragma once

namespace orvane::platform {

/// A managed window that can tell whether a window manager draws its frame and title bar
/// (and so a close button of its own). Backends whose windows can tell implement it beside
/// `Window`; a window of ours asks with a cast and draws its own close button otherwise.
/// Main thread.
class ManagerFrame {
  public:
    virtual ~ManagerFrame() = default;
    virtual bool hasManagerTitleBar() const = 0;
};

}  // namespace orvane::platform
