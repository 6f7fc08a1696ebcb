/*
 * Turns the X server's event stream into window, focus, display and application notifications. An
 * event thread brings the mirror up to date, offers each event to the sinks, and lets handleEvent
 * compare it with the windows, monitors and focus recorded in state_; a second thread polls
 * process descriptors for exits. Both change state_ under its mutex and post to the main queue,
 * where handlers run without that mutex. connect builds the object and then calls startListening,
 * which records what is already there before either thread starts.
 */
#include "X11/X11Desktop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <xcb/randr.h>

#include <algorithm>
#include <cerrno>

#include "X11/X11DesktopState.h"

namespace orvane::platform {

// ---- Posting

void X11Desktop::State::postAX(Pid pid, const AXElement& element, std::string notification) {
    // The callers here hold the state mutex, which guards the observers. The task carries a weak
    // pointer, so a queued notification does not keep an observer alive; deliver then checks the
    // registration as it stands on arrival.
    for (const auto& [id, entry] : observers) {
        if (entry.first != pid || entry.second.expired()) continue;
        runtime->mainQueue().async([weak = entry.second, element, notification] {
            if (auto o = weak.lock()) o->deliver(element, notification);
        });
    }
}

void X11Desktop::State::postNote(SystemEvent event, std::optional<RunningApplication> application) {
    // Handlers are looked up when the note is delivered, so that one ended meanwhile hears
    // nothing.
    for (const auto& [id, entry] : noteHandlers) {
        if (entry.first != event) continue;
        runtime->mainQueue().async([weak = weak_from_this(), id = id, event, application] {
            NoteHandler handler;
            if (auto self = weak.lock()) {
                std::lock_guard lock(self->mutex);
                if (auto it = self->noteHandlers.find(id); it != self->noteHandlers.end())
                    handler = it->second.second;
            }
            // Called on a copy and without the lock, so a handler may itself subscribe, end its
            // subscription or query the desktop.
            if (handler) handler(WorkspaceNote{event, "", application, std::nullopt});
        });
    }
}

void X11Desktop::State::postSkyLight(std::uint32_t type) {
    for (const auto& [registered, proc] : notifyProcs) {
        if (registered != type) continue;
        runtime->mainQueue().async([proc = proc, type] { proc(type); });
    }
}

// Each handler gets its own task and is looked up again by id when that runs, as in postNote.
// Tasks are queued in the order of the calls, which refreshMonitors relies on to tell the begin
// before the change.
void X11Desktop::State::postReconfiguration(DisplayID display, std::uint32_t flags) {
    for (const auto& [id, unused] : reconfigurationHandlers)
        runtime->mainQueue().async([weak = weak_from_this(), id = id, display, flags] {
            ReconfigurationCallback callback;
            if (auto self = weak.lock()) {
                std::lock_guard lock(self->mutex);
                if (auto it = self->reconfigurationHandlers.find(id);
                    it != self->reconfigurationHandlers.end())
                    callback = it->second;
            }
            if (callback) callback(display, flags);
        });
}

// Posts to a single handler rather than to all, so that onConnectionLost can tell a late
// subscriber without telling the others twice.
void X11Desktop::State::postConnectionLost(std::uint64_t handlerID) {
    runtime->mainQueue().async([weak = weak_from_this(), handlerID] {
        std::function<void()> handler;
        if (auto self = weak.lock()) {
            std::lock_guard lock(self->mutex);
            if (auto it = self->connectionLostHandlers.find(handlerID);
                it != self->connectionLostHandlers.end())
                handler = it->second;
        }
        if (handler) handler();
    });
}

// ---- Observer

X11Desktop::Observer::~Observer() {
    std::lock_guard lock(state_->mutex);
    state_->observers.erase(id_);
}

// Registrations are pairs of element token and notification name, so one element may be registered
// for several names, but a repeated pair is refused. The element must belong to the observed
// process and be of a kind kindOf recognises.
AXError X11Desktop::Observer::addNotification(const AXElement& element,
                                              std::string_view notification) {
    std::lock_guard lock(state_->mutex);
    if (element.pid != pid_ || kindOf(element) == X11ElementKind::none)
        return AXError::invalidUIElement;
    if (!registrations_.emplace(element.token, std::string(notification)).second)
        return AXError::notificationAlreadyRegistered;
    return AXError::success;
}

AXError X11Desktop::Observer::removeNotification(const AXElement& element,
                                                 std::string_view notification) {
    std::lock_guard lock(state_->mutex);
    return registrations_.erase({element.token, std::string(notification)})
               ? AXError::success
               : AXError::notificationNotRegistered;
}

// Notifications that arrive while the observer is not scheduled are dropped by deliver, not kept
// for later.
void X11Desktop::Observer::setScheduled(bool scheduled) {
    std::lock_guard lock(state_->mutex);
    scheduled_ = scheduled;
}

// A registration on the application element covers the elements of its process. Example: with
// "AXWindowMoved" registered on the application alone, a moved window's own token is not found,
// the application's is, and the callback gets the window.
void X11Desktop::Observer::deliver(const AXElement& element, const std::string& notification) {
    {
        std::lock_guard lock(state_->mutex);
        if (!scheduled_) return;
        const auto app =
            makeX11Element(X11ElementKind::application, pid_, static_cast<std::uint32_t>(pid_));
        if (!registrations_.count({element.token, notification}) &&
            !registrations_.count({app.token, notification}))
            return;
    }
    // The lock is released by now, so the callback may add or remove notifications, which take the
    // same mutex.
    callback_(element, notification);
}

// ---- Construction

Result<std::unique_ptr<X11Desktop>, std::string> X11Desktop::connect(Runtime& runtime,
                                                                     const std::string& display) {
    auto connection = X11Connection::open(display);
    if (!connection.ok()) return Failure{connection.error()};
    std::unique_ptr<X11Desktop> desktop(new X11Desktop(runtime, std::move(connection).value()));
    desktop->startListening();
    return desktop;
}

X11Desktop::X11Desktop(Runtime& runtime, std::unique_ptr<X11Connection> connection)
    : runtime_(runtime), x_(std::move(connection)), state_(std::make_shared<State>()) {
    state_->runtime = &runtime;
}

// The flag goes up before the threads are woken, so that they see it and leave their loops.
// Descriptors are closed after both joins, because processLoop may be polling them until then.
X11Desktop::~X11Desktop() {
    stopping_ = true;
    mirror_.stop();
    if (events_.joinable()) {
        // A message to our own window wakes the event thread out of its wait.
        x_->sendClientMessage(wakeWindow_, wakeWindow_, x_->atoms().wake, {0, 0, 0, 0, 0}, 0);
        events_.join();
    }
    if (processes_.joinable()) {
        // An eventfd takes writes of eight bytes and adds them to its counter; a counter above
        // zero makes the descriptor readable and ends the poll.
        const std::uint64_t one = 1;
        [[maybe_unused]] auto n = ::write(processWake_, &one, sizeof one);
        processes_.join();
    }
    if (processWake_ >= 0) ::close(processWake_);
    std::lock_guard lock(state_->mutex);
    for (auto& [pid, app] : state_->apps)
        if (app.pidfd >= 0) ::close(app.pidfd);
    state_->apps.clear();
    // Tasks still queued on the main queue look their handler up by id and find none from here on,
    // even if something else keeps the state alive a little longer.
    state_->noteHandlers.clear();
    state_->reconfigurationHandlers.clear();
    state_->notifyProcs.clear();
}

// The order matters. Events are selected before the mirror is filled, so a change made during the
// reading still arrives as an event. The window manager is read from the filled mirror, and track
// depends on knowing whether there is one.
void X11Desktop::startListening() {
    xcb_connection_t* c = x_->raw();
    wakeWindow_ = xcb_generate_id(c);
    // Its property changes are the fences readers wait for.
    const std::uint32_t wakeMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // An input-only window must have depth 0 and border width 0, or the server refuses it. It is
    // not mapped here and serves as an address for messages and property changes.
    xcb_create_window(c, 0, wakeWindow_, x_->root(), -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &wakeMask);
    // RandR tells a change of its monitors only as a ConfigureNotify of the root.
    const std::uint32_t rootMask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY |
                                   XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, x_->root(), XCB_CW_EVENT_MASK, &rootMask);
    if (x_->hasRandR())
        xcb_randr_select_input(
            c, x_->root(),
            XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE | XCB_RANDR_NOTIFY_MASK_RESOURCE_CHANGE);
    x_->flush();
    fillMirror();
    refreshWindowManager();

