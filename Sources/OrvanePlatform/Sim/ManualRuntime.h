#pragma once

#include <chrono>
#include <condition_variable>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "Concurrency/ManualScheduler.h"
#include "Runtime.h"
#include "SignalHandlers.h"
#include "Support/Clock.h"

namespace orvane::platform {

/// A runtime on virtual time for tests. The main queue and every serial queue post onto one
/// scheduler on one `ManualClock`, so their tasks run in the order of their due times, on
/// the test's thread, only when the test says so (`drain`, `advance`, `runMainLoop`).
///
/// Tasks of the global queues run as threads of their own, but never at the same time as
/// anything else: one thread runs at a time, and it hands on only where it would block on
/// the clock (`sleepFor`, `TaskGroup::wait`). The runtime then resumes whoever is due
/// first, moving the clock to that time. So a lane that sleeps 400 ms while its caller
/// waits 250 ms for it lets the caller go on at 250 ms, deterministically. Work of the
/// global queues must not block on anything but the runtime (a lock held across a sleep,
/// or `sync` onto a queue, would never be released).
///
/// `sleepFor` records the sleep. Tasks of the main and serial queues do not run while a
/// task of theirs sleeps or waits (the test's thread is busy with it).
class ManualRuntime final : public Runtime {
  public:
    explicit ManualRuntime(std::chrono::system_clock::time_point wallStart = {});
    /// Lets every global task still under way run to its end (moving the clock as it
    /// sleeps), so what those tasks use must outlive the runtime, or be let finish first.
    ~ManualRuntime() override;

    Clock& clock() override { return clock_; }
    ManualClock& manualClock() { return clock_; }

    Scheduler& mainQueue() override;
    /// True on the thread that made the runtime (the test's).
    bool onMainThread() const override;
    /// Runs work in due order, moving the clock to each, until `stopMainLoop` or until
    /// nothing is left (a real loop would wait forever then). A stop asked for before the
    /// loop runs is not lost: the loop ends after running the work due now.
    void runMainLoop() override;
    void stopMainLoop() override;
    void runNestedLoop(const std::function<bool()>& done) override;
    std::shared_ptr<Scheduler> serialQueue(std::string label, QualityOfService qos) override;
    GlobalQueue& globalQueue(QualityOfService qos) override;
    Subscription onSignal(int signo, std::function<void()> handler) override;
    void sleepFor(double seconds) override;
    std::shared_ptr<TaskGroup> makeGroup() override;

    /// Runs everything due now, and what that makes due now.
    void drain();
    /// Moves the clock forward, running everything that falls due on the way at its time.
    void advance(double seconds);
    /// Delivers a signal to its handlers, as tasks on the main queue.
    void deliverSignal(int signo);

    /// Every sleep taken, in seconds, in order.
    std::vector<double> sleeps() const;
    void clearSleeps();
    /// Tasks waiting on the main and serial queues (cancelled ones until their time comes)
    /// and global tasks not yet finished.
    std::size_t pendingCount() const;
    bool isMainLoopRunning() const;

  private:
    class Queue;
    class Global;
    class Group;
    struct Fiber;
    friend class Queue;
    friend class Global;
    friend class Group;

    std::shared_ptr<WorkItem> post(const void* queue, std::chrono::nanoseconds delay,
                                   std::function<void()> task);
    void runDue();
    /// Runs queued tasks and global work until the clock reaches `target`.
    void runUntil(std::chrono::steady_clock::time_point target, bool untilIdle);
    std::optional<std::chrono::steady_clock::time_point> nextDue() const;

    // Handing the one running thread on (`handoff_` held).
    Fiber& self();
    /// Parks `fiber` until `wakeAt`, runs whoever is due first, and returns once `fiber`'s
    /// turn comes again.
    void yield(Fiber& fiber, std::chrono::steady_clock::time_point wakeAt,
               std::unique_lock<std::mutex>& lock);
    /// Gives the turn to the parked fiber due first (moving the clock to its time).
    void resumeNext(std::unique_lock<std::mutex>& lock);
    std::optional<std::chrono::steady_clock::time_point> earliestFiberWake() const;
    void startFiber(std::chrono::nanoseconds delay, std::function<void()> task);

    ManualClock clock_;
    ManualScheduler scheduler_;
    std::thread::id mainThread_;
    std::unique_ptr<Queue> main_;
    std::map<QualityOfService, std::unique_ptr<Global>> globals_;
    mutable std::mutex mutex_;
    std::multiset<std::chrono::steady_clock::time_point> dues_;
    std::vector<double> sleeps_;
    SignalHandlers signalHandlers_;
    bool running_ = false;
    bool stopRequested_ = false;

    mutable std::mutex handoff_;
    std::list<std::unique_ptr<Fiber>> fibers_;  ///< the test's thread first, then global tasks
    Fiber* current_ = nullptr;
    std::uint64_t nextTurn_ = 0;
    /// The test's thread waits for global work between tasks (not inside a task's sleep or
    /// wait), so work posted to its queues meanwhile must wake it.
    bool driverIdle_ = false;
};

}  // namespace orvane::platform
