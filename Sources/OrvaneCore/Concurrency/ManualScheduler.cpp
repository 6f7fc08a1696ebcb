/*
 * Posted work is kept with a due time and a sequence number, and runs on whichever thread calls
 * advance or sync. Both go through advance's loop, which takes the earliest due entry, moves the
 * clock to it and runs it. The mutex covers the pending list and the record of who is running, and
 * is released while a task runs so that the task can post more.
 */
#include "Concurrency/ManualScheduler.h"

#include <algorithm>

namespace orvane {

ManualScheduler::ManualScheduler(ManualClock& clock, std::string label)
    : clock_(clock), label_(std::move(label)) {}

void ManualScheduler::post(std::chrono::steady_clock::time_point due,
                           std::shared_ptr<WorkItem> item) {
    std::lock_guard lock(mutex_);
    pending_.push_back(Entry{due, nextSequence_++, std::move(item)});
}

void ManualScheduler::async(Task task) {
    post(clock_.uptime(), std::make_shared<WorkItem>(std::move(task)));
}

std::shared_ptr<WorkItem> ManualScheduler::asyncAfter(std::chrono::nanoseconds delay, Task task) {
    auto item = std::make_shared<WorkItem>(std::move(task));
    post(clock_.uptime() + std::max(delay, std::chrono::nanoseconds{0}), item);
    return item;
}

// Returns false without running the task when called from inside a task of this scheduler.
bool ManualScheduler::sync(Task task) {
    if (isCurrent()) return false;
    runDue();
    run(std::make_shared<WorkItem>(std::move(task)));
    return true;
}

bool ManualScheduler::isCurrent() const {
    std::lock_guard lock(mutex_);
    return depth_ > 0 && runner_ == std::this_thread::get_id();
}

std::shared_ptr<WorkItem> ManualScheduler::takeDue(std::chrono::steady_clock::time_point limit,
                                                   std::chrono::steady_clock::time_point& due) {
    std::lock_guard lock(mutex_);
    auto earliest =
        std::min_element(pending_.begin(), pending_.end(), [](const Entry& a, const Entry& b) {
            // Equal due times fall back to posting order, so tasks posted for the same instant run
            // first in, first out.
            return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
        });
    if (earliest == pending_.end() || earliest->due > limit) return nullptr;
    due = earliest->due;
    auto item = std::move(earliest->item);
    pending_.erase(earliest);
    return item;
}

void ManualScheduler::run(const std::shared_ptr<WorkItem>& item) {
    {
        std::lock_guard lock(mutex_);
        ++depth_;
        runner_ = std::this_thread::get_id();
    }
    item->perform();
    std::lock_guard lock(mutex_);
    // A count rather than a flag: when a task calls advance, the inner run ending leaves isCurrent
    // true for the outer task.
    --depth_;
}

void ManualScheduler::advance(std::chrono::nanoseconds by) {
    // The target is fixed before any task runs. Advancing 10 ms with a task due at 4 that posts
    // another 3 ms later stops the clock at 4, then 7, then 10.
    const auto target = clock_.uptime() + std::max(by, std::chrono::nanoseconds{0});
    std::chrono::steady_clock::time_point due;
    while (auto item = takeDue(target, due)) {
        auto now = clock_.uptime();
        if (due > now) clock_.advance(due - now);
        run(item);
    }
    auto now = clock_.uptime();
    if (target > now) clock_.advance(target - now);
}

std::size_t ManualScheduler::pendingCount() const {
    std::lock_guard lock(mutex_);
    return pending_.size();
}

}  // namespace orvane
