#pragma once

#include <atomic>
#include <memory>

namespace orvane {

/// The cancelled mark of one piece of work that runs in steps on several threads (a capture
/// pass and its jobs): copies share one mark, which whoever started the work sets and the
/// steps test where they may stop. Cancelling never interrupts a step that is running. Any
/// thread.
class CancellationToken {
  public:
    CancellationToken() : cancelled_(std::make_shared<std::atomic<bool>>(false)) {}

    void cancel() const { cancelled_->store(true, std::memory_order_release); }
    bool isCancelled() const { return cancelled_->load(std::memory_order_acquire); }

  private:
    std::shared_ptr<std::atomic<bool>> cancelled_;
};

}  // namespace orvane
