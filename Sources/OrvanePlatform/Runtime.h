#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Concurrency/QualityOfService.h"
#include "Concurrency/Scheduler.h"
#include "GlobalQueue.h"
#include "Subscription.h"
#include "Support/Clock.h"
#include "TaskGroup.h"

namespace orvane::platform {

/// The process's run loop and executors: the main queue (run by the main loop on the main
/// thread), serial queues, the global concurrent queues, timers, signals and sleeping.
/// Everything that waits reads `clock()`, so a virtual-time runtime drives it all in tests.
class Runtime {
  public:
    virtual ~Runtime() = default;

    virtual Clock& clock() = 0;

    /// The queue the main loop runs. `sync` onto it from the main thread refuses (false).
    virtual Scheduler& mainQueue() = 0;
    /// True on the thread that runs (or will run) the main loop.
    virtual bool onMainThread() const = 0;
    /// Runs the main queue on the calling thread until `stopMainLoop`.
    virtual void runMainLoop() = 0;
    /// Makes `runMainLoop` return after the task that is running; any thread.
    virtual void stopMainLoop() = 0;
    /// A modal wait: runs the main queue on the main thread, inside the task that calls it,
    /// until `done` answers true (asked after each task) or the main loop is asked to stop
    /// (the stop then still ends the outer loop). A virtual-time runtime also returns once
    /// nothing is left to run.
    virtual void runNestedLoop(const std::function<bool()>& done) = 0;

    /// A new serial queue; it lives as long as the returned pointer's last copy.
    virtual std::shared_ptr<Scheduler> serialQueue(std::string label, QualityOfService qos) = 0;
    /// The process-wide concurrent queue of a quality of service.
    virtual GlobalQueue& globalQueue(QualityOfService qos) = 0;

    /// Runs `handler` on `queue` first after `firstDelay` seconds, then every `interval`
    /// seconds measured from the previous due time, until the subscription ends. `queue`
    /// must outlive the subscription.
    Subscription repeatingTimer(Scheduler& queue, double firstDelay, double interval,
                                std::function<void()> handler);

    /// Delivers `signo` to `handler` on the main queue instead of its default action; the
    /// default comes back when the subscription ends.
    virtual Subscription onSignal(int signo, std::function<void()> handler) = 0;

    /// Blocks the calling thread for `seconds` (a virtual-time runtime moves its clock).
    virtual void sleepFor(double seconds) = 0;

    /// A new group for waiting on work of other queues with a time-out.
    virtual std::shared_ptr<TaskGroup> makeGroup() = 0;
};

}  // namespace orvane::platform
