#pragma once

#include <chrono>
#include <mutex>

namespace orvane {

/// The two times the system reads: uptime (deadlines, guards, debounce) and wall time
/// (saved-at stamps, history names). Everything that waits takes one of these, so tests
/// run on virtual time.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual std::chrono::steady_clock::time_point uptime() const = 0;
    virtual std::chrono::system_clock::time_point wallTime() const = 0;

    /// Uptime in seconds, as the display guards count it.
    double uptimeSeconds() const;
};

class SystemClock final : public Clock {
  public:
    std::chrono::steady_clock::time_point uptime() const override;
    std::chrono::system_clock::time_point wallTime() const override;
    static SystemClock& shared();
};

/// A clock that moves only when told to. Safe to read and advance from several threads.
class ManualClock final : public Clock {
  public:
    explicit ManualClock(std::chrono::system_clock::time_point wallStart = {});
    std::chrono::steady_clock::time_point uptime() const override;
    std::chrono::system_clock::time_point wallTime() const override;
    void advance(std::chrono::nanoseconds by);

  private:
    mutable std::mutex mutex_;
    std::chrono::steady_clock::time_point uptime_{};
    std::chrono::system_clock::time_point wall_;
};

}  // namespace orvane
