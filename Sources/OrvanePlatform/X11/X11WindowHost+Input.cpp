/*
 * Turns X events into InputEvents and hands them to monitors and to the content of the host's
 * windows. The event thread reads and converts each event, then queues the rest of the work on the
 * main thread, where windows_, the monitors and a running background drag are used. Pointer and
 * key events sent to our own windows go through deliverLocal, raw XInput events meant for others
 * through deliverGlobal. The two threads share ids_ and order_, which are read under mutex_ here.
 * Queued work holds the host weakly and looks windows up again by id, as either may be gone by
 * then.
 */
#include <xcb/xfixes.h>
#include <xcb/xinput.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>

#include "X11/X11KeyCodes.h"
#include "X11/X11PointerFields.h"
#include "X11/X11Window.h"
#include "X11/X11WindowHost.h"

namespace orvane::platform {

namespace {

using Type = InputEvent::Type;

using x11::modifiersOf;
using x11::motionType;
using x11::pressType;
using x11::virtualKeyCode;

// X counts the middle button as 2 and the right one as 3, while the result has the right button in
// bit 1 and the middle one in bit 2. A state with buttons 1 and 3 held gives binary 011, so 3.
std::uint32_t buttonsOf(std::uint16_t state) {
    std::uint32_t buttons = 0;
    if (state & XCB_BUTTON_MASK_1) buttons |= 1u << 0;
    if (state & XCB_BUTTON_MASK_3) buttons |= 1u << 1;
    if (state & XCB_BUTTON_MASK_2) buttons |= 1u << 2;
    return buttons;
}

/// Buttons 4 to 7 are the wheel's steps (up, down, left, right).
bool isWheel(std::uint32_t button) {
    return button >= 4 && button <= 7;
}

// Up and left are positive. Each press is one whole step: button 5 gives deltaY -1 and deltaX 0.
void setWheel(InputEvent& e, std::uint32_t button) {
    e.type = Type::scrollWheel;
    e.deltaY = button == 4 ? 1 : button == 5 ? -1 : 0;
    e.deltaX = button == 6 ? 1 : button == 7 ? -1 : 0;
}

}  // namespace

// ---- The event thread

bool X11WindowHost::onEvent(const xcb_generic_event_t& event) {
    // The top bit only marks an event sent by another client, so it is masked off to let such
    // events match the same cases. The configure case reads it again from the event itself.
    const std::uint8_t type = event.response_type & 0x7F;
    // The lock is held for the lookup alone, so the answer can be out of date by the time the
    // queued work runs.
    auto ours = [this](xcb_window_t w) {
        std::lock_guard lock(mutex_);
        return ids_.count(w) > 0;
    };
    // The core pointer and key events share their layout up to the state field.
    auto convert = [this](const auto& e, Type eventType) {
        // Server time is in milliseconds and the timestamp in seconds: 1500 becomes 1.5. The click
        // interval in deliverLocal counts in these seconds.
        InputEvent out;
        out.type = eventType;
        out.location = fromRoot(e.root_x, e.root_y);
        out.modifiers = modifiersOf(e.state);
        out.window = e.event;
        out.timestamp = e.time / 1000.0;
        return out;
    };
    auto post = [this](InputEvent e, xcb_window_t target) {
        runtime_.mainQueue().async([weak = weak_from_this(), e = std::move(e), target] {
            if (auto self = weak.lock()) self->deliverLocal(e, target);
        });
        return true;
    };
    if (type == XCB_GE_GENERIC) {
        const auto& ge = reinterpret_cast<const xcb_ge_generic_event_t&>(event);
        // All extensions that use generic events share this one type, and only the opcode tells
        // whose event it is.
        if (xinputOpcode_ == 0 || ge.extension != xinputOpcode_) return false;
        onRawEvent(event);
        return true;
    }
    // The base is tested first because the selection event's offset is 0: with a base of 0 the sum
    // would be 0, which is the type of an error.
    if (xfixesEventBase_ != 0 && type == xfixesEventBase_ + XCB_XFIXES_SELECTION_NOTIFY) {
        // Done before the work is queued, so that the windows are mapped and drawn again with the
        // new value.
        refreshCompositing();
        runtime_.mainQueue().async([weak = weak_from_this()] {
            auto self = weak.lock();
            if (!self) return;
            // Translucent or opaque from now on: every shown window is drawn again.
            for (auto& [id, window] : self->windows_) {
                window->updateMapping();
                window->markStale();
            }
        });
        return true;
    }
    switch (type) {
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE: {
            const auto& e = reinterpret_cast<const xcb_button_press_event_t&>(event);
            if (!ours(e.event)) return false;
            // The server sends a press and a release for each wheel step. The press alone is
            // counted, or every step would scroll twice.
            if (type == XCB_BUTTON_RELEASE && isWheel(e.detail)) return true;
            InputEvent out = convert(e, pressType(e.detail, type == XCB_BUTTON_PRESS));
            if (isWheel(e.detail)) setWheel(out, e.detail);
            return post(std::move(out), e.event);
        }
        case XCB_MOTION_NOTIFY: {
            const auto& e = reinterpret_cast<const xcb_motion_notify_event_t&>(event);
            if (!ours(e.event)) return false;
            return post(convert(e, motionType(e.state)), e.event);
        }
        case XCB_ENTER_NOTIFY:
        case XCB_LEAVE_NOTIFY: {
            const auto& e = reinterpret_cast<const xcb_enter_notify_event_t&>(event);
            if (!ours(e.event)) return false;
            // The pointer only crossed between the window and a child of it, so it has not really
            // entered or left.
            if (e.detail == XCB_NOTIFY_DETAIL_INFERIOR) return true;
            return post(
                convert(e, type == XCB_ENTER_NOTIFY ? Type::mouseEntered : Type::mouseExited),
                e.event);
        }
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE: {
            const auto& e = reinterpret_cast<const xcb_key_press_event_t&>(event);
            if (!ours(e.event)) return false;
            // Modifier keys come as flag changes from the raw events.
            if (DeviceModifier::ofKey(virtualKeyCode(e.detail)) != 0 && xinputOpcode_ != 0 &&
                (rawSelection_ & XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS))
                return true;
            // A modifier key gets here too when no raw key presses are selected: no flag change
            // would be sent for it then, so it goes out as a plain key event.
            InputEvent out = convert(e, type == XCB_KEY_PRESS ? Type::keyDown : Type::keyUp);
            out.keyCode = virtualKeyCode(e.detail);
            if (type == XCB_KEY_PRESS) out.characters = keyboard_.text(e.detail, e.state);
            return post(std::move(out), e.event);
        }
        case XCB_CLIENT_MESSAGE: {
            // The window manager's close request to a managed window of ours.
            const auto& e = reinterpret_cast<const xcb_client_message_event_t&>(event);
            // The format is checked before data32 is read, since the data are 32-bit words only in
            // that format. Other WM_PROTOCOLS messages are left unhandled.
            if (!ours(e.window) || e.type != x_.atoms().wmProtocols || e.format != 32 ||
                e.data.data32[0] != x_.atoms().wmDeleteWindow)
                return false;
            runtime_.mainQueue().async([weak = weak_from_this(), id = e.window] {
                auto self = weak.lock();
                if (!self) return;
                if (auto it = self->windows_.find(id); it != self->windows_.end())
                    it->second->requestClose();
            });
            return true;
        }
        case XCB_FOCUS_IN: {
            // The window manager focused a managed window of ours (a click into it): key.
            const auto& e = reinterpret_cast<const xcb_focus_in_event_t&>(event);
            // Changes caused by a keyboard grab have another mode and are passed over, as the
            // focus itself has not moved for good. The inferior detail means it came from a child,
            // and the pointer detail only that the pointer is inside while the focus is set
            // elsewhere.
            if (!ours(e.event) || e.mode != XCB_NOTIFY_MODE_NORMAL ||
                e.detail == XCB_NOTIFY_DETAIL_INFERIOR || e.detail == XCB_NOTIFY_DETAIL_POINTER)
                return false;
            runtime_.mainQueue().async([weak = weak_from_this(), id = e.event] {
                auto self = weak.lock();
                if (!self) return;
                if (auto it = self->windows_.find(id);
                    it != self->windows_.end() && it->second->isManaged())
                    it->second->gainKey();
            });
            return true;
        }
        case XCB_FOCUS_OUT: {
            // A managed window's focus went elsewhere: it is no longer key.
            const auto& e = reinterpret_cast<const xcb_focus_out_event_t&>(event);
            // The same filter as for gaining the focus, so that a grab or a move to a child window
            // does not end the key state.
            if (!ours(e.event) || e.mode != XCB_NOTIFY_MODE_NORMAL ||
                e.detail == XCB_NOTIFY_DETAIL_INFERIOR || e.detail == XCB_NOTIFY_DETAIL_POINTER)
                return false;
            runtime_.mainQueue().async([weak = weak_from_this(), id = e.event] {
                auto self = weak.lock();
                if (!self) return;
                if (auto it = self->windows_.find(id);
                    it != self->windows_.end() && it->second->isManaged())
                    it->second->loseKey();
            });
            return true;
        }
        case XCB_MAPPING_NOTIFY:
            // The layout or the modifiers changed: the next key reads the keymap again.
            keyboard_.reset();
            return false;
        case XCB_EXPOSE: {
            const auto& e = reinterpret_cast<const xcb_expose_event_t&>(event);
            if (!ours(e.window)) return false;
            // The count says how many exposures of the series are still to come. A series of three
            // arrives as 2, 1, 0, and the last alone is passed on.
            if (e.count == 0)
                runtime_.mainQueue().async(
                    [weak = weak_from_this(), id = e.window, sequence = e.sequence] {
                        auto self = weak.lock();
                        if (!self) return;
                        if (auto it = self->windows_.find(id); it != self->windows_.end())
                            it->second->exposedAt(sequence);
                    });
            return true;
        }
        // Other clients' override-redirect windows (their menus, tool tips) are left above
        // ours: they are short-lived and stand where pop-up menus would.
        case XCB_CONFIGURE_NOTIFY: {
            const auto& e = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
            if (e.event == e.window && ours(e.window)) {
                // A managed window of ours moved or was resized. A window manager's
                // synthetic notice gives its place on the root; a real one, the place in
                // its parent (the window manager's frame), so the root is asked.
                std::int32_t rx = e.x, ry = e.y;
                // Asks where the window's own origin lies on the root. Inside a frame at 100, 100
                // the event may say 4, 24, while the answer is 104, 124. No reply means that the
                // place is unknown, and the notice is dropped.
                if (!(event.response_type & 0x80)) {
                    xcb_connection_t* c = x_.raw();
                    XcbReply<xcb_translate_coordinates_reply_t> t(xcb_translate_coordinates_reply(
                        c, xcb_translate_coordinates(c, e.window, x_.root(), 0, 0), nullptr));
                    if (!t) return true;
                    rx = t->dst_x, ry = t->dst_y;
                }
                runtime_.mainQueue().async(
                    [weak = weak_from_this(), id = e.window, rx, ry, w = e.width, h = e.height] {
                        if (auto self = weak.lock())
                            self->managedWindowConfigured(id, rx, ry, w, h);
                    });
                return true;
            }
            // A client restacked or mapped over one of ours, or the window manager placed the
            // frame of one of ours: ours go back on top, those of lower levels below the frame.
            if (e.event == x_.root() && !e.override_redirect && !ours(e.window) &&
                (coversOurs(e.window) || framesOurs(e.window)))
                keepOnTop();
            return false;
        }
        case XCB_MAP_NOTIFY: {
            // Mapping a window sends no configure notice, so one that appears above ours without
            // being restacked is caught here.
            const auto& e = reinterpret_cast<const xcb_map_notify_event_t&>(event);
            if (e.event == x_.root() && !e.override_redirect && !ours(e.window) &&
                (coversOurs(e.window) || framesOurs(e.window)))
                keepOnTop();
            return false;
        }
        default:
            return false;
    }
}

// True when the window stands above at least one of our windows of a level over normal. With the
// root's children A, ours, B from bottom to top, B covers ours and A does not. Our windows of
// normal level do not count, as others may cover them.
bool X11WindowHost::coversOurs(xcb_window_t window) {
    std::set<xcb_window_t> top;
    {
        std::lock_guard lock(mutex_);
        for (const auto& s : order_)
            if (s.level > WindowLevel::normal) top.insert(s.id);
    }
    // With no raised window there is nothing to cover, which saves the round trip to the server.
    if (top.empty()) return false;
    xcb_connection_t* c = x_.raw();
    XcbReply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, x_.root()), nullptr));
    if (!tree) return false;
    const auto* kids = xcb_query_tree_children(tree.get());
    const int n = xcb_query_tree_children_length(tree.get());
    // Bottom to top: it covers ours when it comes after the lowest of them.
    bool passedOurs = false;
    for (int i = 0; i < n; ++i) {
        if (top.count(kids[i])) passedOurs = true;
        if (kids[i] == window) return passedOurs;
    }
    // The window is not a child of the root, or no longer one.
    return false;
}

