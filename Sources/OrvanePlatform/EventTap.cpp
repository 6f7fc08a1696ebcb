/*
 * Carries each input event from the backend's thread to the tap's callback and brings the answer
 * back, by one of three routes: a thread inside `run`, a serving queue, or the calling thread
 * itself. `decide` and `notifyDisabled` choose the route in that order of preference. State is
 * guarded by `mutex_`, and `changed_` wakes both the serving thread and those waiting for its
 * answer. The callback and the change handler run with that mutex released, so they can call
 * members such as `setEnabled`. Invalidation is final: waiting threads wake and `run` returns.
 */
#include "EventTap.h"

#include <utility>

namespace orvane::platform {

EventTap::EventTap(TapPlacement placement, EventMask mask, Callback callback)
    : placement_(placement), mask_(mask), callback_(std::move(callback)) {}

EventTap::~EventTap() {
    invalidate();
}

void EventTap::setEnabled(bool enabled) {
    {
        std::lock_guard lock(mutex_);
        if (enabled_ == enabled || !valid_) return;
        enabled_ = enabled;
    }
    changed();
}

void EventTap::changed() {
    std::function<void()> handler;
    {
        std::lock_guard lock(mutex_);
        // The handler is copied so that it runs outside the lock; after invalidation it is moved
        // out instead, which makes this its last run and frees what it captured.
        handler = valid_ ? onChange_ : std::exchange(onChange_, nullptr);
    }
    if (handler) handler();
}

bool EventTap::isEnabled() const {
    std::lock_guard lock(mutex_);
    return enabled_ && valid_;
}

void EventTap::invalidate() {
    {
        std::lock_guard lock(mutex_);
        if (!valid_) return;
        valid_ = false;
        *live_ = false;
        // Wakes `run`, which then returns, and any `decide` still waiting, which then passes its
        // event.
        changed_.notify_all();
    }
    changed();
}

void EventTap::setChangeHandler(std::function<void()> handler) {
    std::lock_guard lock(mutex_);
    onChange_ = std::move(handler);
}

bool EventTap::isValid() const {
    std::lock_guard lock(mutex_);
    return valid_;
}

bool EventTap::isServed() const {
    std::lock_guard lock(mutex_);
    return server_.has_value() || queue_ != nullptr;
}

void EventTap::serveOn(Scheduler& queue, std::function<bool()> onQueue) {
    std::lock_guard lock(mutex_);
    queue_ = &queue;
    onQueue_ = std::move(onQueue);
}

std::vector<KeyChord> EventTap::keys() const {
    std::lock_guard lock(mutex_);
    return keys_;
}

void EventTap::storeKeys(std::vector<KeyChord> keys) {
    std::lock_guard lock(mutex_);
    keys_ = std::move(keys);
}

namespace {

/// One event handed to a serving queue and its answer.
struct QueuedDecision {
    std::mutex mutex;
    std::condition_variable answered;
    // The outer optional says whether the callback has answered, the inner one what it answered:
    // an engaged outer with an empty inner means the event is dropped.
    std::optional<std::optional<TapEvent>> answer;
};

}  // namespace

std::optional<TapEvent> EventTap::decideOnQueue(const TapEvent& event,
                                                std::optional<std::chrono::milliseconds> timeout,
                                                std::unique_lock<std::mutex>& lock) {
    Scheduler& queue = *queue_;
    Callback callback = callback_;
    auto live = live_;
    lock.unlock();
    // Shared with the task because a waiter that times out leaves before the task has written its
    // answer.
    auto decision = std::make_shared<QueuedDecision>();
    queue.async([decision, callback, live, event] {
        // The event itself is the default answer, so it passes if the tap was invalidated before
        // the task ran.
        std::optional<TapEvent> answer = event;
        if (*live && callback) answer = callback(event);
        std::lock_guard guard(decision->mutex);
        decision->answer.emplace(std::move(answer));
        decision->answered.notify_all();
    });
    std::unique_lock wait(decision->mutex);
    auto done = [&] { return decision->answer.has_value(); };
    if (!timeout) {
        decision->answered.wait(wait, done);
    } else if (!decision->answered.wait_for(wait, *timeout, done)) {
        wait.unlock();
        // Too slow: switched off, and the callback hears why on the queue once it is free.
        {
            std::lock_guard guard(mutex_);
            if (!valid_) return event;
            enabled_ = false;
        }
        changed();
        queue.async([callback, live] {
            if (!*live || !callback) return;
            TapEvent notice;
            notice.kind = TapEvent::Kind::disabledByTimeout;
            callback(notice);
        });
        return event;
    }
    return std::move(*decision->answer);
}

void EventTap::run() {
    run(Timer{});
}

void EventTap::run(const Timer& timer) {
    std::unique_lock lock(mutex_);
    if (!valid_ || server_) return;
    server_ = std::this_thread::get_id();
    auto ready = [&] { return !valid_ || job_ || notice_; };
    for (;;) {
        // Asked again on each round, since a callback or `fire` may have moved the deadline. It
        // runs under `mutex_`, so `deadline` must not call the tap's locking members.
        const auto due = timer.clock && timer.deadline ? timer.deadline() : std::nullopt;
        if (due) {
            const auto now = timer.clock->uptime();
            if (!ready() && now < *due) changed_.wait_for(lock, *due - now, ready);
            if (!valid_) break;
            // A due timer goes before a waiting event. With a deadline at 30 ms and an event at 10
            // ms, the wait ends early and the event is served; if its callback lasts until 35 ms,
            // the next round fires the timer first.
            if (!ready() || timer.clock->uptime() >= *due) {
                if (timer.clock->uptime() >= *due) {
                    lock.unlock();
                    if (timer.fire) timer.fire();
                    lock.lock();
                }
                continue;
            }
        } else {
            changed_.wait(lock, ready);
        }
        if (!valid_) break;
        // A pending notice is delivered before the next event, and the callback's answer to it is
        // ignored.
        if (notice_) {
            TapEvent notice;
            notice.kind = *std::exchange(notice_, std::nullopt);
            lock.unlock();
            if (callback_) callback_(notice);
            lock.lock();
            continue;
        }
        auto [id, event] = *std::exchange(job_, std::nullopt);
        lock.unlock();
        std::optional<TapEvent> answer = callback_ ? callback_(event) : std::optional{event};
        lock.lock();
        answer_.emplace(id, std::move(answer));
        changed_.notify_all();
    }
    server_.reset();
    changed_.notify_all();
}

std::optional<TapEvent> EventTap::decide(const TapEvent& event,
                                         std::optional<std::chrono::milliseconds> timeout) {
    std::unique_lock lock(mutex_);
    if (!valid_ || !enabled_) return event;
    if (queue_ && !server_ && !(onQueue_ && onQueue_())) return decideOnQueue(event, timeout, lock);
    // Called from inside the serving thread, waiting for that same thread would never end, so the
    // callback runs right here.
    if (!server_ || *server_ == std::this_thread::get_id()) {
        lock.unlock();
        std::lock_guard serial(inline_);
        return callback_ ? callback_(event) : std::optional{event};
    }
    const std::uint64_t id = ++sequence_;
    job_.emplace(id, event);
    changed_.notify_all();
    auto answered = [&] { return !valid_ || !server_ || (answer_ && answer_->first == id); };
    if (timeout) {
        if (!changed_.wait_for(lock, *timeout, answered)) {
            // Too slow: switched off; the serving thread hears why once it is free.
            enabled_ = false;
            // Withdraws the event if the serving thread has not taken it yet. If it has, the late
            // answer carries the old number: an answer to event 7 is not accepted by the `decide`
            // waiting for event 8.
            job_.reset();
            notice_ = TapEvent::Kind::disabledByTimeout;
            changed_.notify_all();
            lock.unlock();
            changed();
            return event;
        }
    } else {
        changed_.wait(lock, answered);
    }
    if (answer_ && answer_->first == id) return std::exchange(answer_, std::nullopt)->second;
    // Reached when the tap was invalidated or its serving thread left without answering this
    // event.
    job_.reset();
    return event;
}

void EventTap::notifyDisabled(TapEvent::Kind kind) {
    std::unique_lock lock(mutex_);
    if (!valid_) return;
    // Cleared before the callback hears of it, because `setEnabled(true)` from the callback would
    // do nothing while the tap still counted as enabled.
    enabled_ = false;
    if (queue_ && !server_ && !(onQueue_ && onQueue_())) {
        lock.unlock();
        changed();
        queue_->async([callback = callback_, live = live_, kind] {
            if (!*live || !callback) return;
            TapEvent notice;
            notice.kind = kind;
            callback(notice);
        });
        return;
    }
    if (server_ && *server_ != std::this_thread::get_id()) {
        notice_ = kind;
        changed_.notify_all();
        lock.unlock();
        changed();
        return;
    }
    lock.unlock();
    changed();
    std::lock_guard serial(inline_);
    TapEvent notice;
    notice.kind = kind;
    if (callback_) callback_(notice);
}

}  // namespace orvane::platform
