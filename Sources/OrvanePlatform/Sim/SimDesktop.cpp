/*
 * Keeps a whole desktop in memory: displays with spaces, applications with windows and menus, and
 * the observers that listen to them. Public methods take the model's mutex, edit the shared Model
 * and let its post functions queue notices on the runtime's main queue. Queued blocks run later
 * and call handlers with the mutex released, so a handler can call back into the desktop and sees
 * the state as it is by then. Model's own functions take no lock themselves and count on the
 * caller holding it. The z-order list and the window map must name the same windows, because
 * lookups from one into the other throw on a missing number.
 */
#include "Sim/SimDesktop.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Sim/SimDesktopModel.h"

namespace orvane::platform {

// ---- Element tokens

AXElement makeElement(ElementKind kind, Pid pid, std::uint64_t payload) {
    // The kind sits in the top 8 bits and the payload in the low 56. The mask stops an oversized
    // payload from spilling into the kind. The pid travels beside the token and is not part of it.
    return AXElement{(static_cast<std::uint64_t>(kind) << 56) | (payload & ((1ULL << 56) - 1)),
                     pid};
}

// Reverses makeElement. How the payload is split depends on the kind, and fields a kind does not
// use keep their defaults. Nothing is checked against the model here; isValid does that.
ElementRef decodeElement(const AXElement& element) {
    ElementRef ref;
    ref.kind = static_cast<ElementKind>(element.token >> 56);
    ref.pid = element.pid;
    const std::uint64_t payload = element.token & ((1ULL << 56) - 1);
    switch (ref.kind) {
        case ElementKind::window:
        case ElementKind::closeButton:
        case ElementKind::tabGroup:
        case ElementKind::scrollArea:
        case ElementKind::webArea:
            ref.window = static_cast<WindowNumber>(payload);
            break;
        case ElementKind::tab:
        case ElementKind::titleBarButton:
            // The low 16 bits hold the index and the rest the window number: payload 0x50003 gives
            // window 5, index 3.
            ref.window = static_cast<WindowNumber>(payload >> 16);
            ref.index = static_cast<std::uint32_t>(payload & 0xFFFF);
            break;
        case ElementKind::menuBarItem:
        case ElementKind::menu:
            ref.index = static_cast<std::uint32_t>(payload & 0xFFF);
            break;
        case ElementKind::menuItem:
            // Menu and item take 12 bits each, so both stay below 4096: payload 0x2007 gives menu
            // 2, item 7.
            ref.index = static_cast<std::uint32_t>((payload >> 12) & 0xFFF);
            ref.item = static_cast<std::uint32_t>(payload & 0xFFF);
            break;
        default:
            break;
    }
    return ref;
}

// Builds one log line from the kind, the target, the name, the value and the result, in that
// order. The target is the window number when there is one, otherwise "app" and the pid.
std::string AXCall::describe() const {
    // Indexed by the numeric value of AXCall::Kind, so the order here must match the enumerators.
    static constexpr const char* kinds[] = {"copy",    "set",          "settable",
                                            "perform", "windowNumber", "observe"};
    std::string line = kinds[static_cast<int>(kind)];
    line += ' ';
    line += window ? std::to_string(*window) : "app " + std::to_string(element.pid);
    if (!name.empty()) {
        line += ' ';
        line += name;
    }
    // Large enough for two %g numbers, each at most 13 characters long, with their punctuation.
    char buffer[96];
    // The branch is picked at compile time for the type the variant holds. A type without a branch
    // adds nothing, so the line goes straight on to the arrow.
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>) {
                line += v ? " true" : " false";
            } else if constexpr (std::is_same_v<T, double>) {
                std::snprintf(buffer, sizeof buffer, " %g", v);
                line += buffer;
            } else if constexpr (std::is_same_v<T, std::string>) {
                line += " \"" + v + "\"";
            } else if constexpr (std::is_same_v<T, Point>) {
                std::snprintf(buffer, sizeof buffer, " (%g, %g)", v.x, v.y);
                line += buffer;
            } else if constexpr (std::is_same_v<T, Size>) {
                std::snprintf(buffer, sizeof buffer, " %gx%g", v.width, v.height);
                line += buffer;
            } else if constexpr (std::is_same_v<T, AXElement>) {
                line += " element";
            } else if constexpr (std::is_same_v<T, std::vector<AXElement>>) {
                line += " [" + std::to_string(v.size()) + " elements]";
            }
        },
        value);
    line += " -> ";
    line += label(result);
    return line;
}

// ---- Model queries

const SimDesktop::Model::Display* SimDesktop::Model::display(DisplayID id) const {
    // The pointer leads into the displays container, so it must not be kept across adding or
    // removing a display.
    for (const auto& d : displays)
        if (d.id == id) return &d;
    return nullptr;
}

SimDesktop::Model::Display* SimDesktop::Model::display(DisplayID id) {
    for (auto& d : displays)
        if (d.id == id) return &d;
    return nullptr;
}

// Picks the display that shares the largest area with the frame. A frame from x 900 to 1200 across
// displays that meet at x 1000 covers 100 units of the first and 200 of the second, so at equal
// heights the second wins. Without any overlap the main display is returned, which is 0 when there
// are no displays. On a tie the display added earlier stays, since only a larger area replaces it.
DisplayID SimDesktop::Model::displayForFrame(const Rect& frame) const {
    DisplayID best = main;
    double bestArea = 0;
    for (const auto& d : displays) {
        const double w =
            std::min(frame.maxX(), d.spec.bounds.maxX()) - std::max(frame.x, d.spec.bounds.x);
        const double h =
            std::min(frame.maxY(), d.spec.bounds.maxY()) - std::max(frame.y, d.spec.bounds.y);
        // Both sides must be positive on their own: a frame that misses in both directions gives
        // two negative numbers, whose product would pass for an area.
        if (w > 0 && h > 0 && w * h > bestArea) {
            bestArea = w * h;
            best = d.id;
        }
    }
    return best;
}

// Returns 0 for an unknown space, an id that display() then fails to find.
DisplayID SimDesktop::Model::displayOfSpace(SpaceID space) const {
    auto it = spaces.find(space);
    return it == spaces.end() ? 0 : it->second.display;
}

