/*
 * Runs posted tasks one by one on a worker thread, taking them from a heap ordered by due time.
 * async, asyncAfter and sync all go through Core::post, which fills the heap under Core's mutex
 * and wakes runWorker. The worker takes an item out under that mutex but performs it with the
 * mutex released, so a task may itself post tasks. The queue object and the worker share ownership
 * of the Core, so it lives until both have let go.
 */
#include "Concurrency/SerialQueue.h"

#include <pthread.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <queue>
#include <thread>
#include <vector>

namespace orvane {

namespace {

struct Entry {
    std::chrono::steady_clock::time_point due;
    uint64_t sequence;
    std::shared_ptr<WorkItem> item;
};

/// Earliest due time first; equal due times in posting order.
struct Later {
    // std::priority_queue keeps its greatest element on top, so the comparison is reversed to
    // bring the earliest entry there.
    bool operator()(const Entry& a, const Entry& b) const {
        if (a.due != b.due) return a.due > b.due;
        return a.sequence > b.sequence;
    }
};

}  // namespace

struct SerialQueue::Core {
    std::string label;
    std::mutex mutex;
    std::condition_variable wake;
    std::priority_queue<Entry, std::vector<Entry>, Later> heap;
    uint64_t nextSequence = 0;
    bool stopping = false;
    std::thread worker;

    void post(std::chrono::steady_clock::time_point due, std::shared_ptr<WorkItem> item) {
        {
            std::lock_guard lock(mutex);
            // Work from sync that is dropped here still destroys its completion, so the caller
            // wakes and gets false.
            if (stopping) return;
            heap.push(Entry{due, nextSequence++, std::move(item)});
        }
        wake.notify_one();
    }
};

namespace {
thread_local const void* currentCore = nullptr;
}  // namespace

void SerialQueue::runWorker(std::shared_ptr<Core> core) {
    // The worker keeps the core alive, so a queue released from one of its own tasks can
    // let its thread finish on its own.
    currentCore = core.get();
    std::string name = SerialQueue::threadName(core->label);
    pthread_setname_np(pthread_self(), name.c_str());
    std::unique_lock lock(core->mutex);
    while (true) {
        if (core->stopping) break;
        if (core->heap.empty()) {
            core->wake.wait(lock);
            continue;
        }
        // Copied, because waiting releases the mutex and a post may change the heap. After the
        // wait the loop looks at the top again, as an earlier task may have come in.
        auto due = core->heap.top().due;
        if (due > std::chrono::steady_clock::now()) {
            core->wake.wait_until(lock, due);
            continue;
        }
        std::shared_ptr<WorkItem> item = core->heap.top().item;
        core->heap.pop();
        lock.unlock();
        item->perform();
        item.reset();
        lock.lock();
    }
    // Drop what never started, outside the lock: their captures may release anything.
    auto discarded = std::move(core->heap);
    // Needed explicitly: locals are destroyed in reverse order, so the discarded entries would
    // otherwise go while the mutex is still held.
    lock.unlock();
}

SerialQueue::SerialQueue(std::string label, QualityOfService qos)
    : core_(std::make_shared<Core>()), qos_(qos) {
    core_->label = std::move(label);
    core_->worker = std::thread(runWorker, core_);
}

SerialQueue::~SerialQueue() {
    {
        std::lock_guard lock(core_->mutex);
        core_->stopping = true;
    }
    core_->wake.notify_all();
    // When a task of this queue releases it, this runs on the worker, and a thread cannot join
    // itself.
    if (core_->worker.get_id() == std::this_thread::get_id()) {
        core_->worker.detach();
    } else {
        core_->worker.join();
    }
}

const std::string& SerialQueue::label() const {
    return core_->label;
}

void SerialQueue::async(Task task) {
    core_->post(std::chrono::steady_clock::now(), std::make_shared<WorkItem>(std::move(task)));
}

std::shared_ptr<WorkItem> SerialQueue::asyncAfter(std::chrono::nanoseconds delay, Task task) {
    auto item = std::make_shared<WorkItem>(std::move(task));
    // A negative delay would give a due time in the past and let the task overtake others already
    // waiting.
    if (delay < std::chrono::nanoseconds{0}) delay = std::chrono::nanoseconds{0};
    core_->post(std::chrono::steady_clock::now() + delay, item);
    return item;
}

namespace {

/// What a caller of `sync` waits for. The completion is owned by the posted work, so it
/// reports when the work has run and also when a queue being destroyed discards it.
struct SyncWait {
    std::mutex mutex;
    std::condition_variable signal;
    bool finished = false;
    bool ran = false;
};

struct SyncCompletion {
    explicit SyncCompletion(std::shared_ptr<SyncWait> w) : wait(std::move(w)) {}
    SyncCompletion(const SyncCompletion&) = delete;
    SyncCompletion& operator=(const SyncCompletion&) = delete;

    std::shared_ptr<SyncWait> wait;
    bool ran = false;
    ~SyncCompletion() {
        {
            std::lock_guard lock(wait->mutex);
            wait->finished = true;
            wait->ran = ran;
        }
        wait->signal.notify_all();
    }
};

}  // namespace

bool SerialQueue::sync(Task task) {
    if (isCurrent()) return false;
    auto wait = std::make_shared<SyncWait>();
    {
        // This scope drops the local reference before the wait; if it lived on, the completion's
        // destructor could not run and the wait would never end. Capturing the task by reference
        // works because sync returns only after the work has run or been discarded.
        auto completion = std::make_shared<SyncCompletion>(wait);
        core_->post(std::chrono::steady_clock::now(),
                    std::make_shared<WorkItem>([&task, completion] {
                        task();
                        completion->ran = true;
                    }));
    }
    std::unique_lock lock(wait->mutex);
    wait->signal.wait(lock, [&] { return wait->finished; });
    return wait->ran;
}

bool SerialQueue::isCurrent() const {
    return currentCore == core_.get();
}

std::string SerialQueue::threadName(const std::string& label) {
    std::string name = label;
    if (auto dot = name.rfind('.'); dot != std::string::npos && dot + 1 < name.size()) {
        name = name.substr(dot + 1);
    }
    if (name.size() > 15) {
        // Index of the first byte dropped. With 14 ASCII letters and a two-byte character, byte 15
        // is a continuation byte, so the cut moves back to 14 and the whole character goes.
        std::size_t cut = 15;
        // Never cut a UTF-8 sequence in half.
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        name.resize(cut);
    }
    return name;
}

}  // namespace orvane
