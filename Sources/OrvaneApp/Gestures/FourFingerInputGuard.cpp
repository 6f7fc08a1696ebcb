/*
 * Judges left-button and scroll events before applications get them. An input event enters through
 * filter, which reads the state of the hand from the monitor and asks the policy for an action;
 * apply then carries it out on the held events and the hold deadline. The tap's run loop is given
 * that deadline, and when it passes the policy is asked again with the window's end as the input.
 * Events posted from here carry marker and so pass filter unjudged on their way back. tap_ is used
 * from more than one thread and is guarded by tapLock_.
 */
#include "Gestures/FourFingerInputGuard.h"

#include <pthread.h>

#include <string>

namespace orvane {

namespace {

using Type = platform::InputEvent::Type;
using Input = FourFingerInputPolicy::Input;

// These are compared for equality, not as bits. Scroll and momentum phases are separate fields, so
// 4 or 8 in the one and 3 in the other each mark an end.
constexpr std::uint8_t scrollBegan = 1, scrollEnded = 4, scrollCancelled = 8, momentumEnd = 3;

}  // namespace

FourFingerInputGuard::FourFingerInputGuard(Services services,
                                           std::weak_ptr<MultitouchGestureMonitor> hand)
    : services_(std::move(services)), hand_(std::move(hand)) {}

FourFingerInputGuard::~FourFingerInputGuard() {
    std::shared_ptr<platform::EventTap> tap;
    {
        std::lock_guard guard(tapLock_);
        tap = tap_;
    }
    if (tap) tap->invalidate();
    // The thread uses this object, so it has to finish before the members are destroyed. Without
    // start there is no thread, and joining an empty std::thread would throw.
    if (thread_.joinable()) thread_.join();
}

void FourFingerInputGuard::start() {
    // The flag is shared with installOnCallingThread, so whichever runs first shuts out the other.
    // It is set before the tap exists: a failed creation is not tried again by a second call.
    if (started_) return;
    started_ = true;
    thread_ = std::thread([this] {
        // The label "com.kelvora.orvane.input-guard" does not fit a Linux thread name.
        pthread_setname_np(pthread_self(), "orvane-inguard");
        runTap();
    });
}

void FourFingerInputGuard::installOnCallingThread() {
    if (started_) return;
    started_ = true;
    installTap();
}

std::shared_ptr<platform::EventTap> FourFingerInputGuard::installTap() {
    auto tap =
        services_.taps.createTap(platform::TapPlacement::head, mask,
                                 [this](const platform::TapEvent& event) { return filter(event); });
    if (!tap) {
        services_.ui.systemLog("Orvane: input guard unavailable (Accessibility not granted)");
        services_.trace.log([] { return std::string("tap create FAILED"); });
        return nullptr;
    }
    services_.trace.log([] { return std::string("tap installed"); });
    {
        std::lock_guard guard(tapLock_);
        tap_ = tap;
    }
    // The registry gets a weak pointer, so it does not keep the tap alive and a late invalidation
    // of a tap that is gone does nothing.
    if (services_.track)
        services_.track([weak = std::weak_ptr(tap)] {
            if (auto live = weak.lock()) live->invalidate();
        });
    return tap;
}

void FourFingerInputGuard::runTap() {
    auto tap = installTap();
    if (!tap) return;
    platform::EventTap::Timer timer;
    timer.clock = &services_.clock;
    // Passed as a function because events set and clear holdDeadline_ while run is still going on.
    timer.deadline = [this] { return holdDeadline_; };
    timer.fire = [this] { fireHoldTimerIfDue(); };
    tap->run(timer);
}

bool FourFingerInputGuard::isInstalled() const {
    std::lock_guard guard(tapLock_);
    return tap_ && tap_->isValid();
}

std::optional<platform::TapEvent> FourFingerInputGuard::filter(const platform::TapEvent& event) {
    // A notice of another kind is not judged. It switches the tap on again, since a disabled tap
    // would see no further input, and goes on unchanged.
    if (event.kind != platform::TapEvent::Kind::input) {
        std::shared_ptr<platform::EventTap> tap;
        {
            std::lock_guard guard(tapLock_);
            tap = tap_;
        }
        if (tap) tap->setEnabled(true);
        return event;
    }
    // Replayed events and the release made in apply come back through this tap. Judging them again
    // could hold or drop them a second time.
    if (event.marker == marker) return event;
    Input input;
    const bool isScroll = event.type == Type::scrollWheel;
    switch (event.type) {
        case Type::leftMouseDown:
            input = Input::mouseDown();
            break;
        case Type::leftMouseUp:
            input = Input::mouseUp();
            break;
        case Type::leftMouseDragged:
            input = Input::mouseDragged();
            break;
        case Type::scrollWheel:
            // The first argument says that the scroll ends, the second that it starts. An event
            // with both phases 0, such as a plain wheel step, counts as a start: phases 0 and 0
            // give (false, true), while 0 and 3 give (true, false).
            input = Input::scroll(event.scrollPhase == scrollEnded ||
                                      event.scrollPhase == scrollCancelled ||
                                      event.momentumPhase == momentumEnd,
                                  event.scrollPhase == scrollBegan ||
                                      (event.scrollPhase == 0 && event.momentumPhase == 0));
            break;
        default:
            return event;
    }
    const auto hand = hand_.lock();
    bool owned = false;
    // Scrolling counts as owned for a while after the last owned frame, but a click only while the
    // hand is there. With the monitor gone, nothing is owned and the touch count is 0.
    if (hand)
        owned =
            isScroll ? hand->ownsHandForScroll(services_.clock.uptimeSeconds()) : hand->ownsHand();
    const std::int64_t touches = hand ? hand->lastTouchCount() : 0;
    const Action action = policy_.decide(input, owned, touches);
    services_.trace.log([&] {
        std::string line = "event " + std::to_string(static_cast<int>(event.type));
        if (isScroll)
            line += " sp=" + std::to_string(event.scrollPhase) +
                    " mp=" + std::to_string(event.momentumPhase) +
                    " dy=" + std::to_string(event.deltaY) + " dx=" + std::to_string(event.deltaX);
        return line + " touches=" + std::to_string(touches) +
               " owned=" + (owned ? "true" : "false") + " -> " +
               std::string(FourFingerInputPolicy::name(action));
    });
    return apply(action, event);
}

std::optional<platform::TapEvent> FourFingerInputGuard::apply(Action action,
                                                              const platform::TapEvent& event) {
    switch (action) {
        case Action::pass:
            return event;
        case Action::drop:
            return std::nullopt;
        case Action::hold:
            // Only the first held event starts the window. Later ones join it without moving the
            // deadline, so a press is not delayed further by the drags that follow it.
            if (held_.empty()) scheduleHoldExpiry();
            held_.push_back(event);
            return std::nullopt;
        case Action::replayHeld:
            // The current event joins the queue last and goes out as a marked copy, which keeps
            // the order: a held press and drag followed by a release are posted as press, drag,
            // release. The original is swallowed, or it would arrive twice.
            held_.push_back(event);
            replayHeld();
            return std::nullopt;
        case Action::discardHeld:
            holdDeadline_.reset();
            held_.clear();
            return std::nullopt;
        case Action::endDeliveredDrag: {
            // The release takes the place of the current event, at its position and time, so that
            // an application that saw the press is not left with the button down.
            platform::TapEvent release;
            release.type = Type::leftMouseUp;
            release.location = event.location;
            release.timestamp = event.timestamp;
            release.marker = marker;
            services_.taps.post(release);
            return std::nullopt;
        }
    }
    return event;
}

void FourFingerInputGuard::scheduleHoldExpiry() {
    holdDeadline_ = services_.clock.uptime() +
                    std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                        std::chrono::duration<double>(FourFingerInputPolicy::holdWindow));
}

void FourFingerInputGuard::fireHoldTimerIfDue() {
    // A clock reading equal to the deadline already counts as expired.
    if (!holdDeadline_ || services_.clock.uptime() < *holdDeadline_) return;
    holdExpired();
}

void FourFingerInputGuard::holdExpired() {
    holdDeadline_.reset();
    const auto hand = hand_.lock();
    const bool owned = hand && hand->ownsHand();
    const std::int64_t touches = hand ? hand->lastTouchCount() : 0;
    // The hand is read afresh, since it may have formed after the press was held; that decides
    // between throwing the events away and replaying them.
    switch (policy_.decide(Input::holdExpired(), owned, touches)) {
        case Action::discardHeld:
            held_.clear();
            break;
        case Action::replayHeld:
            replayHeld();
            break;
        default:
            break;
    }
}

void FourFingerInputGuard::replayHeld() {
    holdDeadline_.reset();
    // The queue is emptied and the deadline cleared before the first post, so an event held after
    // this starts a window of its own.
    std::vector<platform::TapEvent> events = std::move(held_);
    held_.clear();
    for (platform::TapEvent& event : events) {
        event.marker = marker;
        services_.taps.post(event);
    }
}

}  // namespace orvane
