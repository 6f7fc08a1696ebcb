/*
 * Tells windows that vanish during a display or Space transition from windows that were closed.
 * The caller reports changes through `displayChanged` and `spaceChanged`, which set deadlines that
 * the queries compare with the `now` they are given. `retained` also keeps a deadline per held
 * window in `pending`, carried from one observation to the next.
 */
#include "Reducer/DisplayTransitionGuard.h"

#include <algorithm>

namespace orvane {

void DisplayTransitionGuard::displayChanged(double now) {
    protectUntil = now + displayProtection;
    pending.clear();
}

void DisplayTransitionGuard::spaceChanged(double now) {
    spaceDeadline = now + spaceProtection;
}

bool DisplayTransitionGuard::needsSpaceFollowUp(const OrvaneState& state, double now) const {
    if (!(now < spaceDeadline)) return false;
    return std::any_of(state.windows.begin(), state.windows.end(),
                       [](const auto& entry) { return entry.second.isInUserFullScreen(); });
}

bool DisplayTransitionGuard::blocksFocusSwitch(uint32_t windowID, const OrvaneState& state,
                                               double now,
                                               const std::function<bool()>& paused) const {
    const WindowRecord* record = state.window(windowID);
    if (record == nullptr || record->pinnedAllWorkspaces) return false;
    if (record->workspaceID == state.shownWorkspaceID(record->displayUUID)) return false;
    if (state.checkpointFrozen || now < protectUntil) return true;
    return paused && paused();
}

std::set<uint32_t> DisplayTransitionGuard::retained(const OrvaneState& state,
                                                    const std::vector<WindowRecord>& observed,
                                                    double now) {
    std::set<uint32_t> present;
    for (const WindowRecord& record : observed) {
        present.insert(record.id);
        // A window that an observed one took over as a native tab is gone for good.
        if (record.nativeTabPredecessor) present.insert(*record.nativeTabPredecessor);
    }
    std::set<uint32_t> missing;
    std::set<int32_t> processes;
    for (const auto& [id, record] : state.windows) {
        if (present.count(id) > 0) continue;
        missing.insert(id);
        // Windows of several processes missing at once point to a transition; a single process
        // losing windows looks like an ordinary close.
        processes.insert(record.pid);
    }
    // A window that came back or left the model loses its entry, so its next disappearance can
    // earn a new hold.
    std::erase_if(pending, [&](const auto& entry) { return missing.count(entry.first) == 0; });
    if (missing.empty()) return {};

    for (uint32_t id : missing) {
        // A hold is not renewed, even after it ran out; otherwise repeated calls would keep a
        // closed window indefinitely.
        if (pending.count(id) > 0) continue;
        double hold = 0;
        if (state.windows.at(id).isInUserFullScreen())
            hold = fullScreenHold;
        else if (processes.size() > 1 || now < protectUntil)
            hold = transitionHold;
        else
            continue;
        // After a display change at 9, `protectUntil` is 12: an ordinary window first missed at 10
        // is kept until 12, not 10.75, and a full-screen one first missed at 11 until 13.
        pending[id] = std::max(protectUntil, now + hold);
    }
    std::set<uint32_t> result;
    for (const auto& [id, until] : pending) {
        if (until > now) result.insert(id);
    }
    return result;
}

}  // namespace orvane
