/*
 * Hands out a fixed number of slots and queues callers that find none free. The mutex guards the
 * count and the queue, and callbacks run after it is let go, because a callback may release its
 * slot in the same call and would lock the mutex again.
 */
#include "Overview/BackdropSlots.h"

namespace orvane {

int BackdropSlots::available() const {
    std::lock_guard lock(mutex_);
    return available_;
}

std::size_t BackdropSlots::waitingCount() const {
    std::lock_guard lock(mutex_);
    return waiting_.size();
}

void BackdropSlots::acquire(std::function<void()> holding) {
    {
        std::lock_guard lock(mutex_);
        if (available_ == 0) {
            waiting_.push_back(std::move(holding));
            return;
        }
        --available_;
    }
    holding();
}

void BackdropSlots::release() {
    std::function<void()> next;
    {
        std::lock_guard lock(mutex_);
        if (waiting_.empty()) {
            ++available_;
            return;
        }
        // The count stays as it is, since the slot changes hands without becoming free; a new
        // request can't slip in ahead of the waiter.
        next = std::move(waiting_.front());
        waiting_.pop_front();
    }
    next();
}

}  // namespace orvane
