#pragma once

#include <cstddef>

#include "Concurrency/Scheduler.h"
#include "Diagnostics/HideLevelRequest.h"
#include "Window.h"

namespace orvane {

/// The "hide-level" debug hook: takes our own windows of one level off the screen for a
/// while, to tell which of them covers something. Main thread.
struct OwnWindowHider {
    /// Orders out every visible window of ours `request` matches and, after its duration on
    /// `main`, orders front again each of them that is still open. Answers how many it hid.
    /// `host` must outlive the wait.
    static std::size_t hide(platform::WindowHost& host, Scheduler& main,
                            const HideLevelRequest& request);
};

}  // namespace orvane