    // Every client window there is now, told as already there: only later ones are new.
    for (auto w : stackingOrder()) track(w, false);
    {
        // The monitors are queried before the lock is taken, so the mutex is not held across the
        // query. The result is the baseline refreshMonitors compares with.
        auto monitors = knownMonitors();
        std::lock_guard lock(state_->mutex);
        state_->monitors = std::move(monitors);
    }
    // Sets the first focused window and active process. The notifications this posts reach nobody,
    // as connect has not yet handed out the desktop and no observer or handler can exist.
    refreshFocus();
    {
        auto shown = fullScreenSpaces().shown;
        std::lock_guard lock(state_->mutex);
        state_->shownFullScreen = std::move(shown);
    }

    processWake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // The threads start last, so that the set-up above has the recorded state to itself. Events
    // arriving meanwhile wait in the connection's queue.
    events_ = std::thread([this] { eventLoop(); });
    // Without its wake descriptor the process thread could not be told to stop, so it is not
    // started.
    if (processWake_ >= 0) processes_ = std::thread([this] { processLoop(); });
}

// ---- Events

namespace {

// Leaves out input-only windows, and the menus and tooltips that bypass a window manager through
// override-redirect.
bool isTopLevelCandidate(const X11WindowFacts& f) {
    return f.exists && f.inputOutput && !f.overrideRedirect;
}

// The descriptor becomes readable when the process exits. -1 means the process cannot be watched
// this way, on a kernel without the call for one; handleEvent then takes the loss of its last
// window as its end.
int pidfdOpen(Pid pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    errno = ENOSYS;
    return -1;
#endif
}

}  // namespace

