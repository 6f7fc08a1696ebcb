/*
 * Moves the work out under the mutex and runs or destroys it only after unlocking, so the work and
 * its captures may call back into the item without deadlock.
 */
#include "Concurrency/WorkItem.h"

namespace orvane {

void WorkItem::cancel() {
    std::function<void()> released;
    {
        std::lock_guard lock(mutex_);
        cancelled_ = true;
        released = std::move(work_);
        work_ = nullptr;
    }
}

bool WorkItem::isCancelled() const {
    std::lock_guard lock(mutex_);
    return cancelled_;
}

void WorkItem::perform() {
    std::function<void()> work;
    {
        std::lock_guard lock(mutex_);
        if (cancelled_ || !work_) return;
        work = std::move(work_);
        work_ = nullptr;
    }
    work();
}

}  // namespace orvane
