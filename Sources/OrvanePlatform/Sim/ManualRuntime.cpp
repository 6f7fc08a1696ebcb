/*
 * Runs queues, global tasks, sleeps and group waits on a virtual clock, with one thread taking its
 * turn at a time. Queue work goes through post to the scheduler and runs on the thread that drives
 * the loop. Each global task is a fiber with its own thread, parked until resumeNext picks it by
 * wake time and moves the clock there. runUntil interleaves the two kinds. The hand-off lock
 * guards fibers, turns and group counts; the other mutex guards due times, recorded sleeps and
 * loop flags.
 */
#include "Sim/ManualRuntime.h"

#include <algorithm>

namespace orvane::platform {

namespace {
/// The queue whose task runs on this thread now (innermost last).
thread_local std::vector<const void*> runningQueues;

struct RunningMark {
    explicit RunningMark(const void* queue) { runningQueues.push_back(queue); }
    ~RunningMark() { runningQueues.pop_back(); }
};

// Searches the whole stack, not just the top: when a task on one queue calls sync on a second,
// both count as current inside it.
bool isRunning(const void* queue) {
    return std::find(runningQueues.begin(), runningQueues.end(), queue) != runningQueues.end();
}

using TimePoint = std::chrono::steady_clock::time_point;
}  // namespace

/// One thread that takes turns: the test's own, or one running a global task.
struct ManualRuntime::Fiber {
    // Set while the fiber waits for a turn, including before its first; resumeNext considers only
    // parked fibers.
    bool parked = false;
    bool done = false;
    TimePoint wakeAt{};
    std::uint64_t turn = 0;  ///< orders fibers due at the same time
    // Lets leave find the fibers waiting on its group; null for a plain sleep.
    const Group* waitingOn = nullptr;
    std::condition_variable go;
    std::thread thread;
};

namespace {
thread_local ManualRuntime* fiberRuntime = nullptr;
thread_local void* fiberOfThread = nullptr;
}  // namespace

class ManualRuntime::Queue final : public Scheduler {
  public:
    Queue(ManualRuntime& runtime, std::string label)
        : runtime_(runtime), label_(std::move(label)) {}
    ~Queue() override { alive_.reset(); }

    const std::string& label() const override { return label_; }
    void async(Task task) override { asyncAfter(std::chrono::nanoseconds{0}, std::move(task)); }
    std::shared_ptr<WorkItem> asyncAfter(std::chrono::nanoseconds delay, Task task) override {
        // Tasks hold a weak mark instead of the queue, so pending work does not keep it alive. The
        // pointer given to post is only compared, not followed.
        std::weak_ptr<int> alive = alive_;
        return runtime_.post(this, delay, [alive, task = std::move(task)] {
            // Tasks of a queue that is gone are dropped, as a destroyed serial queue drops them.
            if (!alive.expired()) task();
        });
    }
    bool sync(Task task) override {
        // A task waiting on its own queue could not finish, so the call is refused and the task
        // does not run.
        if (isCurrent()) return false;
        // From the test's thread outside any task, what is due runs first.
        if (runningQueues.empty() && fiberOfThread == nullptr) runtime_.drain();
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
        : runtime_(runtime),
          qos_(qos),
          label_(std::string("global.") + std::string(orvane::label(qos))) {}
    const std::string& label() const override { return label_; }
    QualityOfService qualityOfService() const override { return qos_; }
    void async(Task task) override {
        // Each task gets its own fiber, so one that sleeps or waits does not hold up the others.
        runtime_.startFiber(std::chrono::nanoseconds{0}, std::move(task));
    }
    std::shared_ptr<WorkItem> asyncAfter(std::chrono::nanoseconds delay, Task task) override {
        auto item = std::make_shared<WorkItem>(std::move(task));
        // The fiber and its thread last until the delay has passed, whatever becomes of the item.
        runtime_.startFiber(delay, [item] { item->perform(); });
        return item;
    }

  private:
    ManualRuntime& runtime_;
    QualityOfService qos_;
    std::string label_;
};

class ManualRuntime::Group final : public TaskGroup {
  public:
    explicit Group(ManualRuntime& runtime) : runtime_(runtime) {}
    void enter() override {
        std::lock_guard lock(runtime_.handoff_);
        ++count_;
    }
    void leave() override {
        std::lock_guard lock(runtime_.handoff_);
        // A leave without an enter is ignored, and only the drop to zero wakes the waiters.
        if (count_ == 0 || --count_ > 0) return;
        // Waiters become due now; the one leaving keeps running until it blocks or ends.
        const auto now = runtime_.clock_.uptime();
        for (auto& fiber : runtime_.fibers_) {
            if (fiber->parked && fiber->waitingOn == this) {
                fiber->waitingOn = nullptr;
                fiber->wakeAt = std::min(fiber->wakeAt, now);
                // A fresh turn places the waiter behind fibers already due at this moment.
                fiber->turn = runtime_.nextTurn_++;
            }
        }
    }
    bool wait(double seconds) override {
        std::unique_lock lock(runtime_.handoff_);
        if (count_ == 0) return true;
        auto& me = runtime_.self();
        me.waitingOn = this;
        // The clock stops at whichever comes first. If the test waits 5 seconds and a fiber leaves
        // after 2, leave pulls the wake time from 5 to 2 and the wait returns true there.
        runtime_.yield(me, runtime_.clock_.uptime() + delayFromSeconds(seconds), lock);
        // After a timeout leave has not cleared this, and a later leave would otherwise cut short
        // an unrelated sleep.
        me.waitingOn = nullptr;
        return count_ == 0;
    }

