#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>

#include "Support/Clock.h"

namespace orvane {

/// Marks the short span after the daemon's own focusing, parking and correcting of windows
/// during which focus changes reported by the window system are put off, unless they concern
/// the window the daemon expects to end up focused. Runs on uptime, so a change of the wall
/// clock does not move the end of a transition.
class FocusTransitionGuard {
  public:
    explicit FocusTransitionGuard(const Clock& clock = SystemClock::shared());
    FocusTransitionGuard(const FocusTransitionGuard&) = delete;
    FocusTransitionGuard& operator=(const FocusTransitionGuard&) = delete;

    /// Opens a transition of `duration` seconds, or moves the end of the open one (a shorter
    /// duration shortens it). `frontmost` is noted only when no transition was open; an
    /// absent `expectedFocus` keeps the previous expectation.
    void begin(std::optional<uint32_t> expectedFocus, std::optional<int32_t> frontmost,
               double duration);
    bool isActive() const;
    /// Whether `pid` was noted as frontmost by the begin that opened the last transition.
    bool wasFrontmostAtStart(int32_t pid) const;
    /// Seconds for which a focus change to `windowID` is to be put off, or nothing.
    std::optional<double> deferral(uint32_t windowID) const;

  private:
    /// Seconds left in the transition; zero or less when none is open.
    double remainingLocked() const;

    const Clock& clock_;
    std::optional<std::chrono::steady_clock::time_point> until_;  ///< absent: the distant past
    std::optional<uint32_t> expectedWindowID_;
    std::optional<int32_t> frontmostAtStart_;
    mutable std::mutex lock_;
};

}  // namespace orvane
