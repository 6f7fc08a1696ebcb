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
    return server_.has_value();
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
        const auto due = timer.clock && timer.deadline ? timer.deadline() : std::nullopt;
        if (due) {
            const auto now = timer.clock->uptime();
            if (!ready() && now < *due) changed_.wait_for(lock, *due - now, ready);
            if (!valid_) break;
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
    job_.reset();
    return event;
}

void EventTap::notifyDisabled(TapEvent::Kind kind) {
    std::unique_lock lock(mutex_);
    if (!valid_) return;
    enabled_ = false;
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