// A tab is in the background when its group has another tab selected. Windows outside a group
// never are.
bool SimDesktop::Model::isBackgroundTab(const Window& window) const {
    if (!window.tabGroup) return false;
    auto it = tabGroups.find(*window.tabGroup);
    return it != tabGroups.end() && it->second.selected != window.number;
}

// Visibility is worked out on each call from the application, the window, its tab group and its
// space, so no stored flag has to be kept up to date. An application that is not in the model
// counts as not hidden.
bool SimDesktop::Model::isOnScreen(const Window& window) const {
    auto app = apps.find(window.spec.pid);
    if (app != apps.end() && app->second.hidden) return false;
    if (window.minimized || window.orderedOut || isBackgroundTab(window)) return false;
    // Even a window shown on all spaces needs its own space to belong to an existing display. With
    // all displays gone, nothing is on screen.
    const auto* d = display(displayOfSpace(window.space));
    if (!d) return false;
    return window.spec.allSpaces || d->current == window.space;
}

// Lists an application's windows from front to back. Minimized windows, ordered-out windows and
// windows on other spaces are included; background tabs and desktop elements are not.
std::vector<WindowNumber> SimDesktop::Model::listedWindows(Pid pid) const {
    std::vector<WindowNumber> listed;
    for (auto number : zOrder) {
        const auto& w = windows.at(number);
        if (w.spec.pid != pid || w.spec.desktopElement) continue;
        if (isBackgroundTab(w)) continue;
        // A child window is left out only while its parent exists. Once the parent closes, the
        // child is listed on its own.
        if (w.spec.parent && windows.count(*w.spec.parent)) continue;
        listed.push_back(number);
    }
    return listed;
}

// Prefers the application's recorded main window, provided it is still listed and not minimized.
// Otherwise the frontmost window that is not minimized is used. A main window that has become a
// background tab is no longer listed, so it falls through to the second rule.
std::optional<WindowNumber> SimDesktop::Model::focusedWindow(Pid pid) const {
    auto app = apps.find(pid);
    if (app == apps.end()) return std::nullopt;
    const auto listed = listedWindows(pid);
    if (app->second.main &&
        std::find(listed.begin(), listed.end(), *app->second.main) != listed.end() &&
        !windows.at(*app->second.main).minimized)
        return app->second.main;
    for (auto number : listed)
        if (!windows.at(number).minimized) return number;
    return std::nullopt;
}

bool SimDesktop::Model::isWatched(WindowNumber window) const {
    return std::find(watched.begin(), watched.end(), window) != watched.end();
}

// Tokens outlive what they point to, so each use is checked against the present model: the
// application must exist, and so must the part that the kind names.
bool SimDesktop::Model::isValid(const ElementRef& ref) const {
    auto app = apps.find(ref.pid);
    if (app == apps.end()) return false;
    // The window must also belong to the pid in the element, so another application's window
    // number is rejected.
    auto windowOfApp = [&](WindowNumber number) {
        auto it = windows.find(number);
        return it != windows.end() && it->second.spec.pid == ref.pid;
    };
    switch (ref.kind) {
        case ElementKind::application:
            return true;
        case ElementKind::window:
            return windowOfApp(ref.window);
        case ElementKind::closeButton:
            return windowOfApp(ref.window) && windows.at(ref.window).spec.closeButton;
        case ElementKind::titleBarButton:
            return windowOfApp(ref.window) && ref.index < windows.at(ref.window).buttons.size();
        case ElementKind::tabGroup:
        case ElementKind::tab:
            return windowOfApp(ref.window) && windows.at(ref.window).tabGroup.has_value();
        case ElementKind::scrollArea:
        case ElementKind::webArea:
            return windowOfApp(ref.window) && windows.at(ref.window).spec.webArea;
        case ElementKind::menuBar:
            return !app->second.spec.menus.empty();
        case ElementKind::menuBarItem:
        case ElementKind::menu:
            return ref.index < app->second.spec.menus.size();
        case ElementKind::menuItem:
            return ref.index < app->second.spec.menus.size() &&
                   ref.item < app->second.spec.menus[ref.index].items.size();
        case ElementKind::none:
            return false;
    }
    return false;
}

// Copies the state as it is now. A note that carries this value still describes the application at
// the time of posting, even if it has changed or gone before the handler runs.
RunningApplication SimDesktop::Model::running(const App& app) const {
    RunningApplication r;
    r.pid = app.pid;
    r.bundleIdentifier = app.spec.bundleID;
    r.localizedName = app.spec.name;
    r.bundlePath = app.spec.bundlePath;
    r.executablePath = app.spec.executablePath;
    r.activationPolicy = app.spec.policy;
    r.isHidden = app.hidden;
    r.isActive = active == app.pid;
    return r;
}

// Falls back on a UUID derived from the id when the display was given none: id 1 yields
// 00000001-0000-4000-8000-000000000001. The same id gives the same text each time.
std::string SimDesktop::Model::uuidOf(const Display& d) const {
    if (!d.spec.uuid.empty()) return d.spec.uuid;
    char text[40];
    std::snprintf(text, sizeof text, "%08X-0000-4000-8000-%012X", d.id, d.id);
    return text;
}

// ---- Notices

void SimDesktop::Model::postAX(Pid pid, const AXElement& element, std::string notification) {
    // The registry's pointers are not locked here: the last owner of an observer may let it
    // go at any time, and its destructor takes the model's lock.
    for (const auto& [id, entry] : observers) {
        // An expired entry is an observer whose destructor has not yet removed it from the
        // registry.
        if (entry.first != pid || entry.second.expired()) continue;
        // Only a weak pointer goes into the block, so a waiting notice does not keep its observer
        // alive. Registrations are checked in deliver, at the time of delivery and not of posting.
        runtime->mainQueue().async([weak = entry.second, element, notification] {
            if (auto o = weak.lock()) o->deliver(element, notification);
        });
    }
}

