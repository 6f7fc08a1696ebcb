#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Platform.h"
#include "Theme.h"

namespace orvane::ui {
class PopupMenuHost;
class TextSystem;
}  // namespace orvane::ui

namespace orvane {

/// One backend of the program: the parts its factory built over the process's runtime and
/// processes, owned here for the life of the process, and the platform made of them. The
/// program entry asks it only what differs between backends (drawn alerts, the status icon,
/// preferences written behind, the display server's going). Main thread.
class PlatformBackend {
  public:
    /// What every backend is built over; each outlives the backend.
    struct Host {
        platform::Runtime& runtime;
        platform::Processes& processes;
        /// The plain system interface (alerts on standard error, the status menu as items
        /// to choose); a backend with a screen may draw over it.
        platform::SystemUI& ui;
        /// No panels, trays or drawn alerts of ours.
        bool headless = false;
    };

    virtual ~PlatformBackend();
    PlatformBackend(const PlatformBackend&) = delete;
    PlatformBackend& operator=(const PlatformBackend&) = delete;

    platform::Platform& platform() { return *platform_; }

    /// Alerts drawn where someone can answer them; else the first button answers each.
    virtual bool alertsReachAUser() const { return false; }
    /// The text the drawn alerts and the status icon use; null where none is drawn.
    virtual ui::TextSystem* alertText() { return nullptr; }
    ui::Theme& alertTheme() { return alertTheme_; }

    /// Where a click on the status icon in the screen's system tray draws the menu from now
    /// on; null: nowhere. A backend without such an icon ignores it.
    virtual void setStatusIconMenus(ui::PopupMenuHost* menus) { (void)menus; }
    /// The icon's menus drawn in a menu host of the backend's own, for a process that
    /// assembles none (the paused one).
    virtual void drawStatusIconMenusItself() {}

    /// Writes preferences kept behind to disk, before the process ends.
    virtual void flushPreferences() {}

    /// From here on the backend watches its display server: `lost` gets the error line once
    /// it has gone. Nothing to watch by default.
    virtual void watchServer(std::function<void(const std::string& line)> lost) { (void)lost; }

  protected:
    PlatformBackend() = default;

    std::unique_ptr<platform::Platform> platform_;
    ui::Theme alertTheme_;
};

}  // namespace orvane
