#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Concurrency/Scheduler.h"
#include "Support/Clock.h"

namespace orvane {

/// A scheduler on virtual time for tests: nothing runs until the test says so. Due times are
/// read from a `ManualClock`, and `advance` moves that clock forward task by task, so code
/// that reads the same clock sees the time each task was due at.
class ManualScheduler final : public Scheduler {
  public:
    explicit ManualScheduler(ManualClock& clock, std::string label = "manual");

    const std::string& label() const override { return label_; }
    void async(Task task) override;
    std::shared_ptr<WorkItem> asyncAfter(std::chrono::nanoseconds delay, Task task) override;
    /// Runs the tasks already due, then `task`, on the calling thread.
    [[nodiscard]] bool sync(Task task) override;
    bool isCurrent() const override;

    /// Moves the clock forward by `by`, running every task that falls due on the way (and
    /// tasks those post, when due in the span), each with the clock at its due time.
    void advance(std::chrono::nanoseconds by);
    void advance(double seconds) { advance(delayFromSeconds(seconds)); }
    /// Runs the tasks due now.
    void runDue() { advance(std::chrono::nanoseconds{0}); }
    /// Tasks waiting, cancelled ones included until their time comes.
    std::size_t pendingCount() const;

  private:
    struct Entry {
        std::chrono::steady_clock::time_point due;
        uint64_t sequence;
        std::shared_ptr<WorkItem> item;
    };
    void post(std::chrono::steady_clock::time_point due, std::shared_ptr<WorkItem> item);
    /// Takes the earliest task due by `limit`, if any.
    std::shared_ptr<WorkItem> takeDue(std::chrono::steady_clock::time_point limit,
                                      std::chrono::steady_clock::time_point& due);
    void run(const std::shared_ptr<WorkItem>& item);

    ManualClock& clock_;
    std::string label_;
    mutable std::mutex mutex_;
    std::vector<Entry> pending_;
    uint64_t nextSequence_ = 0;
    int depth_ = 0;
    std::thread::id runner_;
};

}  // namespace orvane