// True when the window is the top-level window around one of our raised managed windows. The ids
// are copied under the lock, so that topLevelOf runs after it is released. A window that is its
// own top level has no frame and does not count.
bool X11WindowHost::framesOurs(xcb_window_t window) {
    if (!desktop_.hasWindowManager()) return false;
    std::vector<xcb_window_t> managed;
    {
        std::lock_guard lock(mutex_);
        for (const auto& s : order_)
            if (s.managed && s.level > WindowLevel::normal) managed.push_back(s.id);
    }
    for (xcb_window_t id : managed)
        if (id != window && topLevelOf(id) == window) return true;
    return false;
}

void X11WindowHost::onRawEvent(const xcb_generic_event_t& event) {
    // The raw key, button and motion events begin with the same fields, so one cast serves to read
    // type, detail and time of each.
    const auto& raw = reinterpret_cast<const xcb_input_raw_button_press_event_t&>(event);
    const bool isKey =
        raw.event_type == XCB_INPUT_RAW_KEY_PRESS || raw.event_type == XCB_INPUT_RAW_KEY_RELEASE;
    if (!isKey && raw.event_type != XCB_INPUT_RAW_BUTTON_PRESS &&
        raw.event_type != XCB_INPUT_RAW_BUTTON_RELEASE && raw.event_type != XCB_INPUT_RAW_MOTION)
        return;
    {
        bool keyShown;
        {
            std::lock_guard lock(mutex_);
            // A shown key window of ours holds the keyboard: its keys are the local monitors'.
            keyShown = std::any_of(order_.begin(), order_.end(), [&](const Stacked& s) {
                auto it = ids_.find(s.id);
                return it != ids_.end() && it->second;
            });
        }
        // Modifier keys come before the keyShown test: heldModifiers_ has to follow every press
        // and release, also while our key window has the keyboard, or a key let go there would
        // seem held afterwards.
        if (isKey && onModifierKey(virtualKeyCode(raw.detail),
                                   raw.event_type == XCB_INPUT_RAW_KEY_PRESS, keyShown))
            return;
        if (isKey && keyShown) return;
    }
    if (raw.event_type == XCB_INPUT_RAW_BUTTON_RELEASE && isWheel(raw.detail)) return;
    // Raw events carry neither position nor modifiers: the pointer is asked for both.
    xcb_connection_t* c = x_.raw();
    // The answer is the state at the time of asking, so the position can be a little later than
    // the event.
    XcbReply<xcb_query_pointer_reply_t> p(
        xcb_query_pointer_reply(c, xcb_query_pointer(c, x_.root()), nullptr));
    if (!p) return;
    if (!isKey && p->child != XCB_NONE) {
        {
            std::lock_guard lock(mutex_);
            // The event goes to one of our windows: not a global one.
            if (ids_.count(p->child)) return;
        }
        // A wheel step over another client's window is not a click on it. Over the bare root there
        // is no child, and nothing is reported.
        if (raw.event_type == XCB_INPUT_RAW_BUTTON_PRESS && !isWheel(raw.detail))
            desktop_.clientClicked(p->child);
    }
    InputEvent out;
    switch (raw.event_type) {
        case XCB_INPUT_RAW_KEY_PRESS:
            out.type = Type::keyDown;
            break;
        case XCB_INPUT_RAW_KEY_RELEASE:
            out.type = Type::keyUp;
            break;
        case XCB_INPUT_RAW_BUTTON_PRESS:
        case XCB_INPUT_RAW_BUTTON_RELEASE:
            out.type = pressType(raw.detail, raw.event_type == XCB_INPUT_RAW_BUTTON_PRESS);
            if (isWheel(raw.detail)) setWheel(out, raw.detail);
            break;
        default:
            // A raw motion does not tell which buttons are down, so the mask just asked for
            // chooses the type.
            out.type = motionType(p->mask);
            break;
    }
    if (isKey) out.keyCode = virtualKeyCode(raw.detail);
    out.location = fromRoot(p->root_x, p->root_y);
    out.modifiers = modifiersOf(p->mask);
    out.timestamp = raw.time / 1000.0;
    runtime_.mainQueue().async([weak = weak_from_this(), out] {
        if (auto self = weak.lock()) self->deliverGlobal(out);
    });
}