// Queues one block for each handler registered for the event. The block captures this, so the
// model must still exist when the main queue runs it.
void SimDesktop::Model::postNote(SystemEvent event, std::optional<RunningApplication> application) {
    for (const auto& [id, entry] : eventHandlers) {
        if (entry.first != event) continue;
        runtime->mainQueue().async([this, id = id, event, application] {
            NoteHandler handler;
            {
                std::lock_guard lock(mutex);
                // Looked up again by id, so a handler removed after the note was posted is not
                // called.
                auto it = eventHandlers.find(id);
                if (it == eventHandlers.end()) return;
                handler = it->second.second;
            }
            // Called after the inner scope has released the lock, on a copy of the handler, so the
            // handler may remove itself or call the desktop.
            handler(WorkspaceNote{event, "", application, std::nullopt});
        });
    }
}

void SimDesktop::Model::postSkyLight(std::uint32_t type) {
    for (const auto& [registered, proc] : notifyProcs) {
        if (registered != type) continue;
        // The procedure is copied into the block and not looked up again, so a notice already
        // queued still reaches it after the list changes.
        runtime->mainQueue().async([proc = proc, type] { proc(type); });
    }
}

// Works like postNote: the callback is found by id when the block runs, copied under the lock and
// called without it.
void SimDesktop::Model::postReconfiguration(DisplayID id, std::uint32_t flags) {
    for (const auto& [handlerID, handler] : reconfigurationHandlers) {
        runtime->mainQueue().async([this, handlerID = handlerID, id, flags] {
            ReconfigurationCallback callback;
            {
                std::lock_guard lock(mutex);
                auto it = reconfigurationHandlers.find(handlerID);
                if (it == reconfigurationHandlers.end()) return;
                callback = it->second;
            }
            callback(id, flags);
        });
    }
}

// Queues a begin call, then a call with the real flags, then the workspace event. The callers
// change the model before they post, so a callback that reads the layout during the begin call
// already finds the new one.
void SimDesktop::Model::postDisplayChange(DisplayID id, std::uint32_t flags) {
    postReconfiguration(id, DisplayChange::beginConfiguration);
    postReconfiguration(id, flags);
    postNote(SystemEvent::screenParametersDidChange, std::nullopt);
}

// ---- Changes

void SimDesktop::Model::setFrame(Window& window, const Rect& frame, bool moved, bool resized) {
    // The caller states what changed, because the old frame is lost here and nothing compares the
    // two.
    window.frame = frame;
    // The tabs of a group share one frame.
    if (window.tabGroup) {
        for (auto tab : tabGroups[*window.tabGroup].tabs) windows[tab].frame = frame;
    }
    // Only the window that was passed in is announced, though its sibling tabs took the same
    // frame.
    const auto element = makeElement(ElementKind::window, window.spec.pid, window.number);
    if (moved) postAX(window.spec.pid, element, "AXWindowMoved");
    if (resized) postAX(window.spec.pid, element, "AXWindowResized");
    // A window that both moved and resized still causes a single notice of this type.
    if ((moved || resized) && isWatched(window.number)) postSkyLight(808);
}

// Puts the window where its application's frontmost window stands, so it does not pass windows of
// other applications that are further forward. With order 1, 7, 2, where 1 and 2 share an
// application, raising 2 gives 2, 1, 7. The window must exist, since the lookup by number throws
// otherwise.
void SimDesktop::Model::raiseWithinApp(WindowNumber number) {
    const Pid pid = windows.at(number).spec.pid;
    auto it = std::find(zOrder.begin(), zOrder.end(), number);
    auto firstOfApp = std::find_if(zOrder.begin(), zOrder.end(),
                                   [&](WindowNumber n) { return windows.at(n).spec.pid == pid; });
    if (it == zOrder.end() || firstOfApp == it) return;
    zOrder.erase(it);
    // The application's first window lies before the erased one, so its iterator remains valid and
    // still yields the right number.
    zOrder.insert(std::find(zOrder.begin(), zOrder.end(), *firstOfApp), number);
    if (isWatched(number)) postSkyLight(815);
}

// Moves the window ahead of all others, whatever their application or layer. An unknown window, or
// one already in front, changes nothing and posts nothing.
void SimDesktop::Model::bringToFront(WindowNumber number) {
    auto it = std::find(zOrder.begin(), zOrder.end(), number);
    if (it == zOrder.end() || it == zOrder.begin()) return;
    zOrder.erase(it);
    zOrder.insert(zOrder.begin(), number);
    if (isWatched(number)) postSkyLight(815);
}

// Removes a window together with everything that refers to it: its full-screen space, its place in
// a tab group, its z-order entry and its role as main window. Unknown numbers are ignored.
void SimDesktop::Model::close(WindowNumber number) {
    auto it = windows.find(number);
    if (it == windows.end()) return;
    const Pid pid = it->second.spec.pid;
    // Comes first because leaving full screen needs the window's record. Without it, the space
    // made for the window would stay behind, empty and perhaps still showing.
    if (it->second.fullScreen) setFullScreen(it->second, false);
    if (auto group = it->second.tabGroup) {
        auto& g = tabGroups[*group];
        auto pos = std::find(g.tabs.begin(), g.tabs.end(), number);
        const auto index = static_cast<std::size_t>(pos - g.tabs.begin());
        g.tabs.erase(pos);
        if (g.tabs.empty()) {
            tabGroups.erase(*group);
        } else if (g.selected == number) {
            // The tab that moved into the closed one's place is selected, or the last one if there
            // is none. Of tabs 4, 5, 6, closing the selected 5 selects 6, while closing the
            // selected 6 gives min(2, 1) = 1 and selects 5.
            g.selected = g.tabs[std::min(index, g.tabs.size() - 1)];
        }
    }
    // The number must leave both the z-order and the map, since walks over the z-order look each
    // window up with at().
    zOrder.erase(std::remove(zOrder.begin(), zOrder.end(), number), zOrder.end());
    windows.erase(it);
    auto app = apps.find(pid);
    if (app != apps.end() && app->second.main == number) app->second.main.reset();
    // The element no longer passes isValid, but its token still matches what observers registered
    // for, and deliver compares only tokens. The pid was saved earlier because the record is gone
    // by now.
    postAX(pid, makeElement(ElementKind::window, pid, number), "AXUIElementDestroyed");
    postSkyLight(1326);
}