  private:
    ManualRuntime& runtime_;
    int count_ = 0;  ///< under the runtime's hand-off lock
};

ManualRuntime::ManualRuntime(std::chrono::system_clock::time_point wallStart)
    : clock_(wallStart),
      scheduler_(clock_, "manual-runtime"),
      mainThread_(std::this_thread::get_id()),
      main_(std::make_unique<Queue>(*this, "com.apple.main-thread")) {
    // Stays at the front for the runtime's lifetime; loops over global fibers skip it by starting
    // at the second entry.
    fibers_.push_back(std::make_unique<Fiber>());  // the test's thread, running
    current_ = fibers_.front().get();
}

ManualRuntime::~ManualRuntime() {
    // Global tasks still under way hold threads parked inside their work: let them end.
    std::unique_lock lock(handoff_);
    auto& driver = *fibers_.front();
    // With the latest possible wake time, the driver gets its turn back only after the fibers due
    // earlier have run, sleeps included.
    while (std::any_of(std::next(fibers_.begin()), fibers_.end(),
                       [](const auto& f) { return !f->done; }))
        yield(driver, TimePoint::max(), lock);
    lock.unlock();
    for (auto& fiber : fibers_)
        if (fiber->thread.joinable()) fiber->thread.join();
}

Scheduler& ManualRuntime::mainQueue() {
    return *main_;
}

bool ManualRuntime::onMainThread() const {
    return std::this_thread::get_id() == mainThread_;
}

// ---- Taking turns

ManualRuntime::Fiber& ManualRuntime::self() {
    // A thread that is not a fiber of this runtime is taken for the driver.
    if (fiberRuntime == this && fiberOfThread) return *static_cast<Fiber*>(fiberOfThread);
    return *fibers_.front();
}

// The caller must hold the hand-off lock. The driver is left out, since it is the one asking.
std::optional<TimePoint> ManualRuntime::earliestFiberWake() const {
    std::optional<TimePoint> earliest;
    for (auto it = std::next(fibers_.begin()); it != fibers_.end(); ++it)
        if ((*it)->parked && !(*it)->done && (!earliest || (*it)->wakeAt < *earliest))
            earliest = (*it)->wakeAt;
    return earliest;
}

// The caller must hold the hand-off lock. The earliest wake time wins, and equal times go by the
// lower turn, which makes the order repeatable.
void ManualRuntime::resumeNext(std::unique_lock<std::mutex>&) {
    Fiber* next = nullptr;
    for (auto& fiber : fibers_) {
        if (!fiber->parked || fiber->done) continue;
        if (!next || fiber->wakeAt < next->wakeAt ||
            (fiber->wakeAt == next->wakeAt && fiber->turn < next->turn))
            next = fiber.get();
    }
    if (!next) return;  // cannot happen while the test's thread is parked or running
    const auto now = clock_.uptime();
    // A driver parked at the maximum is waiting for the others to finish, not for a time, so the
    // clock stays where it is.
    if (next->wakeAt > now && next->wakeAt != TimePoint::max()) clock_.advance(next->wakeAt - now);
    next->parked = false;
    current_ = next;
    next->go.notify_one();
}

void ManualRuntime::yield(Fiber& fiber, TimePoint wakeAt, std::unique_lock<std::mutex>& lock) {
    fiber.parked = true;
    fiber.wakeAt = wakeAt;
    // A new turn puts the caller behind fibers due at the same time, so even a sleep of zero lets
    // those run first.
    fiber.turn = nextTurn_++;
    resumeNext(lock);
    // If the caller was itself next, this returns at once. Otherwise the wait frees the lock for
    // the fiber now chosen.
    fiber.go.wait(lock, [&] { return current_ == &fiber; });
}

void ManualRuntime::startFiber(std::chrono::nanoseconds delay, std::function<void()> task) {
    std::lock_guard lock(handoff_);
    auto fiber = std::make_unique<Fiber>();
    Fiber* raw = fiber.get();
    // Parked before its thread exists, so it can be chosen early; the thread tests current_ before
    // sleeping, and a notification sent too soon loses nothing.
    raw->parked = true;
    raw->wakeAt = clock_.uptime() + std::max(delay, std::chrono::nanoseconds{0});
    raw->turn = nextTurn_++;
    fibers_.push_back(std::move(fiber));
    raw->thread = std::thread([this, raw, task = std::move(task)] {
        fiberRuntime = this;
        fiberOfThread = raw;
        {
            std::unique_lock lock(handoff_);
            raw->go.wait(lock, [&] { return current_ == raw; });
        }
        // Runs without the hand-off lock, which sleeping, waiting and posting all take.
        task();
        std::unique_lock lock(handoff_);
        raw->done = true;
        raw->parked = false;
        // The last act of a fiber must be to pass the turn on, or every other thread would stay
        // parked.
        resumeNext(lock);
    });
}

// ---- Queues

std::shared_ptr<WorkItem> ManualRuntime::post(const void* queue, std::chrono::nanoseconds delay,
                                              std::function<void()> task) {
    delay = std::max(delay, std::chrono::nanoseconds{0});
    const auto due = clock_.uptime() + delay;
    {
        std::lock_guard lock(mutex_);
        // Kept beside the scheduler so the loops know where to move the clock next. Only runDue
        // removes entries, so a cancelled item still causes one empty stop.
        dues_.insert(due);
    }
    {
        std::lock_guard lock(handoff_);
        auto& driver = *fibers_.front();
        // Only a driver parked by runUntil is woken early. If it is parked until 5 seconds and a
        // fiber posts at 2, it wakes at 2 to run the task; a driver asleep inside a task keeps
        // sleeping.
        if (driverIdle_ && driver.parked && due < driver.wakeAt) {
            driver.wakeAt = due;
            driver.turn = nextTurn_++;
        }
    }
    return scheduler_.asyncAfter(delay, [queue, task = std::move(task)] {
        RunningMark mark(queue);
        task();
    });
}

void ManualRuntime::runDue() {
    // What the scheduler takes is what was due when it started: a task that sleeps or
    // waits moves the clock, and work due meanwhile is still to run.
    const auto start = clock_.uptime();
    scheduler_.runDue();
    // Taken only after the tasks have run, because they may post, which locks it too.
    std::lock_guard lock(mutex_);
    dues_.erase(dues_.begin(), dues_.upper_bound(start));
}

std::optional<TimePoint> ManualRuntime::nextDue() const {
    std::lock_guard lock(mutex_);
    if (dues_.empty()) return std::nullopt;
    return *dues_.begin();
}

// Each round runs what is due, then goes to the earliest queue task or fiber. Up to a target it
// ends with the clock at least there; until idle it ends on a stop request or when nothing is
// pending.
void ManualRuntime::runUntil(TimePoint target, bool untilIdle) {
    for (;;) {
        runDue();
        {
            std::lock_guard lock(mutex_);
            if (untilIdle && stopRequested_) return;
        }
        auto next = nextDue();
        std::optional<TimePoint> fiberWake;
        {
            std::lock_guard lock(handoff_);
            fiberWake = earliestFiberWake();
        }
        std::optional<TimePoint> earliest = next;
        if (fiberWake && (!earliest || *fiberWake < *earliest)) earliest = fiberWake;
        if (!untilIdle && (!earliest || *earliest > target)) {
            const auto now = clock_.uptime();
            if (target > now) clock_.advance(target - now);
            runDue();
            return;
        }
        if (!earliest) return;  // idle
        // On a tie the fiber goes first. With a fiber at 2 seconds, a queue task at 3 and a target
        // of 5, the driver parks until 3, and the fiber runs at 2.
        if (fiberWake && *fiberWake <= *earliest) {
            // Global work is due first: let it run until it hands back.
            std::unique_lock lock(handoff_);
            driverIdle_ = true;
            yield(*fibers_.front(),
                  next && (untilIdle || *next <= target) ? *next : std::max(target, *fiberWake),
                  lock);
            driverIdle_ = false;
        } else {
            const auto now = clock_.uptime();
            if (*next > now) clock_.advance(*next - now);
        }
    }
}

void ManualRuntime::drain() {
    // The target is the present, so tasks posted without delay by the ones running are included.
    runUntil(clock_.uptime(), false);
}

void ManualRuntime::advance(double seconds) {
    // The target is fixed at the start, so time slept by tasks on the way counts towards it.
    runUntil(clock_.uptime() + delayFromSeconds(seconds), false);
}

void ManualRuntime::runMainLoop() {
    {
        std::lock_guard lock(mutex_);
        running_ = true;
    }
    runUntil(TimePoint::max(), true);
    std::lock_guard lock(mutex_);
    running_ = false;
    // Cleared only at the end: a stop asked for before the loop starts lets it run what is due
    // once and then return.
    stopRequested_ = false;
}

void ManualRuntime::runNestedLoop(const std::function<bool()>& done) {
    // Steps through queue work only, and leaves a stop request set so that the outer loop ends as
    // well.
    while (!done()) {
        {
            std::lock_guard lock(mutex_);
            if (stopRequested_) return;
        }
        const auto next = nextDue();
        if (!next) return;  // nothing is left that could answer
        const auto now = clock_.uptime();
        if (*next > now) clock_.advance(*next - now);
        runDue();
    }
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
    // The runtime keeps no reference; when the caller lets go of the queue, its pending tasks are
    // dropped.
    return std::make_shared<Queue>(*this, std::move(label));
}

GlobalQueue& ManualRuntime::globalQueue(QualityOfService qos) {
    std::lock_guard lock(mutex_);
    auto& slot = globals_[qos];
    if (!slot) slot = std::make_unique<Global>(*this, qos);
    return *slot;
}

std::shared_ptr<TaskGroup> ManualRuntime::makeGroup() {
    return std::make_shared<Group>(*this);
}

Subscription ManualRuntime::onSignal(int signo, std::function<void()> handler) {
    const auto id = signalHandlers_.add(signo, std::move(handler));
    return Subscription([this, signo, id] { signalHandlers_.remove(signo, id); });
}

void ManualRuntime::deliverSignal(int signo) {
    signalHandlers_.deliver(signo, *main_);
}

void ManualRuntime::sleepFor(double seconds) {
    {
        std::lock_guard lock(mutex_);
        sleeps_.push_back(seconds);
    }
    std::unique_lock lock(handoff_);
    // Called on the driver, this lets global fibers run meanwhile, but queue tasks wait until the
    // sleeper returns to the loop.
    yield(self(), clock_.uptime() + delayFromSeconds(seconds), lock);
}

std::vector<double> ManualRuntime::sleeps() const {
    std::lock_guard lock(mutex_);
    return sleeps_;
}

void ManualRuntime::clearSleeps() {
    std::lock_guard lock(mutex_);
    sleeps_.clear();
}

std::size_t ManualRuntime::pendingCount() const {
    std::size_t fibers = 0;
    {
        std::lock_guard lock(handoff_);
        // Counts fibers asleep midway through their task as well as those not yet begun, but not
        // the driver.
        for (auto it = std::next(fibers_.begin()); it != fibers_.end(); ++it)
            if (!(*it)->done) ++fibers;
    }
    return scheduler_.pendingCount() + fibers;
}

}  // namespace orvane::platform