// Returns false for a key that is no modifier, which the caller then handles as an ordinary key.
// The held set is updated first, so a press is already part of the modifiers its own event
// carries, and a release no longer is.
bool X11WindowHost::onModifierKey(std::uint16_t keyCode, bool pressed, bool toOurKeyWindow) {
    const std::uint32_t bit = DeviceModifier::ofKey(keyCode);
    if (bit == 0) return false;
    if (pressed)
        heldModifiers_ |= bit;
    else
        heldModifiers_ &= ~bit;
    InputEvent out;
    out.type = Type::flagsChanged;
    out.keyCode = keyCode;
    out.modifiers = heldModifiers_ | DeviceModifier::flagsOf(heldModifiers_);
    runtime_.mainQueue().async([weak = weak_from_this(), out, toOurKeyWindow] {
        auto self = weak.lock();
        if (!self) return;
        if (!toOurKeyWindow) return self->deliverGlobal(out);
        // Our key window holds the keyboard: its local monitors hear the change and pass it on.
        std::vector<std::pair<EventMask, LocalHandler>> monitors;
        for (const auto& [id, entry] : self->local_) monitors.push_back(entry);
        // Each handler gets what the one before it returned. An empty result ends the chain, and
        // the content is not given the event here.
        std::optional<InputEvent> event = out;
        for (const auto& [mask, handler] : monitors)
            if (event && (mask & maskOf(Type::flagsChanged))) event = handler(*event);
    });
    return true;
}