void SimDesktop::Model::setMinimized(Window& window, bool minimized) {
    // Setting the state it already has posts nothing, so observers hear of real changes only.
    if (window.minimized == minimized) return;
    window.minimized = minimized;
    postAX(window.spec.pid, makeElement(ElementKind::window, window.spec.pid, window.number),
           minimized ? "AXWindowMiniaturized" : "AXWindowDeminiaturized");
}

// Entering gives the window a space of its own on its display and switches to it. Leaving removes
// that space and puts back the earlier frame. A window whose space belongs to no display is left
// as it is.
void SimDesktop::Model::setFullScreen(Window& window, bool fullScreen) {
    if (window.fullScreen == fullScreen) return;
    auto* d = display(displayOfSpace(window.space));
    if (!d) return;
    if (fullScreen) {
        const SpaceID space = nextSpace++;
        // The last field remembers the space the display was showing, which is where the window
        // goes on leaving.
        spaces[space] = Space{space, d->id, 4, d->current};
        d->spaces.push_back(space);
        // Must be saved before setFrame overwrites it with the display's bounds.
        window.frameBeforeFullScreen = window.frame;
        window.space = space;
        d->current = space;
        window.fullScreen = true;
        setFrame(window, d->spec.bounds, true, true);
    } else {
        const SpaceID left = window.space;
        SpaceID back = spaces[left].returnTo;
        // The space to return to may be gone. If window B goes full screen while window A's
        // full-screen space is showing, B's return space is A's; once A leaves full screen, that
        // space is erased and B falls back on the display's first space.
        if (!spaces.count(back)) back = d->spaces.front();
        window.space = back;
        window.fullScreen = false;
        // The display switches only if it was showing the space that is about to go. Someone
        // looking at another space stays there.
        if (d->current == left) d->current = back;
        spaces.erase(left);
        d->spaces.erase(std::remove(d->spaces.begin(), d->spaces.end(), left), d->spaces.end());
        setFrame(window, window.frameBeforeFullScreen, true, true);
    }
    postNote(SystemEvent::activeSpaceDidChange, std::nullopt);
}

// Makes the application active and announces it, even if it was active already. Its hidden flag
// and its main window are not touched.
void SimDesktop::Model::activate(Pid pid) {
    auto app = apps.find(pid);
    if (app == apps.end()) return;
    active = pid;
    // The application's windows come to the front, keeping their order among themselves.
    std::vector<WindowNumber> mine;
    std::vector<WindowNumber> others;
    // Splits the z-order in two, each half keeping its order, then joins them. Order 1, 7, 2, 8
    // becomes 7, 8, 1, 2 when 7 and 8 belong to the application.
    for (auto n : zOrder) (windows.at(n).spec.pid == pid ? mine : others).push_back(n);
    mine.insert(mine.end(), others.begin(), others.end());
    zOrder = std::move(mine);
    postNote(SystemEvent::didActivateApplication, running(app->second));
}

// ---- Observer

SimDesktop::Observer::~Observer() {
    // Takes the observer out of the registry so that expired entries do not pile up. The model is
    // held by reference and must outlive its observers.
    std::lock_guard lock(model_.mutex);
    model_.observers.erase(id_);
}

AXError SimDesktop::Observer::addNotification(const AXElement& element,
                                              std::string_view notification) {
    // Every attempt is recorded with its result, failures included. The checks run in a fixed
    // order: accessibility switched off, element not valid, a result scripted for this application
    // and notification, and last a duplicate registration.
    std::lock_guard lock(model_.mutex);
    AXCall call{AXCall::Kind::observe,     element, std::nullopt,
                std::string(notification), {},      AXError::success};
    const auto ref = decodeElement(element);
    if (ref.kind != ElementKind::application) call.window = ref.window;
    auto app = model_.apps.find(element.pid);
    if (!model_.trusted) {
        call.result = AXError::apiDisabled;
    } else if (app == model_.apps.end() || !model_.isValid(ref)) {
        call.result = AXError::invalidUIElement;
    } else if (auto it = app->second.registrationResults.find(notification);
               it != app->second.registrationResults.end()) {
        // A scripted result replaces the duplicate check, so a scripted success is returned again
        // and again for the same registration.
        call.result = it->second;
    } else if (!registrations_.emplace(element.token, std::string(notification)).second) {
        call.result = AXError::notificationAlreadyRegistered;
    }
    // The scripted branch skips the insertion made in the last condition, so it is done here for
    // results that mean the registration exists. After an ordinary success the second insertion
    // changes nothing.
    if (call.result == AXError::notificationAlreadyRegistered || call.result == AXError::success)
        registrations_.emplace(element.token, std::string(notification));
    model_.calls.push_back(call);
    return call.result;
}

AXError SimDesktop::Observer::removeNotification(const AXElement& element,
                                                 std::string_view notification) {
    std::lock_guard lock(model_.mutex);
    // The token and the name must both match an earlier registration. Unlike adding, this leaves
    // no entry in the call record.
    return registrations_.erase({element.token, std::string(notification)})
               ? AXError::success
               : AXError::notificationNotRegistered;
}

void SimDesktop::Observer::setScheduled(bool scheduled) {
    std::lock_guard lock(model_.mutex);
    // While this is false, deliver drops notices for good; they are not held back until it turns
    // true.
    scheduled_ = scheduled;
}

// Runs on the main queue and decides only now whether the notice is wanted, so a registration
// removed after posting stops it and one added after posting lets it through.
void SimDesktop::Observer::deliver(const AXElement& element, const std::string& notification) {
    {
        std::lock_guard lock(model_.mutex);
        if (!scheduled_) return;
        // A registration on the application element also catches notices about its windows. The
        // token is built with the pid as payload, just as the posting functions build it, or the
        // two would not compare equal.
        const auto appToken =
            makeElement(ElementKind::application, pid_, static_cast<std::uint32_t>(pid_)).token;
        if (!registrations_.count({element.token, notification}) &&
            !registrations_.count({appToken, notification}))
            return;
    }
    // Called without the lock, since the callback may well add or remove registrations, which take
    // it.
    callback_(element, notification);
}

