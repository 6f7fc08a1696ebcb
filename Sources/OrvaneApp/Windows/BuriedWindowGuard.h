#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include "Concurrency/Scheduler.h"
#include "Diagnostics/InputTrace.h"
#include "Geometry.h"
#include "Model/OrvaneState.h"
#include "Runtime.h"
#include "Windows/ListedWindow.h"

namespace orvane {

/// Raises pop-ups (transient windows) that the windows in front of them leave buried. It
/// measures them a moment after they are named, after their application is activated and
/// after one was brought forward on request, by the share of each covered by the windows
/// in front of it, and raises those covered by half or more. A pop-up on a workspace that
/// is not shown is never raised; one not on screen is looked at again a few times.
///
/// Measurements run on a serial queue of the guard's own, off the model lock; the guard
/// reaches the daemon only through its callbacks, which must not call back into the guard
/// synchronously from that queue in a way that waits for it. `check` and `verifyShown`
/// may be called from any thread, the others too; the raise record is under a lock of
/// its own that is never held while a callback, the window list or the trace runs.
/// References given at construction must outlive the guard.
class BuriedWindowGuard {
  public:
    using ReadState = std::function<OrvaneState()>;
    using Raise = std::function<void(platform::WindowNumber)>;
    using IsTransitioning = std::function<bool()>;
    /// The on-screen windows front to back, as the window-list service answers them.
    using OnScreenWindows = std::function<std::vector<ListedWindow>()>;

    static constexpr const char* queueLabel = "com.kelvora.orvane.buried-windows";
    static constexpr double checkDelay = 0.2;
    /// Checks in a row that may find a window off screen before it is given up.
    static constexpr int maxAttempts = 3;
    static constexpr double recentRaise = 1.5;
    static constexpr double verifiedMemory = 5.0;
    static constexpr std::int64_t samples = 16;

    /// `readState` gives the current model (read under the model lock), `raise` brings a
    /// window to the front (the daemon's focus request), `isTransitioning` is true while a
    /// workspace switch settles.
    BuriedWindowGuard(ReadState readState, Raise raise, IsTransitioning isTransitioning,
                      platform::Runtime& runtime, OnScreenWindows onScreenWindows,
                      InputTrace& trace);
    /// Drops the measurements not yet started and waits for one that runs.
    ~BuriedWindowGuard();
    BuriedWindowGuard(const BuriedWindowGuard&) = delete;
    BuriedWindowGuard& operator=(const BuriedWindowGuard&) = delete;

    /// Measures these windows `checkDelay` from now, together with every window named
    /// before that measurement starts. Returns at once.
    void check(const std::vector<platform::WindowNumber>& windows);
    /// Checks the pop-ups of the application that the model shows; nothing during a
    /// workspace switch. Reads the state once.
    void appActivated(platform::Pid pid);
    /// Whether the last raise of a pop-up was of this process less than `recentRaise` ago.
    bool recentlyRaised(platform::Pid pid) const;
    /// Records a raise of a pop-up of this process now; the effect execution calls it when
    /// it focuses a transient window, before `verifyShown`.
    void noteRaise(platform::Pid pid);
    /// Measures one window once more after `delay` seconds, unless it got this check less
    /// than `verifiedMemory` ago. Returns at once.
    void verifyShown(platform::WindowNumber window, double delay);

  private:
    struct LastRaise {
        platform::Pid pid = 0;
        std::chrono::steady_clock::time_point at;
    };

    void surface(const std::set<platform::WindowNumber>& windows);
    double secondsSince(std::chrono::steady_clock::time_point at) const;

    const ReadState readState_;
    const Raise raise_;
    const IsTransitioning isTransitioning_;
    platform::Runtime& runtime_;
    const OnScreenWindows onScreenWindows_;
    InputTrace& trace_;

    mutable std::mutex raiseLock_;
    std::optional<LastRaise> lastRaise_;  ///< under `raiseLock_`

    // Only on `queue_`.
    std::set<platform::WindowNumber> pending_;
    std::map<platform::WindowNumber, int> attempts_;
    bool scheduled_ = false;
    std::map<platform::WindowNumber, std::chrono::steady_clock::time_point> verified_;

    /// Ended first in the destructor: its tasks use every field above. Tasks reach the
    /// queue through `queue_` only, so ending the owner never races with them.
    std::shared_ptr<Scheduler> queueOwner_;
    Scheduler& queue_;
};

}  // namespace orvane