// Records a window and, once it is present, marks it announced; `announce` says whether that is
// also told. A window seen at creation is usually not mapped yet: it is stored unannounced, and
// its MapNotify brings it here a second time, now viewable, which posts "AXWindowCreated".
void X11Desktop::track(xcb_window_t window, bool announce) {
    if (window == wakeWindow_) return;
    auto facts = windowFacts(window);
    if (!facts || !isTopLevelCandidate(*facts)) return;
    const bool present =
        facts->viewable || facts->isIconic() || facts->hasNetState(x_->ewmh()._NET_WM_STATE_HIDDEN);
    // The sibling below, so that the first restacking is told too: the server's own order,
    // our hidden window included, as its notices name siblings.
    std::optional<xcb_window_t> below;
    if (!hasWindowManager())
        below =
            mirror_.read([&](const X11Mirror::Desktop& d) { return d.rootOrder.below(window); });
    bool created = false;
    {
        std::lock_guard lock(state_->mutex);
        auto [it, inserted] = state_->windows.try_emplace(window);
        auto& t = it->second;
        // An announced window is left as it is, so refreshClientList can pass the whole list after
        // each change without telling a window twice.
        if (!inserted && t.announced) return;
        t.pid = facts->pid;
        t.mapped = facts->viewable;
        // Present without being viewable means iconified or hidden: it counts as announced, and a
        // later map will be told as its return.
        t.iconic = !facts->viewable && present;
        t.x = facts->x;
        t.y = facts->y;
        t.width = facts->width;
        t.height = facts->height;
        t.above = below;
        if (present) {
            t.announced = true;
            created = announce;
        }
        if (created && t.pid) {
            state_->postAX(*t.pid, makeX11Element(X11ElementKind::window, *t.pid, window),
                           "AXWindowCreated");
        }
        if (created) state_->postSkyLight(1325);
    }
    // Outside the lock above, because announceApp takes the mutex itself and scans in between.
    if (present && facts->pid) {
        if (announce)
            announceApp(*facts->pid, window);
        else {
            std::lock_guard lock(state_->mutex);
            // At start-up the process is entered with its number alone, without a scan or a launch
            // note. The check comes before pidfdOpen, so a process with several windows gets a
            // single descriptor.
            if (!state_->apps.count(*facts->pid)) {
                State::App app;
                app.info.pid = *facts->pid;
                app.pidfd = pidfdOpen(*facts->pid);
                state_->apps.emplace(*facts->pid, app);
            }
        }
    }
}

// Checks for the process twice, because the scan in between runs without the lock and another
// entry may have been made by then. The second check also comes before the descriptor is opened,
// so none is left without an owner.
void X11Desktop::announceApp(Pid pid, xcb_window_t) {
    std::optional<RunningApplication> info;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->apps.count(pid)) return;
    }
    for (auto& app : scanApplications(pid)) info = app;
    std::lock_guard lock(state_->mutex);
    if (state_->apps.count(pid)) return;
    State::App app;
    // A scan that finds nothing, as when the window has gone already, still leads to a launch
    // note, with the process number and defaults for the rest.
    app.info = info.value_or(RunningApplication{});
    app.info.pid = pid;
    app.pidfd = pidfdOpen(pid);
    state_->apps.emplace(pid, app);
    state_->postNote(SystemEvent::didLaunchApplication, app.info);
    // processLoop is asleep on the descriptors it gathered earlier. The write makes it gather them
    // again, this time with the new process.
    if (processWake_ >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] auto n = ::write(processWake_, &one, sizeof one);
    }
}

