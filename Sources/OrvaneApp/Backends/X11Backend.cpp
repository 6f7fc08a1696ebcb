#include "Backends/X11Backend.h"

#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <optional>
#include <vector>

#include "DBus/DBusStatusTray.h"
#include "Dialogs.h"
#include "PopupMenuHost.h"
#include "Posix/EvdevTouchDevices.h"
#include "StatusIconPicture.h"
#include "TextSystem.h"
#include "ToolkitSystemUI.h"
#include "X11/X11CaptureService.h"
#include "X11/X11Desktop.h"
#include "X11/X11EventTaps.h"
#include "X11/X11MotionPreference.h"
#include "X11/X11Pasteboard.h"
#include "X11/X11ScreenCapture.h"
#include "X11/X11SettledWindowList.h"
#include "X11/X11SystemTray.h"
#include "X11/X11WindowHost.h"

namespace orvane {

Result<std::unique_ptr<X11Backend>, std::string> X11Backend::connect(Host host) {
    auto connected = platform::X11Desktop::connect(host.runtime);
    if (!connected.ok()) return Failure{connected.error()};
    return std::make_unique<X11Backend>(host, std::move(connected).value());
}

X11Backend::X11Backend(Host host, std::unique_ptr<platform::X11Desktop> desktop)
    : processes_(host.processes),
      runtime_(host.runtime),
      plainUI_(host.ui),
      x11_(std::move(desktop)),
      screenCapture_(std::make_unique<platform::X11ScreenCapture>(x11_->connection())),
      capture_(std::make_unique<platform::X11CaptureService>(*x11_, host.runtime.clock(),
                                                             &host.runtime.mainQueue())),
      windowList_(std::make_unique<platform::X11SettledWindowList>(*x11_)),
      null_(static_cast<platform::Pid>(::getpid()), &host.processes),
      system_(host.runtime) {
    windows_ = platform::X11WindowHost::create(*x11_, runtime_);
    const std::string display = x11_->connection().displayName();
    pasteboard_ = platform::X11Pasteboard::open(display);
    motion_ = platform::X11MotionPreference::open(display, runtime_.mainQueue());
    // Without a connection of their own the taps are refused, as where there is no input.
    if (auto taps = platform::X11EventTaps::open(*x11_, {}); taps.ok())
        taps_ = std::move(taps).value();
    touchpads_ = std::make_unique<platform::EvdevTouchDevices>(runtime_.mainQueue());
    if (!host.headless) startInterface();

    platform::SystemUI& systemUI = drawnUI_ ? static_cast<platform::SystemUI&>(*drawnUI_) : host.ui;
    platform::EventTaps* taps = taps_ ? static_cast<platform::EventTaps*>(taps_.get()) : &nullTaps_;
    platform_ = std::make_unique<platform::Platform>(
        platform::Platform{*x11_, *x11_, *x11_, *x11_, system_.preferences(), processes_, runtime_,
                           systemUI, *screenCapture_, windows_.get(), windows_.get(),
                           windows_.get(), windows_.get(), capture_.get(), taps});
    platform_->touchDevices = touchpads_.get();
    platform_->pasteboard = pasteboard_.get();
    platform_->motion = motion_.get();
    platform_->windowList = windowList_.get();
    platform_->desktopGeneration = windowList_.get();
    system_.connect(*platform_);
}

X11Backend::~X11Backend() = default;

platform::ScreenRect X11Backend::mainDisplayArea() {
    platform::DisplayServer& displays = *x11_;
    const Rect main = displays.bounds(displays.mainDisplay());
    return platform::ScreenRect{main.x, 0, main.width, main.height};
}

// Alerts are drawn by the toolkit in a panel of ours. The status item goes where the session
// has a status-notifier host (now or later); else, or while none shows it, an icon in the
// screen's system tray opens the same menu, drawn by the menu host the program hands over.
// Without a session bus the menu stays reachable through standard input.
void X11Backend::startInterface() {
    statusTray_ = platform::DBusStatusTray::open(runtime_, std::nullopt);
    alertText_ = ui::makePangoTextSystem();
    iconPicture_ = std::make_unique<ui::StatusIconPicture>(*alertText_, alertTheme_);
    platform::X11SystemTray::Hooks hooks;
    hooks.draw = [this](const std::string& title, int w, int h, bool opaque) {
        return iconPicture_->draw(title, w, h, opaque);
    };
    hooks.width = [this](const std::string& title, int h) { return iconPicture_->width(title, h); };
    hooks.openMenu = [this](std::shared_ptr<platform::Menu> menu, platform::ScreenRect icon,
                            double clickTime) {
        if (trayMenus_) trayMenus_->popUpMenu(std::move(menu), icon, mainDisplayArea(), clickTime);
    };
    hooks.toScreen = [windows = windows_.get()](int x, int y, int w, int h) {
        return windows->screenRectOfRoot(x, y, static_cast<std::uint32_t>(w),
                                         static_cast<std::uint32_t>(h));
    };
    iconTray_ = platform::X11SystemTray::open(runtime_, x11_->connection().displayName(),
                                              x11_->connection().screenNumber(), std::move(hooks));
    // The icon waits for the status-notifier watcher's answer, and leaves the tray while a
    // watcher shows the item.
    if (statusTray_ && iconTray_) {
        iconTray_->setStandby(true);
        statusTray_->onRegistration(
            [tray = iconTray_.get()](bool accepted) { tray->setStandby(accepted); });
    }
    dialogs_ = std::make_unique<ui::Dialogs>(*windows_, runtime_, *alertText_, alertTheme_,
                                             [this] { return mainDisplayArea(); });
    std::vector<platform::StatusTray*> trays;
    if (statusTray_) trays.push_back(statusTray_.get());
    if (iconTray_) trays.push_back(iconTray_.get());
    drawnUI_ = std::make_unique<ui::ToolkitSystemUI>(plainUI_, *dialogs_, std::move(trays));
}

void X11Backend::drawStatusIconMenusItself() {
    if (!iconTray_) return;
    ownMenus_ = std::make_unique<ui::PopupMenuHost>(*windows_, runtime_, *alertText_, alertTheme_,
                                                    platform_->monitors, &platform_->displays);
    trayMenus_ = ownMenus_.get();
}

void X11Backend::flushPreferences() {
    system_.preferences().flush();
}

void X11Backend::watchServer(std::function<void(const std::string& line)> lost) {
    onServerLost_ = x11_->onConnectionLost([this, lost = std::move(lost)] {
        std::string display = x11_->connection().displayName();
        if (display.empty()) display = processes_.environment("DISPLAY").value_or("");
        lost("ORVANE_ERROR lost the connection to the X server of display \"" + display +
             "\"; stopping\n");
    });
    // A test hook: with ORVANE_X11_REPLY_REPORT set, SIGUSR1 prints how many requests with
    // replies this backend has asked of the server so far, so that a process test can say
    // what a piece of work costs it.
    if (processes_.environment("ORVANE_X11_REPLY_REPORT"))
        onReplyReport_ = runtime_.onSignal(SIGUSR1, [this] {
            std::printf("x11_replies=%llu x11_writes=%llu x11_fences=%llu x11_flushes=%llu\n",
                        static_cast<unsigned long long>(x11_->connection().repliesAsked()),
                        static_cast<unsigned long long>(x11_->windowWritesSent()),
                        static_cast<unsigned long long>(x11_->fencesSent()),
                        static_cast<unsigned long long>(x11_->writeFlushes()));
            std::fflush(stdout);
        });
}

}  // namespace orvane
