#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "Concurrency/Scheduler.h"
#include "InputEvent.h"
#include "KeyChord.h"
#include "Support/Clock.h"
#include "TapEvent.h"

namespace orvane::platform {

/// Where a new tap joins the chain of taps: before or after those already there.
enum class TapPlacement : std::uint8_t { head, tail };

/// One event tap: a callback that sees the events of its mask before any application and
/// answers, for each, the event to deliver (the same one to pass it, a changed one to
/// replace it) or none to drop it. A dropped event reaches nothing after the tap.
///
/// The callback runs on the thread that serves the tap with `run` (the tap's own thread), or
/// on a queue named with `serveOn` (the main queue); until either, the backend calls it on
/// its own input thread. Callbacks of one tap
/// never run concurrently. A tap that does not answer within its backend's time-out is
/// switched off, the event passes, and its callback hears a `disabledByTimeout` notice
/// once it returns; switching it back on is the callback's business.
///
/// Backends make taps (`EventTaps::createTap`); users hold them through `shared_ptr`.
/// Every member may be called from any thread.
class EventTap {
  public:
    using Callback = std::function<std::optional<TapEvent>(const TapEvent&)>;

    EventTap(TapPlacement placement, EventMask mask, Callback callback);
    ~EventTap();
    EventTap(const EventTap&) = delete;
    EventTap& operator=(const EventTap&) = delete;

    TapPlacement placement() const { return placement_; }
    EventMask mask() const { return mask_; }
    bool wants(InputEvent::Type type) const { return (mask_ & maskOf(type)) != 0; }

    void setEnabled(bool enabled);
    bool isEnabled() const;
    /// Ends the tap for good: no callback starts after it, and `run` returns.
    void invalidate();
    bool isValid() const;

    /// One timer served between callbacks: `deadline` says when it is next due on `clock`'s
    /// uptime (none: not armed) and `fire` runs once that time has come. Both run on the
    /// serving thread only, never during a callback, so they share the callback's state
    /// without a lock.
    struct Timer {
        const Clock* clock = nullptr;
        std::function<std::optional<std::chrono::steady_clock::time_point>()> deadline;
        std::function<void()> fire;
    };

    /// Serves the callback on the calling thread until the tap is invalidated.
    void run();
    /// The same, also waking for `timer`.
    void run(const Timer& timer);

    /// Serves the callback as tasks of `queue` (which must outlive the tap): an event
    /// decided on another thread is handed to the queue and waited for, within the
    /// backend's time-out; one decided on a thread for which `onQueue` answers true runs
    /// there at once.
    void serveOn(Scheduler& queue, std::function<bool()> onQueue);
    bool isServed() const;

    /// The key chords a key tap wants to see (`EventTaps::setKeys`); backends that can only
    /// grab chords deliver no other keys to it.
    std::vector<KeyChord> keys() const;
    /// For backends: records the chords `EventTaps::setKeys` was given.
    void storeKeys(std::vector<KeyChord> keys);

    /// For backends: the tap's answer to one event, from its serving thread when one runs
    /// (waiting at most `timeout`; none: as long as it takes), else from this thread. An
    /// invalid or switched-off tap, and one that timed out, pass the event.
    std::optional<TapEvent> decide(const TapEvent& event,
                                   std::optional<std::chrono::milliseconds> timeout);
    /// For backends: tells the callback that the tap was switched off (`kind` is a notice).
    void notifyDisabled(TapEvent::Kind kind);
    /// For backends: called after the tap was switched on or off or invalidated, on the
    /// thread that did it (never under the tap's lock).
    void setChangeHandler(std::function<void()> handler);

  private:
    /// Runs the change handler; after invalidation, for the last time.
    void changed();
    /// `decide` through the serving queue, from another thread.
    std::optional<TapEvent> decideOnQueue(const TapEvent& event,
                                          std::optional<std::chrono::milliseconds> timeout,
                                          std::unique_lock<std::mutex>& lock);

    const TapPlacement placement_;
    const EventMask mask_;
    Callback callback_;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool enabled_ = true;
    bool valid_ = true;
    std::optional<std::thread::id> server_;
    /// The event handed to the serving thread, by sequence number, and its answer.
    std::uint64_t sequence_ = 0;
    std::optional<std::pair<std::uint64_t, TapEvent>> job_;
    std::optional<std::pair<std::uint64_t, std::optional<TapEvent>>> answer_;
    std::optional<TapEvent::Kind> notice_;
    std::function<void()> onChange_;
    /// Serialises callbacks made outside the serving thread.
    std::mutex inline_;
    Scheduler* queue_ = nullptr;
    std::function<bool()> onQueue_;
    /// Cleared on invalidation; tasks on the serving queue check it before calling back.
    std::shared_ptr<std::atomic<bool>> live_ = std::make_shared<std::atomic<bool>>(true);
    std::vector<KeyChord> keys_;
};

}  // namespace orvane::platform
