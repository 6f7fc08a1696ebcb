#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "Concurrency/QualityOfService.h"
#include "Concurrency/WorkItem.h"

namespace orvane::platform {

/// A concurrent queue: tasks may run at the same time as each other, each on a thread of
/// the runtime's choosing. There is no `sync`: waiting for concurrent work is the caller's
/// business. Tasks must not throw.
class GlobalQueue {
  public:
    using Task = std::function<void()>;

    virtual ~GlobalQueue() = default;
    virtual const std::string& label() const = 0;
    virtual QualityOfService qualityOfService() const = 0;
    virtual void async(Task task) = 0;
    /// Runs `task` once `delay` has passed; the item cancels it until it starts.
    virtual std::shared_ptr<WorkItem> asyncAfter(std::chrono::nanoseconds delay, Task task) = 0;
};

}  // namespace orvane::platform