// ---- Construction

SimDesktop::SimDesktop(Runtime& runtime) : runtime_(runtime), model_(std::make_unique<Model>()) {
    // The model queues its notices through this pointer, so the runtime must outlive the desktop.
    model_->runtime = &runtime;
}

// Defined here, where Model is a complete type, as the unique_ptr needs that to delete it.
SimDesktop::~SimDesktop() = default;

// ---- Scripting: displays and spaces

DisplayID SimDesktop::addDisplay(const SimDisplaySpec& spec) {
    std::lock_guard lock(model_->mutex);
    Model::Display d;
    d.id = model_->nextDisplay++;
    d.spec = spec;
    // Each display starts with one space and shows it, so current always has a space to name and
    // the list has a first entry.
    const SpaceID space = model_->nextSpace++;
    model_->spaces[space] = Model::Space{space, d.id, 0, 0};
    d.spaces.push_back(space);
    d.current = space;
    model_->displays.push_back(d);
    // An id of 0 stands for no main display, so the first display added takes the role.
    if (model_->main == 0) model_->main = d.id;
    model_->postDisplayChange(d.id, DisplayChange::added);
    return d.id;
}

void SimDesktop::removeDisplay(DisplayID id) {
    std::lock_guard lock(model_->mutex);
    auto* d = model_->display(id);
    if (!d) return;
    // Copied because erasing the display invalidates d, and the list is needed for the windows and
    // spaces below.
    const std::vector<SpaceID> gone = d->spaces;
    model_->displays.erase(std::remove_if(model_->displays.begin(), model_->displays.end(),
                                          [&](const Model::Display& x) { return x.id == id; }),
                           model_->displays.end());
    // The earliest added of the remaining displays becomes main, or 0 if none is left.
    if (model_->main == id)
        model_->main = model_->displays.empty() ? 0 : model_->displays.front().id;
    // Windows of a display that went away land on the current space of the main display.
    const auto* mainDisplay = model_->display(model_->main);
    for (auto& [number, w] : model_->windows) {
        if (std::find(gone.begin(), gone.end(), w.space) == gone.end()) continue;
        // The flag is cleared directly, since the full-screen space disappears with the display.
        // The window's frame is left alone.
        w.fullScreen = false;
        w.space = mainDisplay ? mainDisplay->current : 0;
    }
    for (auto space : gone) model_->spaces.erase(space);
    model_->postDisplayChange(id, DisplayChange::removed);
}

// Changes only the display's bounds. Windows keep their frames, so displayForFrame may give
// another answer for them afterwards.
void SimDesktop::reconfigureDisplay(DisplayID id, const Rect& newBounds) {
    std::lock_guard lock(model_->mutex);
    auto* d = model_->display(id);
    if (!d) return;
    d->spec.bounds = newBounds;
    model_->postDisplayChange(id, DisplayChange::moved | DisplayChange::setMode);
}

void SimDesktop::setMainDisplay(DisplayID id) {
    std::lock_guard lock(model_->mutex);
    if (!model_->display(id)) return;
    model_->main = id;
    model_->postDisplayChange(id, DisplayChange::setMain);
}

// Adds the space without showing it; switchSpace does that. Returns 0 for an unknown display.
SpaceID SimDesktop::addSpace(DisplayID id, std::int32_t type) {
    std::lock_guard lock(model_->mutex);
    auto* d = model_->display(id);
    if (!d) return 0;
    const SpaceID space = model_->nextSpace++;
    model_->spaces[space] = Model::Space{space, id, type, d->current};
    d->spaces.push_back(space);
    return space;
}

void SimDesktop::switchSpace(DisplayID id, SpaceID space) {
    std::lock_guard lock(model_->mutex);
    auto* d = model_->display(id);
    // A space can be shown only on the display it belongs to. Choosing the one already showing
    // posts no event.
    if (!d || model_->displayOfSpace(space) != id || d->current == space) return;
    d->current = space;
    model_->postNote(SystemEvent::activeSpaceDidChange, std::nullopt);
}

void SimDesktop::moveWindowToSpace(WindowNumber window, SpaceID space) {
    std::lock_guard lock(model_->mutex);
    auto it = model_->windows.find(window);
    if (it == model_->windows.end() || !model_->spaces.count(space)) return;
    // Only the space changes: the frame stays as it is and no notice is posted.
    it->second.space = space;
}

std::vector<SpaceID> SimDesktop::spaces(DisplayID id) const {
    std::lock_guard lock(model_->mutex);
    const auto* d = model_->display(id);
    return d ? d->spaces : std::vector<SpaceID>{};
}

SpaceID SimDesktop::currentSpace(DisplayID id) const {
    std::lock_guard lock(model_->mutex);
    const auto* d = model_->display(id);
    return d ? d->current : 0;
}

void SimDesktop::setMouseLocation(ScreenPoint point) {
    std::lock_guard lock(model_->mutex);
    model_->mouse = point;
}

// ---- Scripting: applications

Pid SimDesktop::launchApp(const SimAppSpec& spec) {
    std::lock_guard lock(model_->mutex);
    Model::App app;
    // Pids are handed out in rising order, so a terminated application's pid is not given to a
    // later one.
    app.pid = model_->nextPid++;
    app.spec = spec;
    app.hidden = spec.hidden;
    model_->apps[app.pid] = app;
    model_->launchOrder.push_back(app.pid);
    model_->postNote(SystemEvent::didLaunchApplication, model_->running(app));
    return app.pid;
}

