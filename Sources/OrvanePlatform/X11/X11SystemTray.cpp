/*
 * Docks an icon window in the X system tray and keeps its picture, size and menu clicks in step
 * with the tray. Two threads share the connection: the tray's own thread runs run(), which handles
 * events and docks or undocks, while the main thread sets the title, draws and opens the menu. The
 * main thread changes the state behind the mutex and writes a byte to a pipe to have the thread
 * look at it again; the thread sends drawing and clicks back through the main queue. Hooks are
 * called outside the mutex.
 */
#include "X11/X11SystemTray.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace orvane::platform {

namespace {

constexpr std::uint32_t requestDock = 0;
/// `_XEMBED_INFO`'s flag asking the embedder to map the icon.
constexpr std::uint32_t xembedMapped = 1;

xcb_atom_t internTrayAtom(xcb_connection_t* c, const std::string& name) {
    // The 0 has the server create the atom if nobody has yet, so the tray's names can be compared
    // before any tray runs. A failed request gives XCB_NONE.
    auto* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    return atom;
}

/// The depth of `visual` on the screen, 0 when the screen lacks it.
std::uint8_t depthOf(const xcb_screen_t& screen, xcb_visualid_t visual) {
    for (auto d = xcb_screen_allowed_depths_iterator(&screen); d.rem; xcb_depth_next(&d))
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
            if (v.data->visual_id == visual) return d.data->depth;
    return 0;
}

}  // namespace

std::unique_ptr<X11SystemTray> X11SystemTray::open(Runtime& runtime, const std::string& display,
                                                   int screen, Hooks hooks) {
    std::unique_ptr<X11SystemTray> tray(new X11SystemTray(runtime, std::move(hooks)));
    int preferred = 0;
    tray->x_ = xcb_connect(display.empty() ? nullptr : display.c_str(), &preferred);
    // Returning here destroys the half-built tray; its destructor copes with a thread that never
    // started and with pipe ends still at -1.
    if (xcb_connection_has_error(tray->x_) || ::pipe(tray->wake_) != 0) return nullptr;
    xcb_connection_t* c = tray->x_;
    auto roots = xcb_setup_roots_iterator(xcb_get_setup(c));
    // Stops on the last screen at the latest, so roots.data stays valid for a number that is too
    // high.
    for (int i = 0; i < screen && roots.rem > 1; ++i) xcb_screen_next(&roots);
    tray->root_ = roots.data->root;
    const int number = screen >= 0 ? screen : preferred;
    tray->selection_ = internTrayAtom(c, "_NET_SYSTEM_TRAY_S" + std::to_string(number));
    tray->opcode_ = internTrayAtom(c, "_NET_SYSTEM_TRAY_OPCODE");
    tray->manager_ = internTrayAtom(c, "MANAGER");
    tray->xembedInfo_ = internTrayAtom(c, "_XEMBED_INFO");
    tray->trayVisual_ = internTrayAtom(c, "_NET_SYSTEM_TRAY_VISUAL");
    // A new tray announces itself to the root window's structure listeners.
    const std::uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, tray->root_, XCB_CW_EVENT_MASK, &events);
    xcb_flush(c);
    // Started last, because run() reads the connection, root and atoms without the mutex; they
    // must not change from here on.
    tray->thread_ = std::thread([raw = tray.get()] { raw->run(); });
    return tray;
}

X11SystemTray::X11SystemTray(Runtime& runtime, Hooks hooks)
    : runtime_(runtime), hooks_(std::move(hooks)) {}

X11SystemTray::~X11SystemTray() {
    *alive_ = false;
    // The thread must have ended before the pipe is closed and the connection dropped, since it
    // uses both. The byte 1 gets it out of a poll without a timeout.
    if (thread_.joinable()) {
        const char stop = 1;
        [[maybe_unused]] auto written = ::write(wake_[1], &stop, 1);
        thread_.join();
    }
    for (int fd : wake_)
        if (fd >= 0) ::close(fd);
    if (x_) xcb_disconnect(x_);
}

void X11SystemTray::wake() {
    // A 0 byte asks the thread to compare the standby state again; 1 is kept for stopping.
    const char again = 0;
    [[maybe_unused]] auto written = ::write(wake_[1], &again, 1);
}

