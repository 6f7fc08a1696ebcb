/*
 * Follows one desktop setting, published by the XSETTINGS manager, that tells whether motion
 * should be reduced. It holds its own X connection, which a private thread serves: events are
 * drained, the setting is read again if one of them could have changed it, and the thread then
 * sleeps until the server or the destructor wakes it. When the value flips, observers are called
 * through the main queue, not on that thread. The first read happens before the thread starts, so
 * the two never use the connection's state at once.
 */
#include "X11/X11MotionPreference.h"

#include <poll.h>
#include <unistd.h>
#include <xcb/xfixes.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "X11/XSettingsBlock.h"

namespace orvane::platform {

namespace {

// Creates the atom if it does not exist yet, so it can be watched before any manager has started.
// Costs a round trip; XCB_NONE on failure.
xcb_atom_t internSettingsAtom(xcb_connection_t* c, const std::string& name) {
    auto* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    return atom;
}

/// A manager's block is a few kilobytes; this bound only stops a runaway property.
constexpr std::uint32_t maxSettingsWords = 256 * 1024;

}  // namespace

X11MotionPreference::X11MotionPreference(Scheduler& mainQueue) : mainQueue_(mainQueue) {}

// Null when the display can't be reached, the pipe can't be made or XFixes is missing. Each early
// return destroys the half-built object, whose destructor copes with a thread not started and pipe
// ends not opened.
std::unique_ptr<X11MotionPreference> X11MotionPreference::open(const std::string& display,
                                                               Scheduler& mainQueue) {
    std::unique_ptr<X11MotionPreference> p(new X11MotionPreference(mainQueue));
    int screenNumber = 0;
    p->connection_ = xcb_connect(display.empty() ? nullptr : display.c_str(), &screenNumber);
    if (xcb_connection_has_error(p->connection_) || ::pipe(p->wake_) != 0) return nullptr;
    xcb_connection_t* c = p->connection_;
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (!xfixes || !xfixes->present) return nullptr;
    p->xfixesEvent_ = xfixes->first_event;
    // XFixes expects the client to state its version before its other requests. The reply matters
    // only in that it must be freed.
    std::free(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    // Stops at the last screen if the number is too high, so `screens.data` stays valid.
    for (int i = 0; i < screenNumber && screens.rem > 1; ++i) xcb_screen_next(&screens);
    p->root_ = screens.data->root;
    // The selection is per screen: "_XSETTINGS_S0" for screen 0.
    p->selection_ = internSettingsAtom(c, "_XSETTINGS_S" + std::to_string(screenNumber));
    p->settings_ = internSettingsAtom(c, "_XSETTINGS_SETTINGS");
    // Told of every new owner before the first read, so that none slips in between.
    xcb_xfixes_select_selection_input(c, p->root_, p->selection_,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    p->reduceMotion_ = p->readSetting();
    // The raw pointer stays valid because the destructor joins the thread before any member goes.
    p->thread_ = std::thread([raw = p.get()] { raw->run(); });
    return p;
}

// The order matters: wake the thread, join it, and only then close the pipe and the connection it
// uses. If the thread has already ended on a connection error, the byte stays unread and the join
// returns at once.
X11MotionPreference::~X11MotionPreference() {
    if (thread_.joinable()) {
        const char stop = 0;
        [[maybe_unused]] auto written = ::write(wake_[1], &stop, 1);
        thread_.join();
    }
    for (int fd : wake_)
        if (fd >= 0) ::close(fd);
    if (connection_) xcb_disconnect(connection_);
}

// Does not report the current value, only later changes. The subscription holds the observers
// weakly, so it may outlive this object, and dropping it then does nothing.
Subscription X11MotionPreference::observe(std::function<void(bool)> changed) {
    std::lock_guard lock(observers_->mutex);
    const std::uint64_t id = observers_->next++;
    observers_->byID.emplace(id, std::move(changed));
    return Subscription([weak = std::weak_ptr<Observers>(observers_), id] {
        if (auto observers = weak.lock()) {
            std::lock_guard lock(observers->mutex);
            observers->byID.erase(id);
        }
    });
}

void X11MotionPreference::run() {
    const int fd = xcb_get_file_descriptor(connection_);
    for (;;) {
        bool changed = false;
        // The whole queue is drained before deciding, so a burst of events costs one reread.
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            // The top bit marks events sent by another client; masking it leaves the plain type.
            const std::uint8_t type = event->response_type & 0x7F;
            if (type == xfixesEvent_ + XCB_XFIXES_SELECTION_NOTIFY) {
                changed = true;
            } else if (type == XCB_PROPERTY_NOTIFY) {
                const auto& notify = *reinterpret_cast<xcb_property_notify_event_t*>(event);
                // The root's and other windows' properties don't count, only the settings property
                // of the current manager.
                changed = changed || (notify.window == manager_ && notify.atom == settings_);
            } else if (type == XCB_DESTROY_NOTIFY) {
                changed = true;
            }
            std::free(event);
        }
        if (xcb_connection_has_error(connection_)) return;
        if (changed) {
            reread();
            // Its round trips may have queued events that the descriptor no longer shows.
            continue;
        }
        pollfd fds[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        // An interrupted poll goes round again, through the queue and the error check.
        if (::poll(fds, 2, -1) < 0) continue;
        if (fds[1].revents) return;
    }
}

// Runs on the event thread. The exchange stores the new value and gives the old one, so observers
// hear only of flips, not of every settings change.
void X11MotionPreference::reread() {
    const bool reduce = readSetting();
    if (reduceMotion_.exchange(reduce) == reduce) return;
    // The task may run after this object is gone, so it holds the observers weakly and carries the
    // value itself.
    mainQueue_.async([weak = std::weak_ptr<Observers>(observers_), reduce] {
        auto observers = weak.lock();
        if (!observers) return;
        std::map<std::uint64_t, std::function<void(bool)>> copy;
        {
            std::lock_guard lock(observers->mutex);
            // Callbacks run on a copy with the mutex released, so one of them can add or drop an
            // observer without deadlock.
            copy = observers->byID;
        }
        for (const auto& [id, changed] : copy) changed(reduce);
    });
}

// Finds the current manager, starts watching it if it is new, and reads its block. No manager, a
// failed read, an unparsable block or an absent setting all give false, meaning motion is not
// reduced.
bool X11MotionPreference::readSetting() {
    xcb_connection_t* c = connection_;
    auto* owner = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection_), nullptr);
    const xcb_window_t manager = owner ? owner->owner : XCB_NONE;
    std::free(owner);
    if (manager != manager_ && manager != XCB_NONE) {
        // Selected before the property is read below, so a change made in between still brings an
        // event and another reread.
        const std::uint32_t events =
            XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        // A manager gone meanwhile fails this; its going is announced as a selection event.
        xcb_change_window_attributes(c, manager, XCB_CW_EVENT_MASK, &events);
    }
    // Stored even when there is none, so a manager that appears later counts as new and has its
    // events selected.
    manager_ = manager;

    bool reduce = false;
    // The read is bounded in 4-byte units: 256 * 1024 of them make 1 MiB.
    if (manager != XCB_NONE) {
        auto* reply =
            xcb_get_property_reply(c,
                                   xcb_get_property(c, 0, manager, settings_,
                                                    XCB_GET_PROPERTY_TYPE_ANY, 0, maxSettingsWords),
                                   nullptr);
        if (reply && reply->format == 8) {
            const auto* data = static_cast<const char*>(xcb_get_property_value(reply));
            const auto length = static_cast<std::size_t>(xcb_get_property_value_length(reply));
            // The setting says whether motion is enabled, so the sense is turned round: 0 gives
            // true, 1 gives false. The text view points into `reply`, which must not be freed
            // before this is done.
            if (auto block = XSettingsBlock::parse(std::string_view(data, length)))
                if (auto enabled = block->integer(settingName)) reduce = *enabled == 0;
        }
        std::free(reply);
    }
    return reduce;
}

}  // namespace orvane::platform
