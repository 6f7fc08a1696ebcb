#pragma once

#include <cstdint>
#include <optional>

#include "TestSupport/DaemonProcess.h"

namespace orvane::test {

/// What the backend of a daemon started with ORVANE_X11_REPLY_REPORT asked of the X server
/// so far: requests with replies, window writes, fences waited behind, flushes of writes.
struct X11Counts {
    std::uint64_t replies = 0, writes = 0, fences = 0, flushes = 0;
};

/// The daemon's counts now (it reports them on SIGUSR1); none when it does not answer.
std::optional<X11Counts> x11CountsSoFar(DaemonProcess& daemon);

}  // namespace orvane::test