// Both values come from one read of the mirror, so they belong together. The check window is kept
// because its destruction is how handleEvent notices that the manager has gone.
void X11Desktop::refreshWindowManager() {
    const auto [present, check] = mirror_.read([](const X11Mirror::Desktop& d) {
        return std::pair{d.windowManager, d.windowManagerCheck};
    });
    windowManager_ = present;
    std::lock_guard lock(state_->mutex);
    state_->windowManagerCheck = check;
}

// With a window manager, new windows are learned from its client list rather than from
// CreateNotify. Windows missing from the list are not handled here; their unmap or destroy notice
// does that.
void X11Desktop::refreshClientList() {
    if (!hasWindowManager()) return;
    for (auto w : stackingOrder()) track(w, true);
}

// Called for several kinds of event that may all stem from one change, so an unchanged focus
// returns early. Example: from one window of process 100 to another, the two window notifications
// go out; on to a window of process 200, didActivateApplication follows as well.
void X11Desktop::refreshFocus() {
    const xcb_window_t focused = focusedTopLevel();
    std::optional<RunningApplication> activated;
    std::lock_guard lock(state_->mutex);
    if (focused == state_->focused) return;
    state_->focused = focused;
    auto it = state_->windows.find(focused);
    // The new focus is recorded even when the window is untracked or has no process, but then
    // there is nobody to name in a notification.
    if (it == state_->windows.end() || !it->second.pid) return;
    const Pid pid = *it->second.pid;
    state_->mainWindows[pid] = focused;
    const auto element = makeX11Element(X11ElementKind::window, pid, focused);
    state_->postAX(pid, element, "AXFocusedWindowChanged");
    state_->postAX(pid, element, "AXMainWindowChanged");
    if (pid != state_->activePid) {
        state_->activePid = pid;
        RunningApplication info;
        if (auto app = state_->apps.find(pid); app != state_->apps.end()) info = app->second.info;
        info.pid = pid;
        info.isActive = true;
        state_->postNote(SystemEvent::didActivateApplication, info);
    }
}

// Compares the monitors with the recorded ones and derives flags for each difference. Example:
// monitor 1 grows from 1920 to 2560 wide and pushes monitor 2 from x 1920 to 2560; 1 gets setMode,
// 2 gets moved, and both get desktopShapeChanged.
void X11Desktop::refreshMonitors() {
    auto now = knownMonitors();
    std::lock_guard lock(state_->mutex);
    const auto before = state_->monitors;
    // One change can bring several RandR notices and a ConfigureNotify of the root; those after
    // the first find nothing new and end here.
    if (now == before) return;
    auto find = [](const std::vector<X11Monitor>& list, DisplayID id) -> const X11Monitor* {
        for (const auto& m : list)
            if (m.id == id) return &m;
        return nullptr;
    };
    // The primary monitor, or the first in the list when none is marked, or 0 for an empty list.
    auto mainOf = [](const std::vector<X11Monitor>& list) -> DisplayID {
        for (const auto& m : list)
            if (m.primary) return m.id;
        return list.empty() ? 0 : list.front().id;
    };
    std::vector<std::pair<DisplayID, std::uint32_t>> changes;
    for (const auto& m : before)
        if (!find(now, m.id))
            changes.emplace_back(m.id, DisplayChange::removed | DisplayChange::disabled);
    for (const auto& m : now) {
        const auto* old = find(before, m.id);
        std::uint32_t flags = 0;
        if (!old)
            flags = DisplayChange::added | DisplayChange::enabled;
        else {
            if (old->x != m.x || old->y != m.y) flags |= DisplayChange::moved;
            if (old->width != m.width || old->height != m.height) flags |= DisplayChange::setMode;
        }
        // Set on the monitor that became the main one; the one that lost the role gets no flag for
        // it.
        if (m.id == mainOf(now) && mainOf(now) != mainOf(before)) flags |= DisplayChange::setMain;
        if (flags) changes.emplace_back(m.id, flags | DisplayChange::desktopShapeChanged);
    }
    state_->monitors = std::move(now);
    // Handlers hear beginConfiguration for every changed display before the first actual change,
    // hence two passes. The new list is stored before either, so a handler that asks finds the new
    // arrangement recorded.
    for (const auto& [id, flags] : changes)
        state_->postReconfiguration(id, DisplayChange::beginConfiguration);
    for (const auto& [id, flags] : changes) state_->postReconfiguration(id, flags);
    // Posted even if `changes` is empty, since the lists can differ in something that sets no
    // flag, such as which monitor is primary when the main one is removed from that role.
    state_->postNote(SystemEvent::screenParametersDidChange, std::nullopt);
}

