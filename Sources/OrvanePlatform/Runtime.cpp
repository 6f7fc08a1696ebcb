/*
 * Builds a repeating timer out of one-shot delayed tasks on a scheduler. Each task runs the
 * handler and then schedules its successor, until the returned subscription cancels the shared
 * state. The cancelled flag, due time and pending task are touched under one mutex, so cancelling
 * may race with a firing.
 */
#include "Runtime.h"

#include <atomic>
#include <mutex>

namespace orvane::platform {

namespace {

/// One repeating timer: each firing schedules the next one from the previous due time, so
/// a late firing does not push every later one back.
struct TimerState : std::enable_shared_from_this<TimerState> {
    Scheduler& queue;
    Clock& clock;
    std::chrono::nanoseconds interval;
    std::function<void()> handler;
    std::mutex mutex;
    bool cancelled = false;
    std::shared_ptr<WorkItem> next;
    std::chrono::steady_clock::time_point due;

    TimerState(Scheduler& q, Clock& c, std::chrono::nanoseconds i, std::function<void()> h)
        : queue(q), clock(c), interval(i), handler(std::move(h)) {}

    void schedule(std::chrono::steady_clock::time_point at) {
        std::lock_guard lock(mutex);
        if (cancelled) return;
        due = at;
        // A due time already past gives a zero delay, so a timer that fell behind catches up.
        auto delay = std::max(at - clock.uptime(), std::chrono::steady_clock::duration::zero());
        // The queued task holds the state weakly, so it does not keep a timer alive whose
        // subscription has let go of it.
        std::weak_ptr<TimerState> weak = shared_from_this();
        next = queue.asyncAfter(delay, [weak] {
            if (auto self = weak.lock()) self->fire();
        });
    }

    void fire() {
        std::chrono::steady_clock::time_point firedDue;
        {
            std::lock_guard lock(mutex);
            if (cancelled) return;
            // Due at 10.0 s with a 1 s interval, a firing at 10.3 s still aims for 11.0 s.
            firedDue = due;
        }
        // Called without the lock, so the handler may cancel its own timer; schedule then sees the
        // flag and stops.
        handler();
        // A zero interval would spin; such a timer fires once.
        if (interval > std::chrono::nanoseconds::zero()) schedule(firedDue + interval);
    }

    void cancel() {
        std::shared_ptr<WorkItem> pending;
        {
            std::lock_guard lock(mutex);
            cancelled = true;
            pending = std::move(next);
        }
        if (pending) pending->cancel();
    }
};

}  // namespace

Subscription Runtime::repeatingTimer(Scheduler& queue, double firstDelay, double interval,
                                     std::function<void()> handler) {
    auto state = std::make_shared<TimerState>(queue, clock(), delayFromSeconds(interval),
                                              std::move(handler));
    state->schedule(clock().uptime() + delayFromSeconds(firstDelay));
    return Subscription([state] { state->cancel(); });
}

}  // namespace orvane::platform
