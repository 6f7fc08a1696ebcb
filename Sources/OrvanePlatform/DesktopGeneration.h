#pragma once

#include <cstdint>

namespace orvane::platform {

/// A backend that answers its reads from a mirror of the desktop counts the mirror's
/// changes, so that a reader of the whole desktop (the live snapshot) can tell that nothing
/// it would read has changed since it last read, and keep what it made of that read.
class DesktopGeneration {
  public:
    virtual ~DesktopGeneration() = default;

    /// Once every change the desktop made before the call is seen: a number that differs
    /// from every earlier answer when anything the window list, the Accessibility reads of
    /// windows and applications, the displays or the running applications would show has
    /// changed since that answer (it may differ without a change). Any thread.
    virtual std::uint64_t settledGeneration() = 0;
};

}  // namespace orvane::platform
