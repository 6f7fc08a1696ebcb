#pragma once

#include <xcb/xcb.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "PixelBuffer.h"
#include "Runtime.h"
#include "StatusTray.h"

namespace orvane::platform {

/// The status item as an icon docked in the X screen's system tray (the window that owns
/// `_NET_SYSTEM_TRAY_S<screen>`), for sessions without a status-notifier host. The icon is
/// a window of ours that the tray embeds; it shows as much of the title as fits at the
/// tray's height, and a click on it opens the item's menu beside it. When a tray starts or
/// is replaced after us (its MANAGER announcement), the icon docks again.
///
/// The icon's picture and its menu are the caller's (the toolkit draws them): the hooks run
/// on the main queue. The tray serves its own connection on a thread of its own, so the
/// runtime must outlive it. Main thread, except `isDocked`.
class X11SystemTray final : public StatusTray {
  public:
    /// The icon's size until the tray gives it another.
    static constexpr int iconHeight = 24;

    struct Hooks {
        /// The icon's picture for `title` at `width` × `height` pixels; with `opaque` the
        /// tray's visual has no alpha, so every pixel must be covered.
        std::function<PixelBuffer(const std::string& title, int width, int height, bool opaque)>
            draw;
        /// How wide the icon would like to be for `title` at `height`.
        std::function<int(const std::string& title, int height)> width;
        /// The icon was clicked: opens `menu` beside `icon` (screen space, y up). `clickTime`
        /// is the release's time on the input events' clock (seconds of the server's time).
        std::function<void(std::shared_ptr<Menu> menu, ScreenRect icon, double clickTime)> openMenu;
        /// A rectangle of root coordinates (y down) in screen space.
        std::function<ScreenRect(int x, int y, int width, int height)> toScreen;
    };

    /// A tray on the screen `screen` of `display`; null when the display cannot be reached.
    static std::unique_ptr<X11SystemTray> open(Runtime& runtime, const std::string& display,
                                               int screen, Hooks hooks);
    ~X11SystemTray() override;
    X11SystemTray(const X11SystemTray&) = delete;
    X11SystemTray& operator=(const X11SystemTray&) = delete;

    void showStatusItem(StatusItem item) override;
    void setStatusTitle(std::string title) override;
    std::optional<ScreenRect> statusButtonAccessibilityFrame() override;

    /// While another host shows the item, the icon stays off the tray (and leaves it when
    /// docked); it docks again when the standby ends.
    void setStandby(bool standby);
    /// True while a tray has embedded the icon (any thread).
    bool isDocked() const;

  private:
    X11SystemTray(Runtime& runtime, Hooks hooks);
    void run();
    void handle(xcb_generic_event_t* event);
    /// Docks the icon when an item is shown, no standby holds and a tray owns the
    /// selection; the thread only.
    void dock();
    void undock();
    /// Asks the main queue to draw the icon afresh.
    void redrawLater();
    /// Draws and puts the icon's picture; the main thread.
    void redraw();
    void wake();
    /// The width the title asks for; the main thread (the hooks').
    int wantedWidth(const std::string& title) const;

    Runtime& runtime_;
    Hooks hooks_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    xcb_connection_t* x_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
    xcb_atom_t selection_ = XCB_NONE, opcode_ = XCB_NONE, manager_ = XCB_NONE,
               xembedInfo_ = XCB_NONE, trayVisual_ = XCB_NONE;
    int wake_[2] = {-1, -1};
    std::thread thread_;

    mutable std::mutex mutex_;
    // Behind the mutex.
    std::string title_;
    bool shown_ = false;
    bool standby_ = false;
    bool docked_ = false;
    int wantedWidth_ = iconHeight;
    /// Our icon window while it exists, with its depth and size.
    xcb_window_t icon_ = XCB_NONE;
    std::uint8_t depth_ = 0;
    int width_ = 0, height_ = 0;
    /// The tray that the icon asked to dock in.
    xcb_window_t owner_ = XCB_NONE;

    // Main thread.
    std::shared_ptr<Menu> menu_;
};

}  // namespace orvane::platform