void SimDesktop::terminateApp(Pid pid) {
    std::lock_guard lock(model_->mutex);
    auto app = model_->apps.find(pid);
    if (app == model_->apps.end()) return;
    // The numbers are gathered first because close edits the z-order, which would break a loop
    // running over it.
    std::vector<WindowNumber> mine;
    for (auto n : model_->zOrder)
        if (model_->windows.at(n).spec.pid == pid) mine.push_back(n);
    for (auto n : mine) model_->close(n);
    // Taken before the erase, while the record still exists, and before active is reset, so the
    // note tells whether the application was active when it ended. The windows' notices were
    // queued by close and come ahead of this one.
    auto note = model_->running(app->second);
    note.isTerminated = true;
    model_->apps.erase(app);
    model_->launchOrder.erase(
        std::remove(model_->launchOrder.begin(), model_->launchOrder.end(), pid),
        model_->launchOrder.end());
    if (model_->active == pid) model_->active.reset();
    model_->postNote(SystemEvent::didTerminateApplication, note);
}

void SimDesktop::hideApp(Pid pid) {
    std::lock_guard lock(model_->mutex);
    auto app = model_->apps.find(pid);
    if (app == model_->apps.end() || app->second.hidden) return;
    // Set before the note is built, so that the note already reports the application as hidden.
    app->second.hidden = true;
    model_->postAX(pid, makeElement(ElementKind::application, pid, static_cast<std::uint32_t>(pid)),
                   "AXApplicationHidden");
    model_->postNote(SystemEvent::didHideApplication, model_->running(app->second));
}

void SimDesktop::setMenus(Pid pid, std::vector<SimMenu> menus) {
    std::lock_guard lock(model_->mutex);
    auto app = model_->apps.find(pid);
    // Menu elements hold only positions, so an element made earlier now stands for whatever the
    // new menus have at that position, or is no longer valid if they are shorter.
    if (app != model_->apps.end()) app->second.spec.menus = std::move(menus);
}

void SimDesktop::installBundle(const std::string& folder, const std::string& name,
                               std::optional<std::string> bundleID) {
    std::lock_guard lock(model_->mutex);
    // The suffix is added here, so callers pass the bare name: "Notes" is stored as "Notes.app".
    model_->folders[folder].push_back(Model::FolderEntry{name + ".app", true, std::move(bundleID)});
}

void SimDesktop::setShownName(const std::string& path, std::string name) {
    std::lock_guard lock(model_->mutex);
    model_->shownNames[path] = std::move(name);
}

void SimDesktop::addFolderEntry(const std::string& folder, const std::string& name) {
    std::lock_guard lock(model_->mutex);
    model_->folders[folder].push_back(Model::FolderEntry{name, false, std::nullopt});
}

void SimDesktop::onOpen(const std::string& path, std::function<void(Pid)> launched) {
    std::lock_guard lock(model_->mutex);
    // A later call for the same path replaces the earlier hook.
    model_->openHooks[path] = std::move(launched);
}

void SimDesktop::setURLHandler(const std::string& prefix, const std::string& applicationPath) {
    std::lock_guard lock(model_->mutex);
    // Entries are kept in the order they were added, and the same prefix can appear more than
    // once.
    model_->urlHandlers.emplace_back(prefix, applicationPath);
}

void SimDesktop::setOwnPid(Pid pid) {
    std::lock_guard lock(model_->mutex);
    model_->ownPid = pid;
}

void SimDesktop::setHomeDirectory(std::string path) {
    std::lock_guard lock(model_->mutex);
    model_->home = std::move(path);
}

void SimDesktop::setLaunchNewInstanceError(std::optional<std::string> error) {
    std::lock_guard lock(model_->mutex);
    model_->launchNewInstanceError = std::move(error);
}

// ---- Scripting: windows

WindowNumber SimDesktop::openWindow(const SimWindowSpec& spec) {
    std::lock_guard lock(model_->mutex);
    Model::Window w;
    w.number = model_->nextWindow++;
    w.spec = spec;
    w.frame = spec.frame;
    w.title = spec.title;
    w.minimized = spec.minimized;
    // A requested space counts only if it exists. Otherwise the window opens on the current space
    // of the display it overlaps most, and with no display at all its space stays at the default.
    if (spec.space && model_->spaces.count(*spec.space)) {
        w.space = *spec.space;
    } else if (auto* d = model_->display(model_->displayForFrame(spec.frame))) {
        w.space = d->current;
    }
    // Opening as a tab overrides the frame and space chosen above with those of the host. If the
    // host does not exist, the window opens as an ordinary one.
    if (spec.tabOf) {
        auto host = model_->windows.find(*spec.tabOf);
        if (host != model_->windows.end()) {
            // A host without a group first gets one in which it is the only, selected tab. The new
            // tab then takes the selection, which turns the host into a background tab.
            if (!host->second.tabGroup) {
                const auto group = model_->nextTabGroup++;
                host->second.tabGroup = group;
                model_->tabGroups[group] = Model::TabGroup{{host->first}, host->first};
            }
            auto& g = model_->tabGroups[*host->second.tabGroup];
            g.tabs.push_back(w.number);
            g.selected = w.number;
            w.tabGroup = host->second.tabGroup;
            w.frame = host->second.frame;
            w.space = host->second.space;
        }
    }
    model_->windows[w.number] = w;
    // A new window starts in front of everything, whatever its layer.
    model_->zOrder.insert(model_->zOrder.begin(), w.number);
    // Has to work on the stored record, after the insertion, because changes to the local w would
    // be lost. Its moved and resized notices are therefore queued ahead of the created one.
    if (spec.fullScreen) model_->setFullScreen(model_->windows[w.number], true);
    model_->postAX(spec.pid, makeElement(ElementKind::window, spec.pid, w.number),
                   "AXWindowCreated");
    model_->postSkyLight(1325);
    return w.number;
}

void SimDesktop::closeWindow(WindowNumber window) {
    std::lock_guard lock(model_->mutex);
    model_->close(window);
}

void SimDesktop::moveWindow(WindowNumber window, const Rect& frame) {
    std::lock_guard lock(model_->mutex);
    auto it = model_->windows.find(window);
    if (it == model_->windows.end()) return;
    // Copied before setFrame overwrites it. Going from (0, 0) to (10, 0) at the same size reports
    // a move only, and an identical frame reports nothing.
    const Rect old = it->second.frame;
    model_->setFrame(it->second, frame, old.x != frame.x || old.y != frame.y,
                     old.width != frame.width || old.height != frame.height);
}

