#pragma once

#include <mutex>
#include <optional>
#include <utility>

namespace orvane {

/// The newest value handed in for a delayed write, under its own lock: the first value of
/// a burst tells the caller to arm the write, later ones only replace the value, and the
/// write takes whatever is newest. Once closed it takes nothing more.
template <class Value>
class PendingValue {
  public:
    /// Keeps `value` as the newest; true when no write is armed yet, so the caller arms one.
    /// Dropped, and false, once closed.
    bool offer(Value value) {
        std::lock_guard guard(lock_);
        if (closed_) return false;
        pending_ = std::move(value);
        return !std::exchange(armed_, true);
    }

    /// The newest value, if any; the armed write is used up either way.
    std::optional<Value> take() {
        std::lock_guard guard(lock_);
        armed_ = false;
        return std::exchange(pending_, std::nullopt);
    }

    /// Drops the pending value and refuses every later one.
    void close() {
        std::lock_guard guard(lock_);
        closed_ = true;
        pending_.reset();
    }

    bool isClosed() const {
        std::lock_guard guard(lock_);
        return closed_;
    }

  private:
    mutable std::mutex lock_;
    std::optional<Value> pending_;
    bool armed_ = false;
    bool closed_ = false;
};

}  // namespace orvane
