#pragma once

#include <memory>

#include "Apps/InstalledApps.h"
#include "Platform.h"
#include "Shortcuts/OwnWindows.h"
#include "Shortcuts/ShortcutPreferences.h"
#include "Windows/WindowServerEvents.h"
#include "Windows/WindowServices.h"

namespace orvane {

/// The main program's process-wide services: one object the program entry owns for the
/// life of the process, so that nothing of them is a global and tests never share them.
struct AppServices : WindowServices {
    explicit AppServices(platform::Platform& platform)
        : WindowServices(platform),
          installedApps(platform.workspace, platform.runtime),
          platform_(platform) {}

    /// The installed applications and the word list, for the palette and voice.
    InstalledApps installedApps;

    /// The window server's change notifications, registered on first use, so that a
    /// program that never watches the stacking order registers nothing. Main thread only.
    WindowServerEvents& windowServerEvents() {
        if (!windowServerEvents_)
            windowServerEvents_ = std::make_unique<WindowServerEvents>(
                platform_.windowServer.loadSkyLight(), platform_.runtime.mainQueue());
        return *windowServerEvents_;
    }

    /// The user's global shortcuts, read on first use. Main thread only.
    ShortcutPreferences& shortcutPreferences() {
        if (!shortcutPreferences_)
            shortcutPreferences_ =
                std::make_unique<ShortcutPreferences>(platform_.preferences, platform_.eventTaps);
        return *shortcutPreferences_;
    }

    /// Our own windows' rectangles for hit tests on tap threads, made on first use.
    OwnWindows& ownWindows() {
        if (!ownWindows_)
            ownWindows_ = std::make_unique<OwnWindows>(platform_.windows, platform_.displays);
        return *ownWindows_;
    }

  private:
    platform::Platform& platform_;
    std::unique_ptr<WindowServerEvents> windowServerEvents_;
    std::unique_ptr<ShortcutPreferences> shortcutPreferences_;
    std::unique_ptr<OwnWindows> ownWindows_;
};

}  // namespace orvane
