/*
 * Maintains the pins that tie an app to a workspace and moves windows to match them. Pinning can
 * move the app's open windows at once, and `routePinnedArrivals` does the same for newly arrived
 * ones. Both go through `reduceMoveWindow` one window at a time, feeding each resulting state into
 * the next move. The checkpoints of the single moves are stripped: the pin and unpin commands add
 * their own at the end, while the arrival routing adds none.
 */
#include <map>
#include <set>

#include "Reducer/StateReducer.h"

namespace orvane {

namespace {

/// Pin moves take documents that are not already on every workspace.
bool qualifiesForPinMove(const WindowRecord& record) {
    return record.isDocument() && !record.pinnedAllWorkspaces;
}

void append(std::vector<SideEffect>& effects, std::vector<SideEffect> more) {
    effects.insert(effects.end(), std::make_move_iterator(more.begin()),
                   std::make_move_iterator(more.end()));
}

}  // namespace

ReduceResult StateReducer::reducePinApp(const OrvaneState& state, const commands::PinApp& command) {
    const auto& [bundleID, appName, workspaceTarget, moveOpenWindows] = command;
    const std::optional<int64_t> index = resolveWorkspaceIndex(state, workspaceTarget);
    if (!index) return Failure{StateError{stateErrors::WorkspaceNotFound{workspaceTarget}}};
    OrvaneState s = state;
    // The pin stores the resolved workspace's identifier, not the target text the command was
    // given.
    const std::string workspaceID = s.workspaces[static_cast<std::size_t>(*index)].id;

    std::vector<AppWorkspacePin> pins;
    for (const AppWorkspacePin& pin : s.appWorkspacePins()) {
        // Dropping the app's earlier pins before appending the new one leaves it with a single
        // pin, now last in the list.
        if (pin.bundleID != bundleID) pins.push_back(pin);
    }
    pins.push_back(AppWorkspacePin{bundleID, appName, workspaceID});
    s.setAppWorkspacePins(std::move(pins));

    std::vector<SideEffect> effects;
    if (moveOpenWindows) {
        // Collected before any move, because each successful move replaces `s` and with it the
        // table being walked.
        std::vector<uint32_t> toMove;  // ascending: the table is ordered by window number
        for (const auto& [windowID, record] : s.windows) {
            if (record.bundleID == bundleID && qualifiesForPinMove(record) &&
                record.workspaceID != workspaceID) {
                toMove.push_back(windowID);
            }
        }
        for (uint32_t windowID : toMove) {
            ReduceResult moved = reduceMoveWindow(s, commands::MoveWindow{windowID, workspaceID});
            // A window that cannot be moved is passed over; the pin itself and the other moves
            // still stand.
            if (!moved) continue;
            s = std::move(moved->state);
            append(effects, withoutCheckpoints(std::move(moved->effects)));
        }
    }
    appendCheckpoint(s, effects);
    return Reduction{std::move(s), std::move(effects)};
}

ReduceResult StateReducer::reduceUnpinApp(const OrvaneState& state,
                                          const commands::UnpinApp& command) {
    const auto& [bundleID] = command;
    OrvaneState s = state;
    std::vector<AppWorkspacePin> pins;
    for (const AppWorkspacePin& pin : s.appWorkspacePins()) {
        if (pin.bundleID != bundleID) pins.push_back(pin);
    }
    s.setAppWorkspacePins(std::move(pins));
    std::vector<SideEffect> effects;
    // Unpinning an app that has no pin leaves the state equal to the input, so no checkpoint is
    // requested.
    if (s != state) appendCheckpoint(s, effects);
    return Reduction{std::move(s), std::move(effects)};
}

void StateReducer::routePinnedArrivals(const std::set<uint32_t>& arrivals, OrvaneState& state,
                                       std::vector<SideEffect>& effects) {
    if (state.appWorkspacePins().empty() || arrivals.empty()) return;
    // Holds copies of the identifiers, so `pin->second` stays valid when a move replaces `state`
    // below.
    std::map<std::string, std::string> pinnedWorkspace;
    for (const AppWorkspacePin& pin : state.appWorkspacePins()) {
        pinnedWorkspace.emplace(pin.bundleID, pin.workspaceID);  // the first pin of an app wins
    }
    // Apps whose next window is awaited as a tab on the active workspace.
    std::set<std::string> expected;
    for (const ClosedTabSlot& slot : state.closedTabSlots()) {
        if (slot.expected.value_or(false) && slot.workspaceID == state.activeWorkspaceID) {
            expected.insert(slot.bundleID);
        }
    }
    for (uint32_t windowID : arrivals) {
        // Looked up anew for each arrival, since the previous move may have replaced the table; a
        // window no longer in it is skipped.
        const WindowRecord* record = state.window(windowID);
        if (record == nullptr || !qualifiesForPinMove(*record) ||
            expected.count(record->bundleID) > 0)
            continue;
        auto pin = pinnedWorkspace.find(record->bundleID);
        if (pin == pinnedWorkspace.end() || record->workspaceID == pin->second) continue;
        // A pin can outlive its workspace; the window then stays where it arrived.
        if (!resolveWorkspaceIndex(state, pin->second)) continue;
        ReduceResult moved = reduceMoveWindow(state, commands::MoveWindow{windowID, pin->second});
        if (!moved) continue;
        state = std::move(moved->state);
        append(effects, withoutCheckpoints(std::move(moved->effects)));
        // Follows the effects of the move itself and is added only when the move succeeded.
        effects.push_back(effects::RoutedToPinnedWorkspace{windowID, pin->second});
    }
}

}  // namespace orvane