void SimDesktop::setTitle(WindowNumber window, std::string title) {
    std::lock_guard lock(model_->mutex);
    auto it = model_->windows.find(window);
    if (it == model_->windows.end()) return;
    it->second.title = std::move(title);
    model_->postAX(it->second.spec.pid,
                   makeElement(ElementKind::window, it->second.spec.pid, window), "AXTitleChanged");
}

void SimDesktop::setMinimized(WindowNumber window, bool minimized) {
    std::lock_guard lock(model_->mutex);
    auto it = model_->windows.find(window);
    if (it != model_->windows.end()) model_->setMinimized(it->second, minimized);
}

void SimDesktop::bringToFront(WindowNumber window) {
    std::lock_guard lock(model_->mutex);
    model_->bringToFront(window);
}

// Places the window directly in front of or behind another, or at the front or back of its own
// layer when no usable reference is given.
void SimDesktop::orderWindow(WindowNumber window, std::optional<WindowNumber> relativeTo,
                             bool above) {
    std::lock_guard lock(model_->mutex);
    auto& m = *model_;
    auto self = m.windows.find(window);
    if (self == m.windows.end()) return;
    self->second.orderedOut = false;
    // Removed before any position is looked up, since erasing would invalidate it. A window named
    // as its own reference is then not found and goes to its layer's edge.
    m.zOrder.erase(std::remove(m.zOrder.begin(), m.zOrder.end(), window), m.zOrder.end());
    auto at = m.zOrder.end();
    if (relativeTo && *relativeTo != 0)
        at = std::find(m.zOrder.begin(), m.zOrder.end(), *relativeTo);
    if (at != m.zOrder.end()) {
        // The list runs from front to back, so above means before. With order 5, 6, putting 9
        // above 6 gives 5, 9, 6 and putting it below gives 5, 6, 9.
        m.zOrder.insert(above ? at : at + 1, window);
    } else {
        // The front or back of its layer: past every window of a higher layer (front), or
        // before the first window of a lower one (back).
        const auto layer = self->second.spec.layer;
        // With layers 25, 0, 0 and a window of layer 0, above stops at the first 0 and inserts at
        // position 1, while below finds no lower layer and appends. This relies on the list being
        // sorted from high layer to low.
        auto pos = std::find_if(m.zOrder.begin(), m.zOrder.end(), [&](WindowNumber n) {
            const auto other = m.windows.at(n).spec.layer;
            return above ? other <= layer : other < layer;
        });
        m.zOrder.insert(pos, window);
    }
    m.postSkyLight(815);
}

void SimDesktop::setOrderedOut(WindowNumber window) {
    std::lock_guard lock(model_->mutex);
    auto it = model_->windows.find(window);
    // The window keeps its place in the z-order and only stops being on screen; orderWindow clears
    // the flag again.
    if (it != model_->windows.end()) it->second.orderedOut = true;
}

void SimDesktop::setWindowLayer(WindowNumber window, std::int64_t layer) {
    std::lock_guard lock(model_->mutex);
    auto it = model_->windows.find(window);
    // Does not move the window. The new layer matters the next time orderWindow compares layers.
    if (it != model_->windows.end()) it->second.spec.layer = layer;
}

void SimDesktop::selectTab(WindowNumber window) {
    std::lock_guard lock(model_->mutex);
    auto it = model_->windows.find(window);
    if (it == model_->windows.end() || !it->second.tabGroup) return;
    // Nothing else needs updating, because isBackgroundTab compares against this field: the
    // earlier tab drops off screen and out of listedWindows at once. No notice is posted.
    model_->tabGroups[*it->second.tabGroup].selected = window;
}

// ---- Scripting: system notices

void SimDesktop::postSystemEvent(SystemEvent event) {
    std::lock_guard lock(model_->mutex);
    model_->postNote(event, std::nullopt);
}

void SimDesktop::postAccessibilityNotification(Pid pid, std::string notification) {
    std::lock_guard lock(model_->mutex);
    // Posted on the application element, so it reaches observers that registered on that element.
    model_->postAX(pid, makeElement(ElementKind::application, pid, static_cast<std::uint32_t>(pid)),
                   std::move(notification));
}

void SimDesktop::postDistributed(const std::string& name, std::optional<std::string> object) {
    std::lock_guard lock(model_->mutex);
    for (const auto& [id, entry] : model_->distributedHandlers) {
        if (entry.first != name) continue;
        // Follows postNote: the handler is looked up by id when the block runs and called after
        // the lock is released. The desktop must still exist at that time.
        runtime_.mainQueue().async([this, id = id, name, object] {
            NoteHandler handler;
            {
                std::lock_guard lock(model_->mutex);
                auto it = model_->distributedHandlers.find(id);
                if (it == model_->distributedHandlers.end()) return;
                handler = it->second.second;
            }
            handler(WorkspaceNote{std::nullopt, name, std::nullopt, object});
        });
    }
}

// ---- Faults

void SimDesktop::setTrusted(bool trusted) {
    std::lock_guard lock(model_->mutex);
    model_->trusted = trusted;
}

void SimDesktop::failCalls(std::string name, AXError error, int times, std::optional<Pid> pid) {
    std::lock_guard lock(model_->mutex);
    // Rules add up in call order; a new one does not replace an earlier one with the same name.
    model_->failures.push_back(Model::Failure{std::move(name), error, times, pid});
}

void SimDesktop::setUnresponsive(Pid pid, bool unresponsive) {
    std::lock_guard lock(model_->mutex);
    // Like the other per-application faults below, this needs a launched application: an unknown
    // pid is ignored and not remembered for later.
    if (auto it = model_->apps.find(pid); it != model_->apps.end())
        it->second.unresponsive = unresponsive;
}

void SimDesktop::setLatency(Pid pid, double seconds) {
    std::lock_guard lock(model_->mutex);
    if (auto it = model_->apps.find(pid); it != model_->apps.end()) it->second.latency = seconds;
}

void SimDesktop::setObserverCreationError(Pid pid, AXError error) {
    std::lock_guard lock(model_->mutex);
    if (auto it = model_->apps.find(pid); it != model_->apps.end())
        it->second.observerError = error;
}