// Sinks run on the event thread, after the mirror has taken the event in. One that returns true
// keeps the event from the sinks after it and from handleEvent, so the notifications derived there
// are not posted.
Subscription X11Desktop::addEventSink(EventSink sink) {
    std::lock_guard lock(state_->mutex);
    const auto id = state_->nextID++;
    state_->sinks.emplace(id, std::move(sink));
    return Subscription([weak = std::weak_ptr<State>(state_), id] {
        if (auto state = weak.lock()) {
            std::lock_guard lock(state->mutex);
            state->sinks.erase(id);
        }
    });
}

Subscription X11Desktop::onConnectionLost(std::function<void()> handler) {
    std::lock_guard lock(state_->mutex);
    const auto id = state_->nextID++;
    state_->connectionLostHandlers.emplace(id, std::move(handler));
    // eventLoop sets the flag and posts to the registered handlers under this same mutex. A
    // handler is therefore either in the map by then, or sees the flag here, and is posted to
    // once.
    if (state_->connectionLost) state_->postConnectionLost(id);
    return Subscription([weak = std::weak_ptr<State>(state_), id] {
        if (auto state = weak.lock()) {
            std::lock_guard lock(state->mutex);
            state->connectionLostHandlers.erase(id);
        }
    });
}

void X11Desktop::setOwnWindow(xcb_window_t window, std::optional<std::int32_t> level) {
    std::lock_guard lock(state_->mutex);
    // A level of 0 is still a level; an empty optional is what removes the window.
    if (level)
        state_->ownWindows[window] = *level;
    else
        state_->ownWindows.erase(window);
    mirror_.touch();
}

void X11Desktop::eventLoop() {
    pthread_setname_np(pthread_self(), "x11-events");
    std::vector<std::pair<std::uint64_t, EventSink>> sinks;
    while (!stopping_) {
        xcb_generic_event_t* event = xcb_wait_for_event(x_->raw());
        if (!event) break;  // the connection is gone
        if (!stopping_) {
            // The mirror first: sinks and notifications read it.
            mirrorEvent(event);
            noteSpaces(event);
            {
                // The sinks are copied so that they can run without the lock, and may then add or
                // end subscriptions themselves.
                std::lock_guard lock(state_->mutex);
                sinks.assign(state_->sinks.begin(), state_->sinks.end());
            }
            bool taken = false;
            for (const auto& [id, sink] : sinks) {
                // A sink whose subscription ended since the copy hears nothing more.
                {
                    std::lock_guard lock(state_->mutex);
                    if (!state_->sinks.count(id)) continue;
                }
                if (sink(*event)) {
                    taken = true;
                    break;
                }
            }
            if (!taken) handleEvent(event);
        }
        // Reported after the sinks and handleEvent are through, and before the event is freed, as
        // the sequence number is read from it.
        mirror_.handled(event->full_sequence);
        // Events from xcb are allocated with malloc and belong to the caller.
        std::free(event);
    }
    mirror_.stop();
    // An end asked for by the destructor is not a lost connection, so no handler is told.
    if (stopping_) return;
    // Nothing of the desktop can be seen or moved any more: whoever runs on it is told.
    std::lock_guard lock(state_->mutex);
    state_->connectionLost = true;
    for (const auto& [id, handler] : state_->connectionLostHandlers) state_->postConnectionLost(id);
}

