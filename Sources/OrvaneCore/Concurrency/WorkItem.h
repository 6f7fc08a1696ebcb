#pragma once

#include <functional>
#include <mutex>

namespace orvane {

/// A piece of work that can be cancelled until it starts. Cancelling releases the work's
/// captures at once; cancelling a running or finished item changes nothing.
class WorkItem {
  public:
    explicit WorkItem(std::function<void()> work) : work_(std::move(work)) {}
    WorkItem(const WorkItem&) = delete;
    WorkItem& operator=(const WorkItem&) = delete;

    void cancel();
    bool isCancelled() const;
    /// Runs the work unless it was cancelled or has run already.
    void perform();

  private:
    mutable std::mutex mutex_;
    std::function<void()> work_;
    bool cancelled_ = false;
};

}  // namespace orvane
