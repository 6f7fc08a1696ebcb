#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <vector>

#include "Model/OrvaneState.h"
#include "Model/WindowRecord.h"

namespace orvane {

/// Remembers the last display change and the last Space change and answers, from pure
/// inputs, which vanished windows are still to be kept, whether a focus change is to be
/// ignored and whether a reconcile pass needs a follow-up. Times are seconds of system
/// uptime (`Clock::uptimeSeconds`) given by the caller; the guard never reads a clock.
/// Held in memory by the controller, under the model lock; never stored.
struct DisplayTransitionGuard {
    static constexpr double displayProtection = 3;
    static constexpr double spaceProtection = 3;
    static constexpr double fullScreenHold = 2.0;
    static constexpr double transitionHold = 0.75;

    /// End of the protection window of the last display change.
    double protectUntil = -std::numeric_limits<double>::infinity();
    /// Windows that vanished from an observation, each with the time it is kept until.
    std::map<uint32_t, double> pending;
    /// End of the window opened by the last Space change.
    double spaceDeadline = -std::numeric_limits<double>::infinity();

    /// Opens a protection window of 3 seconds and forgets every pending window.
    void displayChanged(double now);
    /// Opens a Space window of 3 seconds.
    void spaceChanged(double now);

    /// Inside the Space window while some window is in the user's own full screen.
    bool needsSpaceFollowUp(const OrvaneState& state, double now) const;
    /// Whether focus moving to the window is to be ignored: a known window that is neither
    /// pinned to all workspaces nor on the workspace its display shows, while a topology
    /// change is under way, inside the protection window, or when `paused` says so
    /// (asked only then).
    bool blocksFocusSwitch(uint32_t windowID, const OrvaneState& state, double now,
                           const std::function<bool()>& paused) const;
    /// The model's windows missing from the observation that are still to be treated as
    /// present; updates `pending`.
    std::set<uint32_t> retained(const OrvaneState& state, const std::vector<WindowRecord>& observed,
                                double now);
};

}  // namespace orvane
