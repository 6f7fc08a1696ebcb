#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "Concurrency/Scheduler.h"

namespace orvane {

/// The result of one piece of asynchronous swipe work, awaited by continuations on the
/// main queue: what the swipe's steps wait for between finger contact and the first
/// horizontal frame. The value is set once, from any thread; every continuation, however
/// late it is added, runs on the main queue with it. Cancelling asks the work not to start
/// (work that already runs finishes, and its value is still handed on). Held by
/// `shared_ptr`; the main queue must outlive it.
template <class Value>
class SwipeTask : public std::enable_shared_from_this<SwipeTask<Value>> {
  public:
    using Continuation = std::function<void(const Value&)>;

    explicit SwipeTask(Scheduler& main) : main_(main) {}

    static std::shared_ptr<SwipeTask> resolved(Scheduler& main, Value value) {
        auto task = std::make_shared<SwipeTask>(main);
        task->resolve(std::move(value));
        return task;
    }

    /// Sets the value (a second value is ignored) and posts the waiting continuations.
    void resolve(Value value) {
        std::vector<Continuation> waiting;
        {
            std::lock_guard guard(mutex_);
            if (value_) return;
            value_ = std::move(value);
            waiting.swap(continuations_);
        }
        for (auto& continuation : waiting) post(std::move(continuation));
    }

    /// Runs `continuation` on the main queue once the value is there (in a later main-queue
    /// turn when it is there already).
    void then(Continuation continuation) {
        {
            std::lock_guard guard(mutex_);
            if (!value_) {
                continuations_.push_back(std::move(continuation));
                return;
            }
        }
        post(std::move(continuation));
    }

    void cancel() {
        std::lock_guard guard(mutex_);
        cancelled_ = true;
    }
    bool isCancelled() const {
        std::lock_guard guard(mutex_);
        return cancelled_;
    }
    bool isDone() const {
        std::lock_guard guard(mutex_);
        return value_.has_value();
    }
    /// The value once set.
    std::optional<Value> value() const {
        std::lock_guard guard(mutex_);
        return value_;
    }

  private:
    void post(Continuation continuation) {
        main_.async([self = this->shared_from_this(), continuation = std::move(continuation)] {
            continuation(*self->value());
        });
    }

    Scheduler& main_;
    mutable std::mutex mutex_;
    std::optional<Value> value_;
    std::vector<Continuation> continuations_;
    bool cancelled_ = false;
};

}  // namespace orvane