void X11WindowHost::refreshCompositing() {
    xcb_connection_t* c = x_.raw();
    XcbReply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, cmSelection_), nullptr));
    // An owner of the selection means that a compositing manager is running. Translucent windows
    // also need a visual of depth 32, so both must hold, and a failed reply counts as no
    // compositing.
    compositing_ = owner && owner->owner != XCB_NONE && argbDepth_ == 32;
}

// ---- The main thread

void X11WindowHost::deliverLocal(InputEvent event, xcb_window_t target) {
    const bool press = event.type == Type::leftMouseDown || event.type == Type::rightMouseDown ||
                       event.type == Type::otherMouseDown;
    if (press) {
        // Another press of the same button soon and near the last one counts on.
        const bool again = lastPress_.type == event.type &&
                           event.timestamp - lastPress_.time < 0.5 &&
                           std::abs(event.location.x - lastPress_.x) < 4 &&
                           std::abs(event.location.y - lastPress_.y) < 4;
        // Time and distance are measured from the last press, not the first. Presses at 10.0, 10.3
        // and 10.9 seconds in one place count 1, 2, 1, because the last gap is 0.6. A different
        // button or a move of 4 or more along either axis also starts again at 1.
        lastPress_ = {event.type, event.timestamp, event.location.x, event.location.y,
                      again ? lastPress_.count + 1 : 1};
        event.clickCount = lastPress_.count;
    } else if (event.type == Type::leftMouseUp || event.type == Type::rightMouseUp ||
               event.type == Type::otherMouseUp) {
        // A release takes the count of the latest press, so the release that ends a double click
        // says 2 as well.
        event.clickCount = lastPress_.count;
    }
    // A handler may add or remove monitors, which would upset a loop over local_ itself. With the
    // copy, a monitor removed during the loop can still be called for this event.
    std::vector<std::pair<EventMask, LocalHandler>> monitors;
    for (const auto& [id, entry] : local_) monitors.push_back(entry);
    for (const auto& [mask, handler] : monitors) {
        if (!(mask & maskOf(event.type))) continue;
        // A monitor may alter the event or swallow it. The next mask is tested against the altered
        // event, and a swallowed one reaches neither the drag nor the content.
        auto next = handler(event);
        if (!next) return;
        event = std::move(*next);
    }
    if (moving_ && (event.type == Type::leftMouseDragged || event.type == Type::leftMouseUp)) {
        // Compared before followBackgroundDrag, which may reset moving_. The events of a drag, its
        // closing release included, are kept from the content of the window being moved.
        const bool moved = moving_->window == target;
        followBackgroundDrag(event);
        if (moved) return;
    }
    // The window may have been closed since the event was queued, or by a monitor just now.
    auto it = windows_.find(target);
    if (it == windows_.end() || !it->second->content()) return;
    X11Window& window = *it->second;
    InputEvent inWindow = event;
    const auto frame = window.frame();
    // The content gets the place relative to the window's frame: 130, 90 with the frame at 100, 50
    // becomes 30, 40.
    inWindow.location = {event.location.x - frame.x, event.location.y - frame.y};
    const bool taken = window.content()->handle(inWindow);
    // A press that the content did not take starts a drag. The pointer's place and the frame's
    // origin are both kept, as later positions are worked out from them.
    if (event.type == Type::leftMouseDown && !taken && window.managed_ &&
        window.managed_->movableByBackground)
        moving_ = BackgroundDrag{target, event.location, {frame.x, frame.y}};
}

