#pragma once

#include <functional>
#include <utility>

namespace orvane::platform {

/// Owns one registration (an observer, a signal handler, a timer, a callback): destroying
/// or resetting it ends the registration, once. Move-only. A default one holds nothing.
class [[nodiscard]] Subscription {
  public:
    Subscription() = default;
    explicit Subscription(std::function<void()> end) : end_(std::move(end)) {}
    Subscription(Subscription&& other) noexcept : end_(std::exchange(other.end_, nullptr)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            reset();
            end_ = std::exchange(other.end_, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { reset(); }

    /// Ends the registration now; later resets do nothing.
    void reset() {
        if (auto end = std::exchange(end_, nullptr)) end();
    }
    bool isActive() const { return static_cast<bool>(end_); }

  private:
    std::function<void()> end_;
};

}  // namespace orvane::platform
