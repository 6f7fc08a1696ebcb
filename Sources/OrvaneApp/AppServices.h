#pragma once

#include "Platform.h"
#include "Windows/WindowListService.h"

namespace orvane {

/// The main program's process-wide services: one object the program entry owns for the
/// life of the process, so that nothing of them is a global and tests never share them.
struct AppServices {
    explicit AppServices(platform::Platform& platform) : windowList(platform.processes, platform.windowServer) {}

    /// Every window-list query of the program goes through it.
    WindowListService windowList;
};

}  // namespace orvane