void X11WindowHost::followBackgroundDrag(const InputEvent& event) {
    // Needs moving_ to be set. It is copied because the resets below would destroy the original
    // while its values are still in use.
    const BackgroundDrag drag = *moving_;
    auto it = windows_.find(drag.window);
    if (event.type == Type::leftMouseUp || it == windows_.end() || !it->second->isVisible()) {
        moving_.reset();
        return;
    }
    if (!desktop_.hasWindowManager()) {
        // Without a window manager nothing else moves it: the window follows the pointer.
        ScreenRect f = it->second->frame();
        // Counted from the press rather than from the last event, so errors do not add up: origin
        // 200, pressed at 250 and now at 265 gives 215.
        f.x = drag.origin.x + event.location.x - drag.pressedAt.x;
        f.y = drag.origin.y + event.location.y - drag.pressedAt.y;
        it->second->setFrame(f);
        return;
    }
    // The window manager moves its frame from the first drag on; it needs the pointer, and
    // a button already let go would leave it moving with none held.
    moving_.reset();
    xcb_connection_t* c = x_.raw();
    XcbReply<xcb_query_pointer_reply_t> p(
        xcb_query_pointer_reply(c, xcb_query_pointer(c, x_.root()), nullptr));
    if (!p || !(p->mask & XCB_BUTTON_MASK_1)) return;
    // The request takes root coordinates, and the point of the press rather than the pointer's
    // present place, so the distance already dragged is not lost.
    const RootBox at = toRoot({drag.pressedAt.x, drag.pressedAt.y, 0, 0});
    // The press gave our window an automatic grab of the pointer. It has to be released before the
    // request, or the window manager could not take the pointer for the move.
    xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
    xcb_ewmh_request_wm_moveresize(&x_.ewmh(), x_.screenNumber(), drag.window,
                                   static_cast<std::uint32_t>(at.x),
                                   static_cast<std::uint32_t>(at.y), XCB_EWMH_WM_MOVERESIZE_MOVE,
                                   XCB_BUTTON_INDEX_1, XCB_EWMH_CLIENT_SOURCE_TYPE_NORMAL);
    x_.flush();
}

