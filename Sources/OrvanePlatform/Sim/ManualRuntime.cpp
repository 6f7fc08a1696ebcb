#include "Sim/ManualRuntime.h"

#include <algorithm>

namespace orvane::platform {

namespace {
/// The queue whose task runs on this thread now (innermost first).
thread_local std::vector<const void*> runningQueues;

struct RunningMark {
    explicit RunningMark(const void* queue) { runningQueues.push_back(queue); }
    ~RunningMark() { runningQueues.pop_back(); }
};

bool isRunning(const void* queue) {
    return std::find(runningQueues.begin(), runningQueues.end(), queue) != runningQueues.end();
}
}  // namespace

class ManualRuntime::Queue final : public Scheduler {
  public:
    Queue(ManualRuntime& runtime, std::string label) : runtime_(runtime), label_(std::move(label)) {}
    ~Queue() override { alive_.reset(); }

    const std::string& label() const override { return label_; }
    void async(Task task) override { asyncAfter(std::chrono::nanoseconds{0}, std::move(task)); }
    std::shared_ptr<WorkItem> asyncAfter(std::chrono::nanoseconds delay, Task task) override {
        std::weak_ptr<int> alive = alive_;
        return runtime_.post(this, delay, [alive, task = std::move(task)] {
            // Tasks of a queue that is gone are dropped, as a destroyed serial queue drops them.
            if (!alive.expired()) task();
        });
    }
    bool sync(Task task) override {
        if (isCurrent()) return false;
        if (runningQueues.empty()) runtime_.drain();
        RunningMark mark(this);
        task();
        return true;
    }
    bool isCurrent() const override { return isRunning(this); }

  private:
    ManualRuntime& runtime_;
    std::string label_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

class ManualRuntime::Global final : public GlobalQueue {
  public:
    Global(ManualRuntime& runtime, QualityOfService qos)
        : runtime_(runtime), qos_(qos), label_(std::string("global.") + std::string(orvane::label(qos))) {}
    const std::string& label() const override { return label_; }
    QualityOfService qualityOfService() const override { return qos_; }
    void async(Task task) override { runtime_.post(this, std::chrono::nanoseconds{0}, std::move(task)); }
    std::shared_ptr<WorkItem> asyncAfter(std::chrono::nanoseconds delay, Task task) override {
        return runtime_.post(this, delay, std::move(task));
    }

  private:
    ManualRuntime& runtime_;
    QualityOfService qos_;
    std::string label_;
};

ManualRuntime::ManualRuntime(std::chrono::system_clock::time_point wallStart)
    : clock_(wallStart),
      scheduler_(clock_, "manual-runtime"),
      mainThread_(std::this_thread::get_id()),
      main_(std::make_unique<Queue>(*this, "com.apple.main-thread")) {}

ManualRuntime::~ManualRuntime() = default;

Scheduler& ManualRuntime::mainQueue() { return *main_; }

bool ManualRuntime::onMainThread() const { return std::this_thread::get_id() == mainThread_; }

std::shared_ptr<WorkItem> ManualRuntime::post(const void* queue, std::chrono::nanoseconds delay,
                                              std::function<void()> task) {
    delay = std::max(delay, std::chrono::nanoseconds{0});
    {
        std::lock_guard lock(mutex_);
        dues_.insert(clock_.uptime() + delay);
    }
    return scheduler_.asyncAfter(delay, [queue, task = std::move(task)] {
        RunningMark mark(queue);
        task();
    });
}

void ManualRuntime::prune() {
    std::lock_guard lock(mutex_);
    dues_.erase(dues_.begin(), dues_.upper_bound(clock_.uptime()));
}

void ManualRuntime::drain() {
    scheduler_.runDue();
    prune();
}

void ManualRuntime::advance(double seconds) {
    scheduler_.advance(seconds);
    prune();
}

void ManualRuntime::runMainLoop() {
    {
        std::lock_guard lock(mutex_);
        running_ = true;
    }
    for (;;) {
        drain();
        std::chrono::steady_clock::time_point next;
        {
            std::lock_guard lock(mutex_);
            if (stopRequested_ || dues_.empty()) break;
            next = *dues_.begin();
        }
        scheduler_.advance(next - clock_.uptime());
        prune();
        std::lock_guard lock(mutex_);
        if (stopRequested_) break;
    }
    std::lock_guard lock(mutex_);
    running_ = false;
    stopRequested_ = false;
}

void ManualRuntime::stopMainLoop() {
    std::lock_guard lock(mutex_);
    stopRequested_ = true;
}

bool ManualRuntime::isMainLoopRunning() const {
    std::lock_guard lock(mutex_);
    return running_;
}

std::shared_ptr<Scheduler> ManualRuntime::serialQueue(std::string label, QualityOfService) {
    return std::make_shared<Queue>(*this, std::move(label));
}

GlobalQueue& ManualRuntime::globalQueue(QualityOfService qos) {
    std::lock_guard lock(mutex_);
    auto& slot = globals_[qos];
    if (!slot) slot = std::make_unique<Global>(*this, qos);
    return *slot;
}

Subscription ManualRuntime::onSignal(int signo, std::function<void()> handler) {
    std::lock_guard lock(mutex_);
    const auto id = nextHandler_++;
    signalHandlers_[signo][id] = std::move(handler);
    return Subscription([this, signo, id] {
        std::lock_guard lock(mutex_);
        signalHandlers_[signo].erase(id);
    });
}

void ManualRuntime::deliverSignal(int signo) {
    std::vector<std::uint64_t> ids;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [id, handler] : signalHandlers_[signo]) ids.push_back(id);
    }
    for (auto id : ids) {
        main_->async([this, signo, id] {
            std::function<void()> handler;
            {
                std::lock_guard lock(mutex_);
                auto& handlers = signalHandlers_[signo];
                auto it = handlers.find(id);
                if (it == handlers.end()) return;  // unsubscribed meanwhile
                handler = it->second;
            }
            handler();
        });
    }
}

void ManualRuntime::sleepFor(double seconds) {
    {
        std::lock_guard lock(mutex_);
        sleeps_.push_back(seconds);
    }
    clock_.advance(delayFromSeconds(seconds));
}

std::vector<double> ManualRuntime::sleeps() const {
    std::lock_guard lock(mutex_);
    return sleeps_;
}

void ManualRuntime::clearSleeps() {
    std::lock_guard lock(mutex_);
    sleeps_.clear();
}

std::size_t ManualRuntime::pendingCount() const { return scheduler_.pendingCount(); }

}  // namespace orvane::platform
