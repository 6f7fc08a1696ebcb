/*
 * Answers window-list queries from the mirror and supplies the callbacks through which a client
 * asks for change notices. A query walks the clients bottom to top while building rows, turns the
 * result front to back, cuts it at the reference window and then adds the owners' names. The
 * callbacks keep registered procedures and watched windows in the shared `State`, under its mutex,
 * and hold that state weakly. The entries about spaces are added by `addSpaceEntries`.
 */
#include <algorithm>

#include "WindowList.h"
#include "X11/X11Desktop.h"
#include "X11/X11DesktopState.h"

namespace orvane::platform {

namespace {

/// Window-list layers of the original platform by the window's EWMH type.
std::int64_t layerOf(const X11WindowFacts& f, xcb_ewmh_connection_t& ewmh) {
    // Comes before the types, so an override-redirect window gets 101 whatever type it claims.
    if (f.overrideRedirect) return 101;
    // The first type known here decides and unknown ones are skipped: an unknown type followed by
    // DOCK gives 20. With no known type the layer is 0.
    for (auto type : f.windowTypes) {
        if (type == ewmh._NET_WM_WINDOW_TYPE_NORMAL || type == ewmh._NET_WM_WINDOW_TYPE_DIALOG)
            return 0;
        if (type == ewmh._NET_WM_WINDOW_TYPE_UTILITY || type == ewmh._NET_WM_WINDOW_TYPE_TOOLBAR ||
            type == ewmh._NET_WM_WINDOW_TYPE_MENU)
            return 3;
        if (type == ewmh._NET_WM_WINDOW_TYPE_DOCK) return 20;
        if (type == ewmh._NET_WM_WINDOW_TYPE_DESKTOP) return -2147483623;
        if (type == ewmh._NET_WM_WINDOW_TYPE_SPLASH ||
            type == ewmh._NET_WM_WINDOW_TYPE_NOTIFICATION ||
            type == ewmh._NET_WM_WINDOW_TYPE_TOOLTIP ||
            type == ewmh._NET_WM_WINDOW_TYPE_POPUP_MENU ||
            type == ewmh._NET_WM_WINDOW_TYPE_DROPDOWN_MENU ||
            type == ewmh._NET_WM_WINDOW_TYPE_COMBO || type == ewmh._NET_WM_WINDOW_TYPE_DND)
            return 101;
    }
    return 0;
}

}  // namespace

// Gives no value when the connection is dead; otherwise an array, which is empty when no window
// fits the options.
std::optional<PlistArray> X11Desktop::copyWindowInfo(std::uint32_t options,
                                                     WindowNumber relativeTo) {
    if (!x_->isAlive()) return std::nullopt;
    auto& ewmh = x_->ewmh();
    const bool onScreenOnly = options & WindowList::optionOnScreenOnly;
    const bool above = options & WindowList::optionOnScreenAboveWindow;
    const bool below = options & WindowList::optionOnScreenBelowWindow;
    const bool including = options & WindowList::optionIncludingWindow;
    const bool noDesktop = options & WindowList::optionExcludeDesktopElements;

    awaitWrites(XCB_NONE);
    const auto origin = mainOrigin();
    std::map<xcb_window_t, std::int32_t> ownLevels;
    {
        // Copied so that the state's mutex is not held during the walk over the mirror.
        std::lock_guard lock(state_->mutex);
        ownLevels = state_->ownWindows;
    }
    // Every client front to back with its row, none where the options leave it out; the
    // rows are made while the mirror is read, so no window's facts are copied.
    struct Client {
        xcb_window_t window;
        std::optional<Pid> pid;
        std::optional<PlistDict> row;
    };
    std::vector<Client> clients;
    std::map<Pid, std::string> classNames;  // of the frontmost window with one
    forEachClient(true, std::nullopt, [&](const X11WindowFacts& f) {
        // Later windows lie further in front, so the last assignment wins. It comes before the
        // options are applied, so a window left out of the list can still name its process.
        if (f.pid && !f.className.empty()) classNames[*f.pid] = f.className;
        // The entry is added before any option can leave the window out, so that a reference
        // window without a row, such as an unmapped one, still marks its place in the order.
        Client& client = clients.emplace_back(Client{f.window, f.pid, std::nullopt});
        // On its own this option asks for the reference window alone. Together with above or below
        // it only moves the cut made further down.
        if (including && !above && !below && f.window != relativeTo) return;
        if (noDesktop && f.hasWindowType(ewmh._NET_WM_WINDOW_TYPE_DESKTOP)) return;
        if (onScreenOnly && !f.viewable) return;
        const auto own = ownLevels.find(f.window);
        // Our own windows have the level recorded for them, which goes before anything their type
        // says.
        const auto layer = own != ownLevels.end() ? std::int64_t{own->second} : layerOf(f, ewmh);
        const auto frame = frameOf(f, origin);
        PlistDict bounds;
        bounds.reserve(4);
        bounds.emplace("Height", frame.height);
        bounds.emplace("Width", frame.width);
        bounds.emplace("X", frame.x);
        bounds.emplace("Y", frame.y);
        PlistDict& row = client.row.emplace();
        // Five entries at most are added here and two more, the owner's name and process, in the
        // last loop.
        row.reserve(7);
        row.emplace(WindowList::bounds, std::move(bounds));
        row.emplace(WindowList::isOnscreen, f.viewable);
        row.emplace(WindowList::layer, layer);
        if (!f.title.empty()) row.emplace(WindowList::name, f.title);
        row.emplace(WindowList::number, std::int64_t{f.window});
    });
    std::reverse(clients.begin(), clients.end());

    std::size_t begin = 0;
    std::size_t end = clients.size();
    // With A B C D front to back and C as the reference, above keeps A B and below keeps D;
    // including C makes them A B C and C D. Both together, or a reference that is not found, keep
    // the whole list.
    if ((above || below) && relativeTo != 0) {
        auto it = std::find_if(clients.begin(), clients.end(),
                               [&](const auto& c) { return c.window == relativeTo; });
        if (it != clients.end()) {
            const auto index = static_cast<std::size_t>(it - clients.begin());
            if (above && !below) end = index + (including ? 1 : 0);
            if (below && !above) begin = index + (including ? 0 : 1);
        }
    }

    // Owner names by process: the class of its windows, else the process's command name.
    PlistArray rows;
    rows.reserve(end - begin);
    for (std::size_t i = begin; i < end; ++i) {
        auto& c = clients[i];
        if (!c.row) continue;
        PlistDict row = std::move(*c.row);
        if (c.pid) {
            auto name = classNames.find(*c.pid);
            // The command name is looked up once for each process in a call, as even an empty
            // result is kept in the map.
            if (name == classNames.end())
                name = classNames.emplace(*c.pid, commandName(*c.pid)).first;
            // An empty name is left out of the row, while the process id is still given.
            if (!name->second.empty()) row.emplace(WindowList::ownerName, name->second);
            row.emplace(WindowList::ownerPID, std::int64_t{*c.pid});
        } else {
            // A window that names no process still gets the key, with 0.
            row.emplace(WindowList::ownerPID, std::int64_t{0});
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// The callbacks may outlive the desktop's state, so those made here take a weak reference and
// return -1 once it is gone.
std::optional<SkyLight> X11Desktop::loadSkyLight() {
    std::weak_ptr<State> weak = state_;
    SkyLight sky;
    sky.mainConnectionID = [] { return ConnectionID{1}; };
    sky.registerConnectionNotifyProc = [weak](ConnectionID, SkyLight::NotifyProc proc,
                                              std::uint32_t type) {
        auto state = weak.lock();
        if (!state) return std::int32_t{-1};
        // Only the change types that X events can stand for are delivered.
        if (type != 808 && type != 815 && type != 1325 && type != 1326) return std::int32_t{1001};
        std::lock_guard lock(state->mutex);
        // Added without a search for duplicates: a procedure registered twice has two entries.
        state->notifyProcs.emplace_back(type, std::move(proc));
        return std::int32_t{0};
    };
    sky.requestNotificationsForWindows = [weak](ConnectionID, const WindowNumber* windows,
                                                std::int32_t count) {
        auto state = weak.lock();
        if (!state) return std::int32_t{-1};
        std::lock_guard lock(state->mutex);
        // Each call replaces the earlier set instead of adding to it, so a null list ends the
        // watching.
        state->watched.clear();
        // A negative count is taken as 0, which keeps the range valid and the set empty.
        if (windows) state->watched.insert(windows, windows + std::max(count, 0));
        return std::int32_t{0};
    };
    addSpaceEntries(sky);
    return sky;
}

}  // namespace orvane::platform