void X11WindowHost::managedWindowConfigured(xcb_window_t id, std::int32_t x, std::int32_t y,
                                            std::uint32_t width, std::uint32_t height) {
    auto it = windows_.find(id);
    if (it == windows_.end()) return;
    X11Window& window = *it->second;
    const ScreenRect frame = screenRectOfRoot(x, y, width, height);
    // A notice that brings the frame we already hold, such as the echo of our own change, needs no
    // work.
    if (frame == window.frame_) return;
    const bool resized = frame.width != window.frame_.width || frame.height != window.frame_.height;
    // Where the window manager (or a drag) put it: later frames are set from there.
    window.frame_ = frame;
    // A window that only moved keeps its picture; a new size needs a new one.
    if (resized) window.markStale();
}

void X11WindowHost::deliverGlobal(const InputEvent& event) {
    // A press outside our windows ends our key window's hold of the keyboard.
    if (event.type == Type::leftMouseDown || event.type == Type::rightMouseDown ||
        event.type == Type::otherMouseDown) {
        // The search stops at the first key window, so it relies on there being at most one.
        for (auto& [id, window] : windows_)
            if (window->isKey()) {
                window->loseKey();
                break;
            }
    }
    std::vector<std::pair<EventMask, GlobalHandler>> monitors;
    for (const auto& [id, entry] : global_) monitors.push_back(entry);
    for (const auto& [mask, handler] : monitors)
        if (mask & maskOf(event.type)) handler(event);
}

