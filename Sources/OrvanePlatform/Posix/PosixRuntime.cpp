/*
 * Runs a process's main loop, its worker queues and its signal forwarding. Tasks for the main
 * queue go into a heap ordered by due time, and an eventfd wakes the loop whenever one is added.
 * Each turn forwards pending signals, then performs one due task or polls until the next is due or
 * a descriptor becomes readable. Signals travel from a process-wide handler through a table of
 * pipe ends into the runtime's pipe, and from there to the registered handlers. That table is
 * shared by all runtimes, which change it only under its mutex, while the handler reads it through
 * atomics.
 */
#include "Posix/PosixRuntime.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <queue>

#include "Concurrency/ConcurrentQueue.h"
#include "Concurrency/SerialQueue.h"

namespace orvane::platform {

namespace {

/// One more than the write end of the self-pipe of the runtime that handles each signal;
/// 0 (the zero-initialised value) for none.
std::atomic<int> signalTargets[NSIG];
// The action found when a signal had no target yet, put back once its target is cleared. Guarded
// by signalTableMutex.
struct sigaction previousActions[NSIG];
std::mutex signalTableMutex;
/// Counts the signals forwarded, so that a main loop with work always due still looks at its
/// pipe: the poll that would see it is skipped while items are due.
std::atomic<unsigned> signalsForwarded{0};
// The signal handler may interrupt a thread anywhere, so an atomic with a hidden lock could
// deadlock against the code it interrupted.
static_assert(std::atomic<unsigned>::is_always_lock_free);

// Runs in signal context, so it keeps to lock-free atomics and write, which is async-signal-safe.
// errno is restored because the interrupted code may be about to read it.
extern "C" void forwardSignal(int signo) {
    const int saved = errno;
    signalsForwarded.fetch_add(1, std::memory_order_relaxed);
    // With write end 5 the table holds 6 and this gives 5; an empty slot gives -1 and nothing is
    // written.
    const int fd = signalTargets[signo].load(std::memory_order_relaxed) - 1;
    if (fd >= 0) {
        const unsigned char byte = static_cast<unsigned char>(signo);
        [[maybe_unused]] auto n = ::write(fd, &byte, 1);
    }
    errno = saved;
}

}  // namespace

// ---- The main queue

class PosixRuntime::MainQueue final : public Scheduler {
  public:
    MainQueue()
        : label_("com.apple.main-thread"), wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~MainQueue() override { ::close(wake_); }

    const std::string& label() const override { return label_; }
    void async(Task task) override { asyncAfter(std::chrono::nanoseconds{0}, std::move(task)); }
    std::shared_ptr<WorkItem> asyncAfter(std::chrono::nanoseconds delay, Task task) override {
        auto item = std::make_shared<WorkItem>(std::move(task));
        {
            std::lock_guard lock(mutex_);
            // The clock is read under the lock, so tasks without delay get due times in the order
            // of their sequence numbers and run first in, first out. A negative delay counts as
            // zero, or it would overtake tasks already queued.
            heap_.push(Entry{
                std::chrono::steady_clock::now() + std::max(delay, std::chrono::nanoseconds{0}),
                sequence_++, item});
        }
        // The loop may be polling with a time-out computed before this entry existed; the wake
        // makes it look at the heap again.
        wake();
        return item;
    }
    // Refuses on the main thread, without running the task, because waiting there for the loop
    // would never end. Elsewhere it blocks until the loop has performed the task, which is why the
    // closure can capture locals by reference.
    bool sync(Task task) override {
        if (std::this_thread::get_id() == mainThread()) return false;
        std::mutex doneMutex;
        std::condition_variable doneSignal;
        bool done = false;
        async([&] {
            task();
            // Notifying under the lock keeps the waiter from returning and destroying the
            // condition variable while it is still in use here.
            std::lock_guard lock(doneMutex);
            done = true;
            doneSignal.notify_all();
        });
        std::unique_lock lock(doneMutex);
        doneSignal.wait(lock, [&] { return done; });
        return true;
    }
    bool isCurrent() const override {
        return running_ && std::this_thread::get_id() == mainThread();
    }

    std::thread::id mainThread() const {
        std::lock_guard lock(mutex_);
        return mainThread_;
    }
    void setMainThread(std::thread::id id) {
        std::lock_guard lock(mutex_);
        mainThread_ = id;
    }
    int wakeFD() const { return wake_; }
    void wake() {
        const std::uint64_t one = 1;
        [[maybe_unused]] auto n = ::write(wake_, &one, sizeof one);
    }
    // One read resets the eventfd counter to zero, so several wakes since the last poll cost a
    // single extra turn.
    void drainWake() {
        std::uint64_t value;
        [[maybe_unused]] auto n = ::read(wake_, &value, sizeof value);
    }

