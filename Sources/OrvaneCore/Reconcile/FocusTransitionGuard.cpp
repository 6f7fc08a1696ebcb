/*
 * Keeps one deadline on the uptime clock, with the expected window and the frontmost process noted
 * beside it, all under one lock. begin moves the deadline, and the queries compare it with the
 * present, so a transition ends by itself without a timer. The notes outlive the deadline until a
 * later begin replaces them.
 */
#include "Reconcile/FocusTransitionGuard.h"

#include "Concurrency/Scheduler.h"

namespace orvane {

FocusTransitionGuard::FocusTransitionGuard(const Clock& clock) : clock_(clock) {}

// The caller must already hold lock_, which is not recursive.
double FocusTransitionGuard::remainingLocked() const {
    if (!until_) return 0;
    return std::chrono::duration<double>(*until_ - clock_.uptime()).count();
}

void FocusTransitionGuard::begin(std::optional<uint32_t> expectedFocus,
                                 std::optional<int32_t> frontmost, double duration) {
    std::lock_guard guard(lock_);
    // This must run before until_ changes, or each begin would look like part of an open
    // transition. If 0.5 s is begun and 0.1 s again after 0.2 s, the end moves from 0.5 s to 0.3 s
    // and the first frontmost note stays.
    if (remainingLocked() <= 0) frontmostAtStart_ = frontmost;
    // A duration of zero, below zero or not a number ends the transition now.
    until_ = clock_.uptime() + delayFromSeconds(duration);
    if (expectedFocus) expectedWindowID_ = expectedFocus;
}

bool FocusTransitionGuard::isActive() const {
    std::lock_guard guard(lock_);
    return remainingLocked() > 0;
}

bool FocusTransitionGuard::wasFrontmostAtStart(int32_t pid) const {
    std::lock_guard guard(lock_);
    return frontmostAtStart_ && *frontmostAtStart_ == pid;
}

std::optional<double> FocusTransitionGuard::deferral(uint32_t windowID) const {
    std::lock_guard guard(lock_);
    double remaining = remainingLocked();
    if (remaining <= 0) return std::nullopt;
    if (expectedWindowID_ && *expectedWindowID_ == windowID) return std::nullopt;
    return remaining;
}

}  // namespace orvane