void X11SystemTray::showStatusItem(StatusItem item) {
    menu_ = std::move(item.menu);
    // Measured before the lock is taken, so the caller's hook never runs while the event thread
    // waits for the mutex.
    const int wanted = wantedWidth(item.title);
    {
        std::lock_guard lock(mutex_);
        shown_ = true;
        title_ = std::move(item.title);
        wantedWidth_ = wanted;
    }
    // The wake docks an icon that is not there yet. The redraw serves one that already is, and
    // returns at once when there is none.
    wake();
    redraw();
}

int X11SystemTray::wantedWidth(const std::string& title) const {
    // Never narrower than the icon is high: a hook answer of 10 gives 24, one of 90 stays 90.
    return std::max(iconHeight, hooks_.width ? hooks_.width(title, iconHeight) : iconHeight);
}

void X11SystemTray::setStatusTitle(std::string title) {
    const int wanted = wantedWidth(title);
    {
        std::lock_guard lock(mutex_);
        if (title_ == title) return;
        title_ = std::move(title);
        // Read when the icon is next docked; a docked icon keeps its window size and has the new
        // title drawn into that.
        wantedWidth_ = wanted;
    }
    redraw();
}

void X11SystemTray::setStandby(bool standby) {
    {
        std::lock_guard lock(mutex_);
        if (standby_ == standby) return;
        standby_ = standby;
    }
    wake();
}

bool X11SystemTray::isDocked() const {
    std::lock_guard lock(mutex_);
    return docked_;
}

std::optional<ScreenRect> X11SystemTray::statusButtonAccessibilityFrame() {
    xcb_window_t icon;
    {
        std::lock_guard lock(mutex_);
        if (!docked_) return std::nullopt;
        // The id is copied so that the round trips below run without the mutex, leaving the event
        // thread free.
        icon = icon_;
    }
    // Either reply is null when its request fails, for instance because the icon was destroyed
    // meanwhile; the frame then stays empty.
    auto* geometry = xcb_get_geometry_reply(x_, xcb_get_geometry(x_, icon), nullptr);
    auto* at = xcb_translate_coordinates_reply(x_, xcb_translate_coordinates(x_, icon, root_, 0, 0),
                                               nullptr);
    std::optional<ScreenRect> frame;
    if (geometry && at && hooks_.toScreen)
        frame = hooks_.toScreen(at->dst_x, at->dst_y, geometry->width, geometry->height);
    std::free(geometry);
    std::free(at);
    return frame;
}

