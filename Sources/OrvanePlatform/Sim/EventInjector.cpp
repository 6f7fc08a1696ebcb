/*
 * Plays the window system's part for simulated input. An injected event passes the event taps,
 * then finds a target window by pointer position or key state, then goes through the local
 * monitors to that window's content, or to the global monitors when no window of ours is the
 * target. Pointer capture, hover and background drags are remembered between events, so a press,
 * its drags and its release must be injected in order. Events posted during an injection wait in a
 * queue that the outermost injection drains.
 */
#include "EventInjector.h"

#include <chrono>

#include "SimWindow.h"

namespace orvane::platform {
namespace {

// Returns the button's bit in the pressed-buttons mask (left 1, right 2, other 4) and whether this
// is a press. For other events it returns 0 and leaves `down` untouched.
std::uint32_t buttonBit(InputEvent::Type type, bool& down, bool& isButton) {
    using T = InputEvent::Type;
    isButton = true;
    switch (type) {
        case T::leftMouseDown:
            down = true;
            return 1;
        case T::leftMouseUp:
            down = false;
            return 1;
        case T::rightMouseDown:
            down = true;
            return 2;
        case T::rightMouseUp:
            down = false;
            return 2;
        case T::otherMouseDown:
            down = true;
            return 4;
        case T::otherMouseUp:
            down = false;
            return 4;
        default:
            isButton = false;
            return 0;
    }
}

/// The event as taps see it: y down from the main display's top (of height `h`).
TapEvent toTap(const InputEvent& event, double h, std::int64_t marker) {
    TapEvent tapped;
    tapped.type = event.type;
    // The flip is its own inverse, so toInput uses the same formula: with h = 1000, y = 200 from
    // the bottom becomes 800 from the top, and back.
    tapped.location = {event.location.x, h - event.location.y};
    tapped.modifiers = event.modifiers;
    tapped.keyCode = event.keyCode;
    tapped.clickCount = event.clickCount;
    tapped.deltaX = event.deltaX;
    tapped.deltaY = event.deltaY;
    tapped.scrollPhase = event.scrollPhase;
    tapped.momentumPhase = event.momentumPhase;
    tapped.timestamp = event.timestamp;
    tapped.marker = marker;
    return tapped;
}

/// `base` with what a tap event says.
InputEvent toInput(const TapEvent& tapped, double h, InputEvent base) {
    // Fields a tap event does not carry keep their value from `base`; a posted event starts from a
    // blank one.
    base.type = tapped.type;
    base.location = {tapped.location.x, h - tapped.location.y};
    base.modifiers = tapped.modifiers;
    base.keyCode = tapped.keyCode;
    base.clickCount = tapped.clickCount;
    base.deltaX = tapped.deltaX;
    base.deltaY = tapped.deltaY;
    base.scrollPhase = tapped.scrollPhase;
    base.momentumPhase = tapped.momentumPhase;
    base.timestamp = tapped.timestamp;
    return base;
}

}  // namespace

EventInjector::EventInjector(SimWindowHost& host) : host_(host) {
    // A post made while nothing is being injected is injected at once on the posting thread;
    // otherwise it is queued for the running injection to pick up.
    host_.eventTaps().setPoster([this](const TapEvent& posted) {
        {
            std::lock_guard lock(postsMutex_);
            if (injecting_ > 0) {
                pendingPosts_.push_back(posted);
                return;
            }
        }
        inject(toInput(posted, host_.mainHeight(), InputEvent{}), posted.marker);
    });
}

EventInjector::~EventInjector() {
    // The poster captures `this`, so it must be gone before the injector is.
    host_.eventTaps().setPoster(nullptr);
}

void EventInjector::inject(InputEvent event) {
    // Marker 0 is what taps see on events injected directly; posted events keep the marker they
    // were posted with.
    inject(std::move(event), 0);
}

void EventInjector::inject(InputEvent event, std::int64_t marker) {
    {
        std::lock_guard lock(postsMutex_);
        // Counts nested injections, since a tap, monitor or view may call inject while handling an
        // event.
        ++injecting_;
    }
    deliver(std::move(event), marker);
    // Events posted meanwhile (a tap's replay) join the stream after this one, as the
    // system's posted events do.
    for (;;) {
        TapEvent next;
        {
            std::lock_guard lock(postsMutex_);
            // A nested call leaves the queue to the outermost one. The empty check and the
            // decrement share one lock, so a concurrent post is either drained here or sees zero
            // and injects itself; none is left stranded.
            if (injecting_ > 1 || pendingPosts_.empty()) {
                --injecting_;
                return;
            }
            next = pendingPosts_.front();
            pendingPosts_.pop_front();
        }
        deliver(toInput(next, host_.mainHeight(), InputEvent{}), next.marker);
    }
}

void EventInjector::deliver(InputEvent event, std::int64_t marker) {
    // Zero counts as not set, and the event gets the runtime clock's uptime in seconds.
    if (event.timestamp == 0)
        event.timestamp =
            std::chrono::duration<double>(host_.runtime().clock().uptime().time_since_epoch())
                .count();
    // The taps come first, in chain order, each given what the one before it let through.
    if (auto chain = host_.eventTaps().chain(); !chain.empty()) {
        const double h = host_.mainHeight();
        TapEvent tapped = toTap(event, h, marker);
        const TapEvent original = tapped;
        for (const auto& tap : chain) {
            if (!tap->isEnabled() || !tap->wants(tapped.type)) continue;
            auto answer = tap->decide(tapped, std::nullopt);
            if (!answer) {
                // Recorded with window 0 and both drop flags. Returning here also means the
                // pointer position and the pressed buttons stay as they were.
                DeliveredEvent dropped{event, 0, true, true};
                delivered_.push_back(std::move(dropped));
                return;
            }
            tapped = *answer;
            tapped.kind = TapEvent::Kind::input;
        }
        // Converted back only when a tap changed something, so an untouched event keeps its exact
        // coordinates instead of passing through two flips.
        if (!(tapped == original)) event = toInput(tapped, h, std::move(event));
    }
    SimWindow* target = nullptr;
    if (event.isMouse()) {
        host_.desktop().setMouseLocation(event.location);
        bool down = false, isButton = false;
        const std::uint32_t bit = buttonBit(event.type, down, isButton);
        // With left held (1), pressing right gives 3, and releasing left then leaves 2.
        if (isButton) host_.buttons_ = down ? (host_.buttons_ | bit) : (host_.buttons_ & ~bit);
        // The front-most on-screen window under the pointer, ours or not.
        const double h = host_.mainHeight();
        // Window frames on the desktop have y down, while the event's location has y up.
        const Point p{event.location.x, h - event.location.y};
        for (WindowNumber n : host_.desktop().zOrder()) {
            if (!host_.desktop().isOnScreen(n)) continue;
            SimWindow* ours = host_.window(n);
            if (ours && ours->ignoresMouse()) continue;  // clicks pass through to what is below
            auto f = host_.desktop().frame(n);
            // The right and bottom edges are outside, so a point on the border of two adjacent
            // windows belongs to just one of them.
            if (!f || p.x < f->x || p.y < f->y || p.x >= f->maxX() || p.y >= f->maxY()) continue;
            // Null when the front-most hit belongs to another application. The search still ends
            // there, because that window covers ours below it.
            target = ours;
            break;
        }
        // A press on one of our windows holds the pointer: its drags and its release go to
        // that window wherever the pointer is, as the system does.
        using T = InputEvent::Type;
        const bool held = event.type == T::leftMouseDragged || event.type == T::leftMouseUp ||
                          event.type == T::rightMouseDragged || event.type == T::rightMouseUp ||
                          event.type == T::otherMouseDragged || event.type == T::otherMouseUp;
        if (held && captured_) {
            if (SimWindow* w = host_.window(captured_); w && w->isVisible()) target = w;
        }
        // A press outside our windows stores 0, so no later drag is redirected to one of ours.
        if (isButton && down) captured_ = target ? target->number() : 0;
        // A press on another application's window or the desktop takes the keyboard from
        // our key window.
        if (isButton && down && !target) {
            for (auto& [n, w] : host_.windows_)
                if (w->isKey()) {
                    w->loseKey();
                    break;
                }
        }
        // Cleared only after the target is chosen, so the release itself still reaches the window
        // that was pressed.
        if (isButton && !down) captured_ = 0;
        // Leaving one of our windows tells it, so its views can end their hover.
        const WindowNumber now = target ? target->number() : 0;
        // Compares with the target, not the raw position: during a held drag the target stays the
        // pressed window, so it gets no exit until the hold is over.
        if (hovered_ && hovered_ != now) {
            if (SimWindow* w = host_.window(hovered_); w && w->content()) {
                InputEvent exited = event;
                exited.type = T::mouseExited;
                exited.window = hovered_;
                // Content receives locations relative to its window's origin; one outside the
                // window can be negative or exceed its size.
                exited.location = {event.location.x - w->frame().x,
                                   event.location.y - w->frame().y};
                w->content()->handle(exited);
            }
        }
        hovered_ = now;
    } else {
        // Events other than mouse events ignore the pointer and go to the visible key window.
        for (auto& [n, w] : host_.windows_)
            if (w->isKey() && w->isVisible()) target = w;
    }

    if (!target) {
        event.window = 0;
        // Matching monitors are copied first, so a handler may add or remove monitors without
        // upsetting the loop.
        std::vector<SimWindowHost::GlobalEntry> monitors;
        for (auto& [id, m] : host_.global_)
            if (m.mask & maskOf(event.type)) monitors.push_back(m);
        for (auto& m : monitors) m.handler(event);
        delivered_.push_back({event, 0, false, false});
        return;
    }

    event.window = target->number();
    std::vector<SimWindowHost::LocalEntry> monitors;
    for (auto& [id, m] : host_.local_)
        if (m.mask & maskOf(event.type)) monitors.push_back(m);
    for (auto& m : monitors) {
        auto passed = m.handler(event);
        // A monitor that answers nothing ends the delivery: later monitors and the content do not
        // see the event, and it is recorded as dropped.
        if (!passed) {
            delivered_.push_back({event, target->number(), true, false});
            return;
        }
        // The next monitor and the content get this monitor's version of the event.
        event = *passed;
    }
    delivered_.push_back({event, target->number(), false, false});
    using T = InputEvent::Type;
    if (moving_ && (event.type == T::leftMouseDragged || event.type == T::leftMouseUp)) {
        // The window follows the pointer; its content sees nothing of the drag.
        SimWindow* moved = host_.window(moving_->window);
        if (moved) {
            ScreenRect f = moved->frame();
            // Measured from the press rather than from the last event, so errors do not add up:
            // origin x 100, pressed at 300, pointer now at 350 gives 150.
            f.x = moving_->origin.x + event.location.x - moving_->pressedAt.x;
            f.y = moving_->origin.y + event.location.y - moving_->pressedAt.y;
            moved->setFrame(f);
        }
        if (event.type == T::leftMouseUp) moving_.reset();
        // If the dragged window has gone or is not the target, the event carries on to the
        // target's content as usual.
        if (moved == target) return;
    }
    bool taken = false;
    if (auto content = target->content()) {
        InputEvent local = event;
        local.location = {event.location.x - target->frame().x,
                          event.location.y - target->frame().y};
        taken = content->handle(local);
    }
    // A background drag starts only when the content did not take the press, so controls in such a
    // window keep working.
    if (event.type == T::leftMouseDown && !taken && target->managedStyle() &&
        target->managedStyle()->movableByBackground)
        moving_ = BackgroundDrag{
            target->number(), event.location, {target->frame().x, target->frame().y}};
}

void EventInjector::click(ScreenPoint at) {
    InputEvent down;
    down.type = InputEvent::Type::leftMouseDown;
    down.location = at;
    down.clickCount = 1;
    // inject takes a copy, so `down` keeps its zero timestamp and the release gets a time of its
    // own.
    inject(down);
    InputEvent up = down;
    up.type = InputEvent::Type::leftMouseUp;
    inject(up);
}

}  // namespace orvane::platform
