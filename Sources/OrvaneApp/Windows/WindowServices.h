#pragma once

#include "Platform.h"
#include "Windows/AXWindowCaches.h"
#include "Windows/TabbedBrowsers.h"
#include "Windows/WindowListService.h"
#include "Windows/WindowSpaces.h"

namespace orvane {

/// The services the window system and the window mover read the desktop through: the part
/// of the program's process-wide services that lives below them.
struct WindowServices {
    explicit WindowServices(platform::Platform& platform)
        : windowList(platform.processes, platform.windowServer, WindowListService::readDeadline,
                     platform.windowList),
          windowSpaces(platform.windowServer, platform.displays) {}

    /// Every window-list query of the program goes through it.
    WindowListService windowList;
    /// The window server's space entry points, looked up once.
    WindowSpaces windowSpaces;
    /// Processes known to show tabbed browser windows; the window observer drops a
    /// terminated application.
    TabbedBrowsers tabbedBrowsers;
    /// Owners and elements of windows, shared by the window system and the window mover.
    AXWindowCaches windowCaches;
};

}  // namespace orvane