void X11SystemTray::run() {
    const int fd = xcb_get_file_descriptor(x_);
    for (;;) {
        // Empties xcb's queue before polling. While dock() waits for replies, xcb may read events
        // off the socket as well, and poll would not report those.
        while (xcb_generic_event_t* event = xcb_poll_for_event(x_)) {
            handle(event);
            std::free(event);
        }
        if (xcb_connection_has_error(x_)) return;
        pollfd fds[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        // An interrupted poll starts over.
        if (::poll(fds, 2, -1) < 0) continue;
        if (fds[1].revents) {
            char note = 0;
            // Takes one byte per round; others left in the pipe make the next poll return at once.
            // Repeated notes do no harm, as dock() returns when an icon exists and undock() when
            // none does.
            if (::read(wake_[0], &note, 1) == 1 && note == 1) return;
            bool standby;
            {
                std::lock_guard lock(mutex_);
                standby = standby_;
            }
            if (standby)
                undock();
            else
                dock();
        }
    }
}

void X11SystemTray::handle(xcb_generic_event_t* event) {
    // Drops the top bit, which marks events sent by another client. A tray's announcement is such
    // an event: a ClientMessage, type 33, arrives as 161, and 161 & 0x7F is 33 again.
    const std::uint8_t type = event->response_type & 0x7F;
    if (type == XCB_CLIENT_MESSAGE) {
        const auto& message = *reinterpret_cast<xcb_client_message_event_t*>(event);
        // A tray took the selection: the icon docks there, leaving whatever tray it had.
        if (message.type == manager_ && message.data.data32[1] == selection_) {
            undock();
            dock();
        }
    } else if (type == XCB_DESTROY_NOTIFY) {
        const auto& destroyed = *reinterpret_cast<xcb_destroy_notify_event_t*>(event);
        bool trayGone;
        {
            std::lock_guard lock(mutex_);
            trayGone = destroyed.window == owner_ && owner_ != XCB_NONE;
        }
        // The icon waits for the next tray's announcement.
        if (trayGone) undock();
    } else if (type == XCB_REPARENT_NOTIFY) {
        const auto& moved = *reinterpret_cast<xcb_reparent_notify_event_t*>(event);
        std::lock_guard lock(mutex_);
        // Being moved under any window but the root counts as embedded; a tray that hands the icon
        // back to the root clears the flag.
        if (moved.window == icon_) docked_ = moved.parent != root_;
    } else if (type == XCB_CONFIGURE_NOTIFY) {
        const auto& configured = *reinterpret_cast<xcb_configure_notify_event_t*>(event);
        bool resized = false;
        {
            std::lock_guard lock(mutex_);
            // Moves arrive as the same event, so only a new size leads to a redraw.
            if (configured.window == icon_ &&
                (configured.width != width_ || configured.height != height_)) {
                width_ = configured.width;
                height_ = configured.height;
                resized = true;
            }
        }
        if (resized) redrawLater();
    } else if (type == XCB_EXPOSE) {
        // The count says how many exposures still follow. The whole icon is redrawn, so one redraw
        // after the last is enough.
        if (reinterpret_cast<xcb_expose_event_t*>(event)->count == 0) redrawLater();
    } else if (type == XCB_BUTTON_RELEASE) {
        // The menu opens on the release, so the press (which closes an open menu) is over.
        const auto& release = *reinterpret_cast<xcb_button_release_event_t*>(event);
        // Wheel steps arrive as buttons 4 and up and must not open the menu. The time below turns
        // milliseconds into seconds: 12500 becomes 12.5.
        if (release.detail > 3) return;
        runtime_.mainQueue().async(
            [this, alive = std::weak_ptr<bool>(alive_), time = release.time / 1000.0] {
                // The tray may be gone by the time the queue gets here. The destructor clears the
                // flag and releases it, so `this` is not touched before both checks pass.
                auto still = alive.lock();
                if (!still || !*still || !menu_ || !hooks_.openMenu) return;
                if (const auto icon = statusButtonAccessibilityFrame())
                    hooks_.openMenu(menu_, *icon, time);
            });
    }
}

void X11SystemTray::dock() {
    int width;
    {
        std::lock_guard lock(mutex_);
        // An existing icon ends the call too, which keeps repeated wakes from making a second
        // window.
        if (!shown_ || standby_ || icon_ != XCB_NONE) return;
        width = wantedWidth_;
    }
    auto* owned =
        xcb_get_selection_owner_reply(x_, xcb_get_selection_owner(x_, selection_), nullptr);
    const xcb_window_t owner = owned ? owned->owner : XCB_NONE;
    std::free(owned);
    // Without a tray there is nothing to ask; the MANAGER announcement calls dock() again when one
    // starts.
    if (owner == XCB_NONE) return;
    // Told when this tray goes away.
    const std::uint32_t trayEvents = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(x_, owner, XCB_CW_EVENT_MASK, &trayEvents);

    // The tray's visual when it names one (an ARGB one lets the icon be translucent).
    const xcb_screen_t& screen = *xcb_setup_roots_iterator(xcb_get_setup(x_)).data;
    xcb_visualid_t visual = screen.root_visual;
    std::uint8_t depth = screen.root_depth;
    auto* named = xcb_get_property_reply(
        x_, xcb_get_property(x_, 0, owner, trayVisual_, XCB_ATOM_VISUALID, 0, 1), nullptr);
    // A property that is not set has length 0 and fails this test. The root's visual and depth
    // then stay, as they do when the screen lacks the visual named.
    if (named && xcb_get_property_value_length(named) >= 4) {
        const auto id = *static_cast<const xcb_visualid_t*>(xcb_get_property_value(named));
        if (const std::uint8_t d = depthOf(screen, id)) {
            visual = id;
            depth = d;
        }
    }
    std::free(named);

    const int height = iconHeight;
    const xcb_window_t icon = xcb_generate_id(x_);
    const xcb_colormap_t colormap = xcb_generate_id(x_);
    xcb_create_colormap(x_, XCB_COLORMAP_ALLOC_NONE, colormap, root_, visual);
    // The values must stand in the order of the mask's bits: background, border, events, colormap.
    // Border and colormap are given because a window whose depth differs from its parent's cannot
    // inherit them, and the server would refuse to create it.
    const std::uint32_t values[] = {0, 0,
                                    XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS |
                                        XCB_EVENT_MASK_BUTTON_RELEASE |
                                        XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                                    colormap};
    xcb_create_window(x_, depth, icon, root_, 0, 0, static_cast<std::uint16_t>(width),
                      static_cast<std::uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_EVENT_MASK | XCB_CW_COLORMAP,
                      values);
    xcb_free_colormap(x_, colormap);
    // Protocol version 0, then the flags. Nothing here maps the window itself; that is left to the
    // tray.
    const std::uint32_t info[] = {0, xembedMapped};
    xcb_change_property(x_, XCB_PROP_MODE_REPLACE, icon, xembedInfo_, xembedInfo_, 32, 2, info);
    const char name[] = "Tindra";
    xcb_change_property(x_, XCB_PROP_MODE_REPLACE, icon, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        sizeof name - 1, name);
    // WM_CLASS holds two strings that each end in a zero byte, so the full sizeof is sent, while
    // the name above goes without its terminator.
    const char wmClass[] = "orvane\0Orvane";
    xcb_change_property(x_, XCB_PROP_MODE_REPLACE, icon, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        sizeof wmClass, wmClass);
    // The width the title wants, as the minimum size of the normal hints (flags: PMinSize).
    std::uint32_t hints[18] = {};
    // Index 0 holds the flags, 5 and 6 the minimum width and height; the unflagged entries stay
    // zero.
    hints[0] = 1u << 4;
    hints[5] = static_cast<std::uint32_t>(width);
    hints[6] = static_cast<std::uint32_t>(height);
    xcb_change_property(x_, XCB_PROP_MODE_REPLACE, icon, XCB_ATOM_WM_NORMAL_HINTS,
                        XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
    {
        // Set after the window's creation is queued, so a redraw on the main thread that sees the
        // icon sends its requests behind it. Depth and size change with the id, so that redraw
        // gets a matching set.
        std::lock_guard lock(mutex_);
        icon_ = icon;
        depth_ = depth;
        width_ = width;
        height_ = height;
        owner_ = owner;
    }
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = owner;
    message.type = opcode_;
    message.data.data32[0] = XCB_CURRENT_TIME;
    message.data.data32[1] = requestDock;
    message.data.data32[2] = icon;
    // With an empty event mask the server delivers the message to the client that created the
    // owner window.
    xcb_send_event(x_, 0, owner, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    // The thread goes back to poll after this, so requests left in xcb's buffer could wait there
    // indefinitely.
    xcb_flush(x_);
}

void X11SystemTray::undock() {
    xcb_window_t icon;
    {
        std::lock_guard lock(mutex_);
        // The id is taken and cleared in one step, so later redraws find no icon. Depth and size
        // keep old values, which count for nothing while icon_ is XCB_NONE.
        icon = icon_;
        icon_ = XCB_NONE;
        owner_ = XCB_NONE;
        docked_ = false;
    }
    if (icon == XCB_NONE) return;
    xcb_destroy_window(x_, icon);
    xcb_flush(x_);
}

void X11SystemTray::redrawLater() {
    runtime_.mainQueue().async([this, alive = std::weak_ptr<bool>(alive_)] {
        if (auto still = alive.lock(); still && *still) redraw();
    });
}

void X11SystemTray::redraw() {
    std::string title;
    xcb_window_t icon;
    std::uint8_t depth;
    int width, height;
    {
        // Works on a copy, so the event thread can go on while the hook draws.
        std::lock_guard lock(mutex_);
        title = title_;
        icon = icon_;
        depth = depth_;
        width = width_;
        height = height_;
    }
    if (icon == XCB_NONE || width <= 0 || height <= 0 || !hooks_.draw) return;
    const PixelBuffer picture = hooks_.draw(title, width, height, depth != 32);
    // The puts below read the picture by the window's size, so one of another size is left out.
    if (picture.width != width || picture.height != height) return;
    const xcb_gcontext_t gc = xcb_generate_id(x_);
    // A graphics context fits drawables of one depth, and the depth may change with the tray, so
    // each redraw makes its own.
    xcb_create_gc(x_, gc, icon, 0, nullptr);
    // In bands, each well inside the request size limit.
    const int band = std::max(1, static_cast<int>(65536 / std::max(1, picture.stride)));
    for (int y = 0; y < height; y += band) {
        const int rows = std::min(band, height - y);
        xcb_put_image(x_, XCB_IMAGE_FORMAT_Z_PIXMAP, icon, gc, static_cast<std::uint16_t>(width),
                      static_cast<std::uint16_t>(rows), 0, static_cast<std::int16_t>(y), 0, depth,
                      static_cast<std::uint32_t>(rows * picture.stride),
                      picture.bytes.data() + static_cast<std::size_t>(y) * picture.stride);
    }
    xcb_free_gc(x_, gc);
    xcb_flush(x_);
}

}  // namespace orvane::platform
