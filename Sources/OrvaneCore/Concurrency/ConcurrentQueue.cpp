/*
 * Tasks wait in one first-in, first-out queue, and each worker loops taking the front one and
 * running it with the mutex released. That mutex guards the tasks, the thread handles and the
 * counts the waits rely on. A worker that times out records its id and leaves its handle for a
 * later post or the destructor to join.
 */
#include "Concurrency/ConcurrentQueue.h"

#include <pthread.h>

#include <algorithm>

namespace orvane {

ConcurrentQueue::ConcurrentQueue(std::string threadName, std::chrono::milliseconds idleTimeout)
    : threadName_(std::move(threadName)), idleTimeout_(idleTimeout) {}

ConcurrentQueue::~ConcurrentQueue() {
    std::vector<std::thread> workers;
    {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [&] { return tasks_.empty() && running_ == 0; });
        stopping_ = true;
        workers.swap(workers_);
    }
    wake_.notify_all();
    // Joined with the mutex released, since a waking worker must take it to see stopping_. Handles
    // of timed-out workers not yet collected are joined here too.
    for (auto& worker : workers) worker.join();
}

void ConcurrentQueue::async(Task task) {
    std::vector<std::thread> finished;
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
        // Join the workers that timed out since the last post, so threads never pile up.
        for (auto id : ended_) {
            auto found =
                std::find_if(workers_.begin(), workers_.end(),
                             [&](const std::thread& worker) { return worker.get_id() == id; });
            if (found == workers_.end()) continue;
            finished.push_back(std::move(*found));
            workers_.erase(found);
        }
        ended_.clear();
        // waiting_ still counts a notified worker that has not woken, hence the comparison with
        // the backlog: with one worker waiting, a first post notifies it (1 >= 1) and a second
        // before it wakes starts a thread (1 < 2).
        if (waiting_ >= tasks_.size()) {
            wake_.notify_one();
        } else {
            workers_.emplace_back([this] { work(); });
        }
    }
    for (auto& worker : finished) worker.join();
}

// Later posts can prolong the wait, as it needs a moment with nothing queued or running. Called
// from one of this queue's own tasks it would never return, because running_ counts that task.
void ConcurrentQueue::waitUntilIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] { return tasks_.empty() && running_ == 0; });
}

std::size_t ConcurrentQueue::workerCount() const {
    std::lock_guard lock(mutex_);
    return workers_.size() - ended_.size();
}

void ConcurrentQueue::work() {
    pthread_setname_np(pthread_self(), threadName_.substr(0, 15).c_str());
    std::unique_lock lock(mutex_);
    for (;;) {
        ++waiting_;
        bool woken =
            wake_.wait_for(lock, idleTimeout_, [&] { return stopping_ || !tasks_.empty(); });
        --waiting_;
        if (tasks_.empty()) {
            if (stopping_ || !woken) {
                if (!stopping_) ended_.push_back(std::this_thread::get_id());
                return;
            }
            continue;
        }
        Task task = std::move(tasks_.front());
        tasks_.pop_front();
        ++running_;
        lock.unlock();
        task();
        task = nullptr;  // release what the task holds before reporting it done
        lock.lock();
        --running_;
        if (tasks_.empty() && running_ == 0) idle_.notify_all();
    }
}

}  // namespace orvane
