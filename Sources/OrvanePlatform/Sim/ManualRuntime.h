#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "Concurrency/ManualScheduler.h"
#include "Runtime.h"
#include "Support/Clock.h"

namespace orvane::platform {

/// A runtime on virtual time for tests. The main queue, every serial queue and the global
/// queues post onto one scheduler on one `ManualClock`, so tasks of all queues run in the
/// order of their due times, on the test's thread, only when the test says so (`drain`,
/// `advance`, `runMainLoop`). `sleepFor` records the sleep and moves the clock at once.
///
/// Deterministic by design: nothing runs concurrently, also on the "global" queues, so a
/// task that waits for concurrent work must be written to be driven step by step.
class ManualRuntime final : public Runtime {
  public:
    explicit ManualRuntime(std::chrono::system_clock::time_point wallStart = {});
    ~ManualRuntime() override;

    Clock& clock() override { return clock_; }
    ManualClock& manualClock() { return clock_; }

    Scheduler& mainQueue() override;
    /// True on the thread that made the runtime (the test's).
    bool onMainThread() const override;
    /// Runs tasks in due order, moving the clock to each, until `stopMainLoop` or until no
    /// task is left (a real loop would wait forever then). A stop asked for before the loop
    /// runs is not lost: the loop ends after running the tasks due now.
    void runMainLoop() override;
    void stopMainLoop() override;
    std::shared_ptr<Scheduler> serialQueue(std::string label, QualityOfService qos) override;
    GlobalQueue& globalQueue(QualityOfService qos) override;
    Subscription onSignal(int signo, std::function<void()> handler) override;
    void sleepFor(double seconds) override;

    /// Runs every task due now, and the tasks those post due now.
    void drain();
    /// Moves the clock forward, running every task that falls due on the way at its time.
    void advance(double seconds);
    /// Delivers a signal to its handlers, as tasks on the main queue.
    void deliverSignal(int signo);

    /// Every sleep taken, in seconds, in order.
    std::vector<double> sleeps() const;
    void clearSleeps();
    /// Tasks waiting on any queue (cancelled ones until their time comes).
    std::size_t pendingCount() const;
    bool isMainLoopRunning() const;

  private:
    class Queue;
    class Global;
    friend class Queue;
    friend class Global;

    std::shared_ptr<WorkItem> post(const void* queue, std::chrono::nanoseconds delay,
                                   std::function<void()> task);
    void prune();

    ManualClock clock_;
    ManualScheduler scheduler_;
    std::thread::id mainThread_;
    std::unique_ptr<Queue> main_;
    std::map<QualityOfService, std::unique_ptr<Global>> globals_;
    mutable std::mutex mutex_;
    std::multiset<std::chrono::steady_clock::time_point> dues_;
    std::vector<double> sleeps_;
    std::map<int, std::map<std::uint64_t, std::function<void()>>> signalHandlers_;
    std::uint64_t nextHandler_ = 1;
    bool running_ = false;
    bool stopRequested_ = false;
};

}  // namespace orvane::platform
