#pragma once

#include "Support/Clock.h"
#include "Support/UUIDSource.h"

namespace orvane {

/// What a reduction may draw on besides its state and command: the wall clock (the date a
/// saved layout is stamped with) and the source of fresh pane, split and workspace
/// identifiers. With the same context contents a reduction gives the same result.
struct ReduceContext {
    const Clock& clock;
    UUIDSource& uuids;

    /// The system clock and the current thread's identifier source.
    static ReduceContext live() {
        return ReduceContext{SystemClock::shared(), currentUUIDSource()};
    }
};

}  // namespace orvane
