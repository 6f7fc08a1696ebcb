#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "Concurrency/WorkItem.h"

namespace orvane {

/// A serial executor: tasks run one at a time, in the order of their due times (tasks due at
/// the same time in the order they were posted). `SerialQueue` runs them on a thread of its
/// own; `ManualScheduler` runs them on virtual time for tests. Tasks must not throw.
class Scheduler {
  public:
    using Task = std::function<void()>;

    virtual ~Scheduler() = default;

    /// The queue's name, for diagnostics ("com.kelvora.orvane.checkpoint").
    virtual const std::string& label() const = 0;

    /// Runs `task` as soon as the tasks before it have run.
    virtual void async(Task task) = 0;

    /// Runs `task` once `delay` has passed; the returned item cancels it until it starts.
    virtual std::shared_ptr<WorkItem> asyncAfter(std::chrono::nanoseconds delay, Task task) = 0;

    /// Runs `task` after the tasks already due and returns when it has run. Called from a task
    /// of this same scheduler it would wait for itself forever: it then runs nothing and
    /// returns false.
    [[nodiscard]] virtual bool sync(Task task) = 0;

    /// True on the thread while it runs a task of this scheduler.
    virtual bool isCurrent() const = 0;
};

/// Seconds as the delay type of `asyncAfter`. Negative and non-finite values count as no
/// delay; anything beyond a century is a century.
std::chrono::nanoseconds delayFromSeconds(double seconds);

}  // namespace orvane
