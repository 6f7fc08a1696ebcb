#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Runtime.h"
#include "SignalHandlers.h"

namespace orvane::platform {

/// The runtime of a real process: the main loop runs on the thread that calls
/// `runMainLoop` (the thread that made the runtime until then), serving the main queue and
/// the signals delivered to it. Signals reach the loop through a self-pipe written by a
/// minimal handler, so their handlers run as ordinary main-queue tasks. Serial queues are
/// the core's `SerialQueue`; the global queues are pools that start a thread whenever all
/// of theirs are busy.
///
/// At most one runtime handles a given signal at a time: the latest `onSignal` wins.
class PosixRuntime final : public Runtime {
  public:
    PosixRuntime();
    ~PosixRuntime() override;
    PosixRuntime(const PosixRuntime&) = delete;
    PosixRuntime& operator=(const PosixRuntime&) = delete;

    Clock& clock() override;
    Scheduler& mainQueue() override;
    bool onMainThread() const override;
    void runMainLoop() override;
    void stopMainLoop() override;
    void runNestedLoop(const std::function<bool()>& done) override;
    std::shared_ptr<Scheduler> serialQueue(std::string label, QualityOfService qos) override;
    GlobalQueue& globalQueue(QualityOfService qos) override;
    Subscription onSignal(int signo, std::function<void()> handler) override;
    void sleepFor(double seconds) override;
    std::shared_ptr<TaskGroup> makeGroup() override;

  private:
    /// One turn of the main loop: a due task, or a wait for one.
    void turn();
    class MainQueue;
    class Pool;

    void dispatchSignals();

    std::unique_ptr<MainQueue> main_;
    std::mutex mutex_;
    std::map<QualityOfService, std::unique_ptr<Pool>> pools_;
    SignalHandlers signalHandlers_;
    int signalPipe_[2] = {-1, -1};
    /// The count of forwarded signals when this loop last read its pipe.
    unsigned signalsSeen_ = 0;
};

}  // namespace orvane::platform
