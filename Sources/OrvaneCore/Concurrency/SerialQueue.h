#pragma once

#include <memory>
#include <string>

#include "Concurrency/QualityOfService.h"
#include "Concurrency/Scheduler.h"

namespace orvane {

/// A serial queue with one worker thread of its own and a heap of due times on the steady
/// clock. The worker starts with the queue; destroying the queue waits for the task that is
/// running and discards every task that has not started (delayed or not).
class SerialQueue final : public Scheduler {
  public:
    /// `label` is the queue's full name; the worker thread is named after its last
    /// dot-separated component, cut to the 15 bytes Linux allows.
    explicit SerialQueue(std::string label, QualityOfService qos = QualityOfService::unspecified);
    ~SerialQueue() override;
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const std::string& label() const override;
    QualityOfService qualityOfService() const { return qos_; }

    void async(Task task) override;
    std::shared_ptr<WorkItem> asyncAfter(std::chrono::nanoseconds delay, Task task) override;
    [[nodiscard]] bool sync(Task task) override;
    bool isCurrent() const override;

    /// The worker thread's name for a queue label.
    static std::string threadName(const std::string& label);

  private:
    struct Core;
    static void runWorker(std::shared_ptr<Core> core);

    std::shared_ptr<Core> core_;
    QualityOfService qos_;
};

}  // namespace orvane
