#pragma once

namespace orvane::platform {

/// Counts work handed to other queues so that a caller can wait for it with a time-out
/// (what a dispatch group is for). Every `enter` needs one `leave`, from any thread.
class TaskGroup {
  public:
    virtual ~TaskGroup() = default;
    virtual void enter() = 0;
    virtual void leave() = 0;
    /// Blocks until every entered task has left or `seconds` have passed on the runtime's
    /// clock; true when all have left.
    virtual bool wait(double seconds) = 0;
};

}  // namespace orvane::platform