    /// The earliest task due by now, or none; `wait` says how long until the next one (-1:
    /// none pending).
    std::shared_ptr<WorkItem> takeDue(int& waitMilliseconds) {
        std::lock_guard lock(mutex_);
        waitMilliseconds = -1;
        if (heap_.empty()) return nullptr;
        const auto now = std::chrono::steady_clock::now();
        if (heap_.top().due <= now) {
            auto item = heap_.top().item;
            heap_.pop();
            return item;
        }
        // Rounded up: with 0.4 ms left, rounding down would give 0 and make poll spin until the
        // task is due. The cap keeps the value within an int; a task due in 90 s just takes two
        // waits, 60 s and then 30 s.
        const auto until =
            std::chrono::ceil<std::chrono::milliseconds>(heap_.top().due - now).count();
        waitMilliseconds = static_cast<int>(std::min<long long>(until, 60'000));
        return nullptr;
    }

    std::atomic<bool> running_{false};
    std::atomic<bool> stopRequested_{false};

  private:
    struct Entry {
        std::chrono::steady_clock::time_point due;
        std::uint64_t sequence;
        std::shared_ptr<WorkItem> item;
        // With std::greater this turns the priority queue into a min-heap: earliest due time on
        // top, and the lower sequence number first among equals.
        bool operator>(const Entry& other) const {
            return due != other.due ? due > other.due : sequence > other.sequence;
        }
    };

    std::string label_;
    int wake_;
    mutable std::mutex mutex_;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> heap_;
    std::uint64_t sequence_ = 0;
    std::thread::id mainThread_ = std::this_thread::get_id();
};

// ---- The global queues

class PosixRuntime::Pool final : public GlobalQueue {
  public:
    explicit Pool(QualityOfService qos)
        : qos_(qos),
          label_(std::string("com.apple.root.") + std::string(orvane::label(qos))),
          pool_("global-" + std::string(orvane::label(qos)).substr(0, 8)),
          timers_(label_ + ".timers", qos) {}

    const std::string& label() const override { return label_; }
    QualityOfService qualityOfService() const override { return qos_; }
    void async(Task task) override { pool_.async(std::move(task)); }
    // The item returned is the one the pool performs, not the timer queue's own item for the
    // hand-over.
    std::shared_ptr<WorkItem> asyncAfter(std::chrono::nanoseconds delay, Task task) override {
        auto item = std::make_shared<WorkItem>(std::move(task));
        // The timer queue only hands the work over, so no delayed task waits for another.
        timers_.asyncAfter(delay, [this, item] { pool_.async([item] { item->perform(); }); });
        return item;
    }

  private:
    // The order of these members matters: timers_ is built from label_, and it is destroyed before
    // pool_, into which its tasks post.
    QualityOfService qos_;
    std::string label_;
    ConcurrentQueue pool_;
    SerialQueue timers_;
};

// ---- The runtime

PosixRuntime::PosixRuntime() : main_(std::make_unique<MainQueue>()) {
    // Non-blocking, so that a full pipe cannot hang the signal handler and dispatchSignals can
    // read until it is empty. Without a pipe the queues still work, but onSignal registers
    // nothing.
    if (::pipe2(signalPipe_, O_CLOEXEC | O_NONBLOCK) != 0) signalPipe_[0] = signalPipe_[1] = -1;
}

// Signals are given back before the pipe closes, since a table entry left behind would name a
// descriptor number that may be reused. Signals another runtime has taken over since are left
// alone.
PosixRuntime::~PosixRuntime() {
    {
        std::lock_guard table(signalTableMutex);
        for (int signo = 1; signo < NSIG; ++signo) {
            if (signalPipe_[1] >= 0 && signalTargets[signo].load() == signalPipe_[1] + 1) {
                signalTargets[signo].store(0);
                ::sigaction(signo, &previousActions[signo], nullptr);
            }
        }
    }
    pools_.clear();
    if (signalPipe_[0] >= 0) ::close(signalPipe_[0]);
    if (signalPipe_[1] >= 0) ::close(signalPipe_[1]);
}

Clock& PosixRuntime::clock() {
    return SystemClock::shared();
}

Scheduler& PosixRuntime::mainQueue() {
    return *main_;
}

bool PosixRuntime::onMainThread() const {
    return std::this_thread::get_id() == main_->mainThread();
}

// The exchange consumes the stop request: one made before the loop starts ends it at once, and a
// later call runs afresh.
void PosixRuntime::runMainLoop() {
    main_->setMainThread(std::this_thread::get_id());
    main_->running_ = true;
    while (!main_->stopRequested_.exchange(false)) turn();
    main_->running_ = false;
}

// `done` is looked at only between turns, and a turn may block in poll, so whatever makes it true
// should arrive as a main-queue task or be followed by one.
void PosixRuntime::runNestedLoop(const std::function<bool()>& done) {
    // The stop request stays for the outer loop to see.
    while (!done() && !main_->stopRequested_) turn();
}

void PosixRuntime::turn() {
    // A busy loop (frames that take longer than their interval) must not starve SIGTERM.
    const unsigned forwarded = signalsForwarded.load(std::memory_order_relaxed);
    // The count covers all runtimes, so a change may belong to another one; the read then finds
    // this pipe empty and returns.
    if (forwarded != signalsSeen_ && signalPipe_[0] >= 0) {
        signalsSeen_ = forwarded;
        dispatchSignals();
    }
    int wait = -1;
    // One task per turn, so that stop requests, `done` and signals are checked between tasks.
    if (auto item = main_->takeDue(wait)) {
        item->perform();
        return;
    }
    pollfd fds[2] = {{main_->wakeFD(), POLLIN, 0}, {signalPipe_[0], POLLIN, 0}};
    const int ready = ::poll(fds, signalPipe_[0] >= 0 ? 2 : 1, wait);
    if (ready <= 0) return;  // time-out (a task fell due) or an interrupted wait
    if (fds[0].revents & POLLIN) main_->drainWake();
    if (signalPipe_[0] >= 0 && (fds[1].revents & POLLIN)) dispatchSignals();
}

// The flag is set before the wake; the other way round, the loop could drain the wake, see no
// request and go back to sleep.
void PosixRuntime::stopMainLoop() {
    main_->stopRequested_ = true;
    main_->wake();
}

void PosixRuntime::dispatchSignals() {
    unsigned char signals[64];
    for (;;) {
        const auto n = ::read(signalPipe_[0], signals, sizeof signals);
        if (n <= 0) return;
        for (ssize_t i = 0; i < n; ++i) signalHandlers_.deliver(signals[i], *main_);
    }
}

std::shared_ptr<Scheduler> PosixRuntime::serialQueue(std::string label, QualityOfService qos) {
    return std::make_shared<SerialQueue>(std::move(label), qos);
}

// Pools are made on first use and kept until the runtime is destroyed, so the reference stays
// valid that long.
GlobalQueue& PosixRuntime::globalQueue(QualityOfService qos) {
    std::lock_guard lock(mutex_);
    auto& slot = pools_[qos];
    if (!slot) slot = std::make_unique<Pool>(qos);
    return *slot;
}

Subscription PosixRuntime::onSignal(int signo, std::function<void()> handler) {
    if (signo <= 0 || signo >= NSIG || signalPipe_[1] < 0) return {};
    const auto id = signalHandlers_.add(signo, std::move(handler));
    {
        std::lock_guard table(signalTableMutex);
        if (signalTargets[signo].load() != signalPipe_[1] + 1) {
            struct sigaction action {};
            action.sa_handler = forwardSignal;
            sigemptyset(&action.sa_mask);
            // Interrupted system calls that can be restarted resume instead of failing with EINTR.
            // poll is not among them, and turn treats that as an empty wait.
            action.sa_flags = SA_RESTART;
            struct sigaction previous {};
            ::sigaction(signo, &action, &previous);
            // Saved only when no runtime held the signal. Otherwise the previous action is
            // forwardSignal itself, and restoring it would leave a handler without a target.
            if (signalTargets[signo].load() == 0) previousActions[signo] = previous;
            signalTargets[signo].store(signalPipe_[1] + 1);
        }
    }
    // Captures a plain `this`, so the subscription must end before the runtime does. The saved
    // action returns only if this runtime is still the signal's target.
    return Subscription([this, signo, id] {
        if (!signalHandlers_.remove(signo, id)) return;
        std::lock_guard table(signalTableMutex);
        if (signalTargets[signo].load() == signalPipe_[1] + 1) {
            signalTargets[signo].store(0);
            ::sigaction(signo, &previousActions[signo], nullptr);
        }
    });
}

void PosixRuntime::sleepFor(double seconds) {
    std::this_thread::sleep_for(delayFromSeconds(seconds));
}

namespace {

// A counter with a condition variable. A leave without a matching enter is ignored, so the count
// never goes negative; wait returns true at once when the count is zero and false when time runs
// out first.
class PosixGroup final : public TaskGroup {
  public:
    void enter() override {
        std::lock_guard lock(mutex_);
        ++count_;
    }
    void leave() override {
        std::lock_guard lock(mutex_);
        if (count_ > 0 && --count_ == 0) empty_.notify_all();
    }
    bool wait(double seconds) override {
        std::unique_lock lock(mutex_);
        return empty_.wait_for(lock, delayFromSeconds(seconds), [&] { return count_ == 0; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable empty_;
    int count_ = 0;
};

}  // namespace

std::shared_ptr<TaskGroup> PosixRuntime::makeGroup() {
    return std::make_shared<PosixGroup>();
}

}  // namespace orvane::platform