void SimDesktop::setRegistrationResult(Pid pid, std::string notification, AXError result) {
    std::lock_guard lock(model_->mutex);
    if (auto it = model_->apps.find(pid); it != model_->apps.end())
        it->second.registrationResults[std::move(notification)] = result;
}

void SimDesktop::setReportedWindowNumber(WindowNumber window,
                                         std::optional<WindowNumber> reported) {
    std::lock_guard lock(model_->mutex);
    auto it = model_->windows.find(window);
    if (it == model_->windows.end()) return;
    // Passing no number ends the override instead of reporting an empty one.
    it->second.reportedOverride = reported.has_value();
    it->second.reportedNumber = reported;
}

void SimDesktop::setWindowListAvailable(bool available) {
    std::lock_guard lock(model_->mutex);
    model_->windowListAvailable = available;
}

void SimDesktop::setSkyLightAvailable(bool available) {
    std::lock_guard lock(model_->mutex);
    model_->skyLightAvailable = available;
}

void SimDesktop::removeSkyLightEntry(const std::string& name) {
    std::lock_guard lock(model_->mutex);
    model_->missingSkyLightEntries.insert(name);
}

void SimDesktop::setSkyLightRegistrationResult(std::uint32_t type, std::int32_t result) {
    std::lock_guard lock(model_->mutex);
    model_->skyLightRegistrationResults[type] = result;
}

// ---- Inspection

std::optional<Rect> SimDesktop::frame(WindowNumber window) const {
    std::lock_guard lock(model_->mutex);
    auto it = model_->windows.find(window);
    if (it == model_->windows.end()) return std::nullopt;
    return it->second.frame;
}

// True for any window not yet closed, including minimized, hidden and background ones.
bool SimDesktop::exists(WindowNumber window) const {
    std::lock_guard lock(model_->mutex);
    return model_->windows.count(window) > 0;
}

bool SimDesktop::isOnScreen(WindowNumber window) const {
    std::lock_guard lock(model_->mutex);
    auto it = model_->windows.find(window);
    return it != model_->windows.end() && model_->isOnScreen(it->second);
}

bool SimDesktop::isMinimized(WindowNumber window) const {
    std::lock_guard lock(model_->mutex);
    auto it = model_->windows.find(window);
    return it != model_->windows.end() && it->second.minimized;
}

bool SimDesktop::isFullScreen(WindowNumber window) const {
    std::lock_guard lock(model_->mutex);
    auto it = model_->windows.find(window);
    return it != model_->windows.end() && it->second.fullScreen;
}

std::optional<WindowNumber> SimDesktop::mainWindow(Pid pid) const {
    std::lock_guard lock(model_->mutex);
    auto it = model_->apps.find(pid);
    if (it == model_->apps.end()) return std::nullopt;
    // The recorded main window as it stands, without the fallbacks that focusedWindow applies.
    return it->second.main;
}

std::vector<WindowNumber> SimDesktop::zOrder() const {
    std::lock_guard lock(model_->mutex);
    return model_->zOrder;
}

std::optional<SpaceID> SimDesktop::spaceOf(WindowNumber window) const {
    std::lock_guard lock(model_->mutex);
    auto it = model_->windows.find(window);
    if (it == model_->windows.end()) return std::nullopt;
    return it->second.space;
}

AXElement SimDesktop::windowElement(WindowNumber window) const {
    std::lock_guard lock(model_->mutex);
    auto it = model_->windows.find(window);
    // An unknown window still gives an element, but with pid 0.
    return makeElement(ElementKind::window, it == model_->windows.end() ? 0 : it->second.spec.pid,
                       window);
}

std::vector<AXCall> SimDesktop::axCalls() const {
    std::lock_guard lock(model_->mutex);
    return model_->calls;
}

std::vector<std::string> SimDesktop::axLog(bool withLookups) const {
    std::lock_guard lock(model_->mutex);
    std::vector<std::string> lines;
    for (const auto& call : model_->calls) {
        // Window number lookups are left out unless asked for, so that a log can show just the
        // other calls.
        if (!withLookups && call.kind == AXCall::Kind::windowNumber) continue;
        lines.push_back(call.describe());
    }
    return lines;
}

void SimDesktop::clearAXCalls() {
    std::lock_guard lock(model_->mutex);
    model_->calls.clear();
}

SimCallCounts SimDesktop::callCounts() const {
    std::lock_guard lock(model_->mutex);
    return model_->counts;
}

void SimDesktop::resetCallCounts() {
    std::lock_guard lock(model_->mutex);
    // Clears the counters and the pending unseen writes together. The recorded calls stay;
    // clearAXCalls removes those.
    model_->counts = {};
    model_->unseenWrites.clear();
}

void SimDesktop::addTitleBarButton(WindowNumber window, SimTitleBarButton button) {
    std::lock_guard lock(model_->mutex);
    if (auto it = model_->windows.find(window); it != model_->windows.end())
        it->second.buttons.push_back(std::move(button));
}

std::vector<SimConnectionProperty> SimDesktop::connectionProperties() const {
    std::lock_guard lock(model_->mutex);
    return model_->connectionProperties;
}

std::vector<WindowNumber> SimDesktop::watchedWindows() const {
    std::lock_guard lock(model_->mutex);
    return model_->watched;
}

std::vector<PreferenceWrite> SimDesktop::preferenceWrites() const {
    std::lock_guard lock(model_->mutex);
    return model_->preferenceWrites;
}

std::map<std::string, int> SimDesktop::synchronizations() const {
    std::lock_guard lock(model_->mutex);
    return model_->synchronizations;
}

std::vector<SimDesktop::OpenRequest> SimDesktop::openRequests() const {
    std::lock_guard lock(model_->mutex);
    return model_->openRequests;
}

std::size_t SimDesktop::observerCount() const {
    std::lock_guard lock(model_->mutex);
    std::size_t count = 0;
    // Counts only living observers. An entry can be expired yet still present while its destructor
    // waits for the lock held here.
    for (const auto& [id, entry] : model_->observers)
        if (!entry.second.expired()) ++count;
    return count;
}

}  // namespace orvane::platform
