#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "Diagnostics/InputTrace.h"
#include "EventTaps.h"
#include "Gestures/FourFingerInputPolicy.h"
#include "Gestures/MultitouchGestureMonitor.h"
#include "Support/Clock.h"
#include "SystemUI.h"

namespace orvane {

/// Keeps clicks, drags and scrolls from reaching applications while a four-finger hand
/// rests on the trackpad: a session event tap on a thread of its own sees every left-button
/// and scroll event first and asks `FourFingerInputPolicy` what to do with it. A press with
/// three fingers down is held back for at most `holdWindow` and then replayed, marked, or
/// thrown away when the hand forms; every event carrying `marker` passes untouched.
///
/// The policy, the held events and the hold deadline belong to the tap's thread: the tap's
/// callback and the hold timer both run there (or, after `installOnCallingThread`, on
/// whichever thread injects and calls `fireHoldTimerIfDue`), so they need no lock. The
/// hand is read under the monitor's lock. There is no stop: the tap runs until the guard
/// goes or the registry of taps invalidates it.
class FourFingerInputGuard {
  public:
    /// Keeps the tap's invalidation with the program's registry of taps (run at once after a
    /// lost permission).
    using TrackPort = std::function<std::uint64_t(std::function<void()> invalidate)>;

    struct Services {
        platform::EventTaps& taps;
        /// The runtime's clock: uptime for scroll ownership and the hold deadline.
        const Clock& clock;
        platform::SystemUI& ui;
        InputTrace& trace;
        TrackPort track;
    };

    /// The source user-data value of the events this program posts itself.
    static constexpr std::int64_t marker = 0x4F525641;
    static constexpr platform::EventMask mask =
        platform::maskOf(platform::InputEvent::Type::scrollWheel) |
        platform::maskOf(platform::InputEvent::Type::leftMouseDown) |
        platform::maskOf(platform::InputEvent::Type::leftMouseDragged) |
        platform::maskOf(platform::InputEvent::Type::leftMouseUp);

    FourFingerInputGuard(Services services, std::weak_ptr<MultitouchGestureMonitor> hand);
    /// Ends the tap and waits for its thread.
    ~FourFingerInputGuard();
    FourFingerInputGuard(const FourFingerInputGuard&) = delete;
    FourFingerInputGuard& operator=(const FourFingerInputGuard&) = delete;

    /// Starts the guard's thread, which makes the tap and serves it with the hold timer.
    /// Once.
    void start();
    /// For tests: makes the tap on the calling thread and serves nothing, so its callback
    /// runs on the injecting thread and the hold window ends only in `fireHoldTimerIfDue`.
    void installOnCallingThread();
    /// Ends the hold window when its deadline has passed on the clock.
    void fireHoldTimerIfDue();
    /// Whether a live tap is installed.
    bool isInstalled() const;

  private:
    using Action = FourFingerInputPolicy::Action;
    using Deadline = std::chrono::steady_clock::time_point;

    void runTap();
    std::shared_ptr<platform::EventTap> installTap();
    std::optional<platform::TapEvent> filter(const platform::TapEvent& event);
    std::optional<platform::TapEvent> apply(Action action, const platform::TapEvent& event);
    void scheduleHoldExpiry();
    void holdExpired();
    void replayHeld();

    Services services_;
    std::weak_ptr<MultitouchGestureMonitor> hand_;
    bool started_ = false;

    // The tap's thread.
    FourFingerInputPolicy policy_;
    std::vector<platform::TapEvent> held_;
    std::optional<Deadline> holdDeadline_;

    mutable std::mutex tapLock_;
    std::shared_ptr<platform::EventTap> tap_;
    std::thread thread_;
};

}  // namespace orvane