void X11Desktop::handleEvent(const xcb_generic_event_t* event) {
    // The top bit marks an event sent by another client rather than by the server; it is masked
    // off to get the type, and looked at again for ConfigureNotify.
    const std::uint8_t type = event->response_type & 0x7F;
    auto& ewmh = x_->ewmh();
    // The server assigns RandR's event numbers at run time, so they cannot be case labels below.
    if (x_->hasRandR() && (type == x_->randrEventBase() + XCB_RANDR_SCREEN_CHANGE_NOTIFY ||
                           type == x_->randrEventBase() + XCB_RANDR_NOTIFY)) {
        refreshMonitors();
        return;
    }
    switch (type) {
        case XCB_CREATE_NOTIFY: {
            const auto* e = reinterpret_cast<const xcb_create_notify_event_t*>(event);
            // Without a window manager, a client's top-level window is a direct child of the root.
            // With one, the client list tells of it instead.
            if (!hasWindowManager() && e->parent == x_->root() && !e->override_redirect)
                track(e->window, true);
            return;
        }
        case XCB_MAP_NOTIFY: {
            const auto* e = reinterpret_cast<const xcb_map_notify_event_t*>(event);
            bool known = false, announced = false, iconic = false;
            {
                std::lock_guard lock(state_->mutex);
                auto it = state_->windows.find(e->window);
                if (it != state_->windows.end()) {
                    known = true;
                    announced = it->second.announced;
                    iconic = it->second.iconic;
                    // Already recorded as mapped, as when the same map is reported both through
                    // the root and through the window itself.
                    if (it->second.mapped) return;
                }
            }
            if (!known || !announced) {
                // An unknown window is taken up here only as a child of the root without a
                // manager. One that is known but unannounced was stored by track before it was
                // mapped, or withdrawn since, and goes through track again.
                if (!known && (hasWindowManager() || e->event != x_->root())) return;
                if (!e->override_redirect) track(e->window, true);
                return;
            }
            if (iconic && !hasWindowManager()) {
                // The notice may be older than what was read of the window when it was
                // tracked (a busy event thread): a window minimised again since is no
                // longer mapped, and making it normal would withdraw it.
                auto now = X11WindowFacts::read(*x_, {e->window}, X11WindowFacts::Depth::list);
                if (now.empty() || !now.front().viewable) return;
                // Standing in for a window manager: mapping an iconic window makes it normal.
                const std::uint32_t normal[2] = {1, XCB_NONE};
                xcb_change_property(x_->raw(), XCB_PROP_MODE_REPLACE, e->window,
                                    x_->atoms().wmState, x_->atoms().wmState, 32, 2, normal);
                x_->flush();
            }
            // The lock was free while the window was read and its property written, so the entry
            // is fetched afresh.
            std::lock_guard lock(state_->mutex);
            auto& t = state_->windows[e->window];
            t.mapped = true;
            t.iconifyAsked = false;
            if (t.iconic) {
                t.iconic = false;
                if (t.pid)
                    state_->postAX(*t.pid,
                                   makeX11Element(X11ElementKind::window, *t.pid, e->window),
                                   "AXWindowDeminiaturized");
            }
            return;
        }
        case XCB_UNMAP_NOTIFY: {
            const auto* e = reinterpret_cast<const xcb_unmap_notify_event_t*>(event);
            // Parked through the manager: still there as far as anyone above can tell.
            if (mirror_.read(
                    [&](const X11Mirror::Desktop& d) { return d.parked.count(e->window); }))
                return;
            {
                std::lock_guard lock(state_->mutex);
                auto it = state_->windows.find(e->window);
                if (it == state_->windows.end()) return;
                it->second.iconifyAsked = false;
                // A second notice of the same unmap stops here, so it is not told twice.
                if (!it->second.mapped) return;
                it->second.mapped = false;
            }
            // Read without the lock, hence the second lookup below. A window already destroyed
            // yields no facts and counts as not iconic.
            auto facts = windowFacts(e->window);
            const bool iconic =
                facts && (facts->isIconic() || facts->hasNetState(ewmh._NET_WM_STATE_HIDDEN));
            std::lock_guard lock(state_->mutex);
            auto it = state_->windows.find(e->window);
            if (it == state_->windows.end()) return;
            auto& t = it->second;
            const auto element =
                makeX11Element(X11ElementKind::window, t.pid.value_or(0), e->window);
            if (iconic) {
                t.iconic = true;
                if (t.pid) state_->postAX(*t.pid, element, "AXWindowMiniaturized");
            } else if (t.announced) {
                t.announced = false;
                t.iconic = false;
                if (t.pid) state_->postAX(*t.pid, element, "AXUIElementDestroyed");
                state_->postSkyLight(1326);
            }
            return;
        }
        case XCB_DESTROY_NOTIFY: {
            const auto* e = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
            bool wmGone = false;
            {
                std::lock_guard lock(state_->mutex);
                wmGone = e->window == state_->windowManagerCheck;
                auto it = state_->windows.find(e->window);
                if (it != state_->windows.end()) {
                    // A copy, because the entry is erased before its values are used.
                    const auto t = it->second;
                    state_->windows.erase(it);
                    state_->framesBeforeFullScreen.erase(e->window);
                    state_->parkedTransients.erase(e->window);
                    if (t.announced) {
                        if (t.pid)
                            state_->postAX(
                                *t.pid, makeX11Element(X11ElementKind::window, *t.pid, e->window),
                                "AXUIElementDestroyed");
                        state_->postSkyLight(1326);
                    }
                    if (t.pid) {
                        // A process that cannot be watched for its exit ends with its last window.
                        auto app = state_->apps.find(*t.pid);
                        // The destroyed window has left the map already, so this asks whether any
                        // other window of the process remains, mapped or not.
                        const bool lastWindow =
                            std::none_of(state_->windows.begin(), state_->windows.end(),
                                         [&](const auto& w) { return w.second.pid == t.pid; });
                        if (app != state_->apps.end() && app->second.pidfd < 0 && lastWindow) {
                            auto info = app->second.info;
                            info.isTerminated = true;
                            state_->apps.erase(app);
                            forgetProcess(info.pid);
                            state_->postNote(SystemEvent::didTerminateApplication, info);
                        }
                    }
                }
            }
            // After the block, because refreshWindowManager takes the mutex itself.
            if (wmGone) refreshWindowManager();
            return;
        }
        case XCB_CONFIGURE_NOTIFY: {
            const auto* e = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
            if (e->window == x_->root()) {
                refreshMonitors();
                return;
            }
            // Notices reported through some other parent, such as a manager's frame, are passed
            // over.
            if (e->event != e->window && e->event != x_->root()) return;
            std::lock_guard lock(state_->mutex);
            auto it = state_->windows.find(e->window);
            if (it == state_->windows.end()) return;
            auto& t = it->second;
            // Synthetic notices (from a window manager) carry root coordinates of the client;
            // the server's own ones the outer corner within the parent.
            const std::int32_t x = e->x + (e->response_type & 0x80 ? 0 : e->border_width);
            const std::int32_t y = e->y + (e->response_type & 0x80 ? 0 : e->border_width);
            const bool moved = x != t.x || y != t.y;
            const bool resized = e->width != t.width || e->height != t.height;
            // Only the server's notices are compared and stored. Example: with 7 recorded, a
            // notice naming 7 is no restacking, one naming 9 is. While nothing is recorded, the
            // first notice merely fills it in.
            const bool restacked =
                !(e->response_type & 0x80) && t.above && e->above_sibling != *t.above;
            t.x = x;
            t.y = y;
            t.width = e->width;
            t.height = e->height;
            if (!(e->response_type & 0x80)) t.above = e->above_sibling;
            // The geometry above is recorded even for an unannounced window, so that later
            // comparisons start from its true place.
            if (!t.announced) return;
            const auto element =
                makeX11Element(X11ElementKind::window, t.pid.value_or(0), e->window);
            if (t.pid && moved) state_->postAX(*t.pid, element, "AXWindowMoved");
            if (t.pid && resized) state_->postAX(*t.pid, element, "AXWindowResized");
            if ((moved || resized) && state_->watched.count(e->window)) state_->postSkyLight(808);
            if (restacked && !state_->watched.empty()) state_->postSkyLight(815);
            return;
        }
        case XCB_PROPERTY_NOTIFY: {
            const auto* e = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            if (e->window == x_->root()) {
                if (e->atom == ewmh._NET_SUPPORTING_WM_CHECK)
                    refreshWindowManager();
                else if (e->atom == ewmh._NET_ACTIVE_WINDOW)
                    refreshFocus();
                else if (e->atom == ewmh._NET_CLIENT_LIST ||
                         e->atom == ewmh._NET_CLIENT_LIST_STACKING)
                    refreshClientList();
                else if (e->atom == ewmh._NET_WORKAREA) {
                    // The work area can change while the monitors stay as they are, for instance
                    // when a panel appears, so the note is posted from here too.
                    std::lock_guard lock(state_->mutex);
                    state_->postNote(SystemEvent::screenParametersDidChange, std::nullopt);
                }
                return;
            }
            // Clients may set either property or both; each change posts its own "AXTitleChanged".
            if (e->atom == XCB_ATOM_WM_NAME || e->atom == ewmh._NET_WM_NAME) {
                std::lock_guard lock(state_->mutex);
                auto it = state_->windows.find(e->window);
                if (it != state_->windows.end() && it->second.announced && it->second.pid)
                    state_->postAX(
                        *it->second.pid,
                        makeX11Element(X11ElementKind::window, *it->second.pid, e->window),
                        "AXTitleChanged");
            } else if (e->atom == ewmh._NET_FRAME_EXTENTS) {
                // The frame around the client grew or shrank: a frame placed with the old
                // extents (a maximised window's, which has no borders) is off now.
                std::lock_guard lock(state_->mutex);
                auto it = state_->windows.find(e->window);
                if (it != state_->windows.end() && it->second.announced && it->second.pid) {
                    const auto element =
                        makeX11Element(X11ElementKind::window, *it->second.pid, e->window);
                    state_->postAX(*it->second.pid, element, "AXWindowMoved");
                    state_->postAX(*it->second.pid, element, "AXWindowResized");
                }
            }
            return;
        }
        case XCB_FOCUS_IN: {
            const auto* e = reinterpret_cast<const xcb_focus_in_event_t*>(event);
            // Such a notice goes to the window under the pointer, not to one that received the
            // focus itself.
            if (e->detail == XCB_NOTIFY_DETAIL_POINTER) return;
            refreshFocus();
            return;
        }
        case XCB_FOCUS_OUT:
            refreshFocus();
            return;
        case XCB_CLIENT_MESSAGE: {
            const auto* e = reinterpret_cast<const xcb_client_message_event_t*>(event);
            // Such requests are addressed to a window manager; they are carried out here only when
            // there is none.
            if (e->type == ewmh._NET_WM_STATE && e->format == 32 && !hasWindowManager()) {
                carryOutStateRequest(*e);
                return;
            }
            if (e->type == x_->atoms().wmChangeState && e->format == 32 && e->data.data32[0] == 3 &&
                !hasWindowManager()) {
                // ICCCM's request to iconify, which a window manager would carry out. Once:
                // the window still looks mapped until the unmap comes back, and a client
                // repeating the request meanwhile would have each repeat written again.
                {
                    std::lock_guard lock(state_->mutex);
                    auto it = state_->windows.find(e->window);
                    if (it != state_->windows.end() && it->second.iconifyAsked) return;
                }
                if (auto facts = windowFacts(e->window); facts && facts->viewable) {
                    setIconic(*facts, true);
                    std::lock_guard lock(state_->mutex);
                    // Set after the write and cleared by the map or unmap notice. This thread
                    // handles those notices too, so the unmap cannot have been handled before the
                    // flag is set.
                    if (auto it = state_->windows.find(e->window); it != state_->windows.end())
                        it->second.iconifyAsked = true;
                }
            }
            return;
        }
        default:
            return;
    }
}

