#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orvane {

/// Runs tasks concurrently on reused worker threads. A task never waits for a busy worker:
/// when every worker is busy a new one starts, so one slow task holds up no other. Workers
/// that stay idle for `idleTimeout` end, down to none. Tasks must not throw.
class ConcurrentQueue {
  public:
    using Task = std::function<void()>;

    /// `threadName` names the workers (at most 15 bytes on Linux).
    explicit ConcurrentQueue(std::string threadName,
                             std::chrono::milliseconds idleTimeout = std::chrono::seconds(5));
    /// Waits for every task posted so far, then ends the workers.
    ~ConcurrentQueue();
    ConcurrentQueue(const ConcurrentQueue&) = delete;
    ConcurrentQueue& operator=(const ConcurrentQueue&) = delete;

    void async(Task task);
    /// Returns once every task posted before the call has finished.
    void waitUntilIdle();

    /// Worker threads alive now (for tests and diagnostics).
    std::size_t workerCount() const;

  private:
    void work();

    const std::string threadName_;
    const std::chrono::milliseconds idleTimeout_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Task> tasks_;
    std::vector<std::thread> workers_;
    std::vector<std::thread::id> ended_;  ///< workers that left and wait to be joined
    std::size_t waiting_ = 0;             ///< workers waiting for a task
    std::size_t running_ = 0;             ///< tasks being run
    bool stopping_ = false;
};

}  // namespace orvane
