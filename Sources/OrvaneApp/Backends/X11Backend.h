#pragma once

#include <memory>
#include <string>

#include "Backends/PlatformBackend.h"
#include "Backends/SystemServices.h"
#include "Null/NullDesktop.h"
#include "Null/NullEventTaps.h"
#include "Support/Result.h"

namespace orvane::platform {
class DBusStatusTray;
class EvdevTouchDevices;
class X11CaptureService;
class X11Desktop;
class X11EventTaps;
class X11MotionPreference;
class X11Pasteboard;
class X11ScreenCapture;
class X11SettledWindowList;
class X11SystemTray;
class X11WindowHost;
}  // namespace orvane::platform

namespace orvane::ui {
class Dialogs;
class StatusIconPicture;
class ToolkitSystemUI;
}  // namespace orvane::ui

namespace orvane {

/// The X server as a backend: its desktop, our windows, its pictures, the CLIPBOARD
/// selection, its reduce-motion setting, its input through event taps, and the kernel's
/// touchpads beside it. With our interface, alerts are drawn in a panel of ours and the status
/// menu opens from a status-notifier item or an icon in the screen's system tray. What the X
/// server has no part of, the null desktop answers.
class X11Backend final : public PlatformBackend {
  public:
    /// The server of DISPLAY; the reason when it does not answer.
    static Result<std::unique_ptr<X11Backend>, std::string> connect(Host host);

    X11Backend(Host host, std::unique_ptr<platform::X11Desktop> desktop);
    ~X11Backend() override;

    bool alertsReachAUser() const override { return drawnUI_ != nullptr; }
    ui::TextSystem* alertText() override { return alertText_.get(); }
    void setStatusIconMenus(ui::PopupMenuHost* menus) override { trayMenus_ = menus; }
    void drawStatusIconMenusItself() override;
    void flushPreferences() override;
    void watchServer(std::function<void(const std::string& line)> lost) override;

  private:
    void startInterface();
    platform::ScreenRect mainDisplayArea();

    platform::Processes& processes_;
    platform::Runtime& runtime_;
    platform::SystemUI& plainUI_;
    std::unique_ptr<platform::X11Desktop> x11_;
    std::unique_ptr<platform::X11ScreenCapture> screenCapture_;
    std::unique_ptr<platform::X11CaptureService> capture_;
    std::unique_ptr<platform::X11SettledWindowList> windowList_;
    platform::NullDesktop null_;
    SystemServices system_;
    std::shared_ptr<platform::X11WindowHost> windows_;
    std::unique_ptr<platform::X11Pasteboard> pasteboard_;
    std::unique_ptr<platform::X11MotionPreference> motion_;
    platform::NullEventTaps nullTaps_;
    std::unique_ptr<platform::X11EventTaps> taps_;
    std::unique_ptr<platform::EvdevTouchDevices> touchpads_;

    std::unique_ptr<platform::DBusStatusTray> statusTray_;
    std::unique_ptr<ui::TextSystem> alertText_;
    std::unique_ptr<ui::StatusIconPicture> iconPicture_;
    std::unique_ptr<platform::X11SystemTray> iconTray_;
    ui::PopupMenuHost* trayMenus_ = nullptr;
    std::unique_ptr<ui::PopupMenuHost> ownMenus_;
    std::unique_ptr<ui::Dialogs> dialogs_;
    std::unique_ptr<ui::ToolkitSystemUI> drawnUI_;

    platform::Subscription onServerLost_;
    platform::Subscription onReplyReport_;
};

}  // namespace orvane