std::optional<Subscription> X11WindowHost::addGlobalMonitor(EventMask mask, GlobalHandler handler) {
    // Without raw input no global event would ever arrive, and the empty result tells the caller
    // so.
    if (!hasRawInput()) return std::nullopt;
    const auto id = nextMonitor_++;
    global_[id] = {mask, std::move(handler)};
    // Called after global_ has changed, here and on removal, so that the selection is made from
    // the present set of monitors.
    selectRawEvents();
    return Subscription([weak = weak_from_this(), id] {
        auto self = weak.lock();
        // The subscription may outlive the host. If the host or the entry is already gone there is
        // nothing to select again.
        if (!self || !self->global_.erase(id)) return;
        self->selectRawEvents();
    });
}

std::optional<Subscription> X11WindowHost::addLocalMonitor(EventMask mask, LocalHandler handler) {
    // Both kinds of monitor draw from one counter, so an id is not used twice across the two maps.
    const auto id = nextMonitor_++;
    local_[id] = {mask, std::move(handler)};
    return Subscription([weak = weak_from_this(), id] {
        if (auto self = weak.lock()) self->local_.erase(id);
    });
}

// ---- Pointer

ScreenPoint X11WindowHost::location() {
    return desktop_.mouseLocation();
}

std::uint32_t X11WindowHost::pressedButtons() {
    // Asks the server for the state of this moment, at the cost of a round trip, so it can be
    // ahead of events still queued. A failed reply reads as no button held.
    xcb_connection_t* c = x_.raw();
    XcbReply<xcb_query_pointer_reply_t> p(
        xcb_query_pointer_reply(c, xcb_query_pointer(c, x_.root()), nullptr));
    return p ? buttonsOf(p->mask) : 0;
}

std::uint32_t X11WindowHost::modifierFlags() {
    xcb_connection_t* c = x_.raw();
    XcbReply<xcb_query_pointer_reply_t> p(
        xcb_query_pointer_reply(c, xcb_query_pointer(c, x_.root()), nullptr));
    // As with the buttons, a failed reply cannot be told apart from no modifier held.
    return p ? modifiersOf(p->mask) : 0;
}

}  // namespace orvane::platform