// Waits for watched processes to exit and gathers its descriptors anew on each round. Slot 0 is
// the wake descriptor, so fds[i] belongs to pids[i - 1]. Example: processes 100 and 300 have
// descriptors, 200 has none; fds holds the wake and two more, pids holds 100 and 300, and fds[2]
// leads to pids[1], 300.
void X11Desktop::processLoop() {
    pthread_setname_np(pthread_self(), "x11-processes");
    while (!stopping_) {
        std::vector<pollfd> fds;
        std::vector<Pid> pids;
        fds.push_back({processWake_, POLLIN, 0});
        {
            std::lock_guard lock(state_->mutex);
            for (const auto& [pid, app] : state_->apps) {
                if (app.pidfd < 0) continue;
                fds.push_back({app.pidfd, POLLIN, 0});
                pids.push_back(pid);
            }
        }
        // Waits without the lock. The process descriptors stay open meanwhile: those of ended
        // processes are closed further down on this thread, the rest by the destructor after the
        // join.
        const int n = ::poll(fds.data(), fds.size(), -1);
        // An interrupted poll leaves revents at the zeros set above, so that round does nothing
        // and the next starts over.
        if (n < 0 && errno != EINTR) break;
        if (fds[0].revents & POLLIN) {
            std::uint64_t count;
            // Reading resets the counter; otherwise the next poll would return at once, again and
            // again.
            [[maybe_unused]] auto r = ::read(processWake_, &count, sizeof count);
        }
        if (stopping_) break;
        // The server closes the windows of a client that ended; the note comes once the
        // mirror has seen that, so that readers hear of no window of an ended process.
        if (std::any_of(fds.begin() + 1, fds.end(), [](const pollfd& p) { return p.revents; }))
            settle();
        std::lock_guard lock(state_->mutex);
        for (std::size_t i = 1; i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            // Looked up again, as the mutex was free during the poll and settle.
            auto app = state_->apps.find(pids[i - 1]);
            if (app == state_->apps.end()) continue;
            auto info = app->second.info;
            info.isTerminated = true;
            info.isActive = false;
            ::close(app->second.pidfd);
            state_->apps.erase(app);
            forgetProcess(info.pid);
            state_->mainWindows.erase(info.pid);
            // With no active process recorded, a new process that is given the same number is
            // still told as activated.
            if (state_->activePid == info.pid) state_->activePid = 0;
            state_->postNote(SystemEvent::didTerminateApplication, info);
        }
    }
}

}  // namespace orvane::platform
