/*
 * Switches, creates, renames and deletes workspaces on a copy of the state, leaving the caller's
 * untouched on failure. Switching and deleting the active workspace note which windows are shown,
 * change the active ID, and let the reveal step derive the effects from the difference. Creating
 * and renaming touch only the workspace list. A completed change ends with a checkpoint, while
 * switching to the workspace already active returns without effects.
 */
#include <set>

#include "Reducer/StateReducer.h"
#include "Support/DecimalText.h"

namespace orvane {

ReduceResult StateReducer::reduceSwitchWorkspace(const OrvaneState& state,
                                                 const commands::SwitchWorkspace& command) {
    const auto& [target] = command;
    const std::optional<int64_t> index = resolveWorkspaceIndex(state, target);
    if (!index) return Failure{StateError{stateErrors::WorkspaceNotFound{target}}};
    OrvaneState s = state;
    const std::string targetID = s.workspaces[static_cast<std::size_t>(*index)].id;
    if (targetID == s.activeWorkspaceID) return Reduction{std::move(s), {}};

    if (Workspace* leaving = s.workspace(s.activeWorkspaceID)) {
        // A display frozen on the workspace being left keeps showing it, centred pane and all.
        std::set<std::string> frozenHere;
        for (const std::string& display : s.pinnedDisplayUUIDs) {
            if (s.shownWorkspaceID(display) == leaving->id) frozenHere.insert(display);
        }
        // Centring is forgotten in the layouts of every display topology stored for this
        // workspace, not just the current one.
        for (auto& [key, layouts] : leaving->layoutsByTopology) {
            for (auto& [uuid, layout] : layouts) {
                if (frozenHere.count(uuid) == 0) layout.centeredPaneID.reset();
            }
        }
    }

    // Has to be read before the active ID changes, or there would be no earlier picture to compare
    // with.
    const std::set<uint32_t> shownBefore = shownWindowIDs(s);
    s.activeWorkspaceID = targetID;
    std::vector<SideEffect> effects = revealEffects(shownBefore, s);
    appendCheckpoint(s, effects);
    return Reduction{std::move(s), std::move(effects)};
}

ReduceResult StateReducer::reduceCreateWorkspace(const OrvaneState& state,
                                                 const commands::CreateWorkspace& command) {
    const auto& [name] = command;
    // IDs that are not integers are skipped, since they cannot clash with a number.
    std::set<int64_t> taken;
    for (const Workspace& workspace : state.workspaces) {
        if (const std::optional<int64_t> number = DecimalText::parseInteger(workspace.id))
            taken.insert(*number);
    }
    // Finds the smallest free number from 1 up: with 1, 2 and 4 taken the new workspace gets 3. A
    // deleted workspace's number can therefore come back.
    int64_t next = 1;
    while (taken.count(next) > 0) ++next;  // at most one step per workspace

    OrvaneState s = state;
    // Joins the end of the list without becoming active, so there is nothing to reveal.
    s.workspaces.push_back(Workspace{std::to_string(next), name, {}});
    std::vector<SideEffect> effects;
    appendCheckpoint(s, effects);
    return Reduction{std::move(s), std::move(effects)};
}

ReduceResult StateReducer::reduceRenameWorkspace(const OrvaneState& state,
                                                 const commands::RenameWorkspace& command) {
    const auto& [target, newName] = command;
    const std::optional<int64_t> index = resolveWorkspaceIndex(state, target);
    if (!index) return Failure{StateError{stateErrors::WorkspaceNotFound{target}}};
    OrvaneState s = state;
    // The ID stays the same, so window records and app pins that refer to it still hold.
    s.workspaces[static_cast<std::size_t>(*index)].name = newName;
    std::vector<SideEffect> effects;
    appendCheckpoint(s, effects);
    return Reduction{std::move(s), std::move(effects)};
}

ReduceResult StateReducer::reduceDeleteWorkspace(const OrvaneState& state,
                                                 const commands::DeleteWorkspace& command) {
    const auto& [target] = command;
    // Checked before the target is looked up, so a lone workspace gives this error even for an
    // unknown target. It also guarantees that a fallback remains after the erase.
    if (state.workspaces.size() < 2)
        return Failure{StateError{stateErrors::CannotDeleteLastWorkspace{}}};
    const std::optional<int64_t> index = resolveWorkspaceIndex(state, target);
    if (!index) return Failure{StateError{stateErrors::WorkspaceNotFound{target}}};

    OrvaneState s = state;
    const std::string previousActiveID = s.activeWorkspaceID;
    // What is on screen before: when the active workspace goes, the fallback takes the screen.
    const std::set<uint32_t> shownBefore = shownWindowIDs(s);
    const std::string deletedID = s.workspaces[static_cast<std::size_t>(*index)].id;
    // The fallback is the first workspace left: of 1, 2 and 3, deleting 1 falls back to 2,
    // deleting 3 to 1. The deleted ID was copied out beforehand because the erase shifts the list.
    s.workspaces.erase(s.workspaces.begin() + *index);
    const std::string fallbackID = s.workspaces.front().id;

    // App pins to the deleted workspace are dropped, not redirected to the fallback.
    std::vector<AppWorkspacePin> pins;
    for (const AppWorkspacePin& pin : s.appWorkspacePins()) {
        if (pin.workspaceID != deletedID) pins.push_back(pin);
    }
    s.setAppWorkspacePins(std::move(pins));

    std::vector<uint32_t> moved;  // ascending: the table is ordered by window number
    for (const auto& [windowID, record] : s.windows) {
        if (record.workspaceID == deletedID) moved.push_back(windowID);
    }
    // Done in a second pass so that the table is not written to while it is being walked.
    for (uint32_t windowID : moved) s.window(windowID)->workspaceID = fallbackID;
    std::vector<uint32_t> arrived;
    // Filled only when a hidden workspace is deleted and the fallback is the active one. If the
    // active workspace goes, the reveal step covers the windows instead.
    if (fallbackID == previousActiveID) arrived = moved;
    const bool activeChanged = s.activeWorkspaceID == deletedID;
    if (activeChanged) s.activeWorkspaceID = fallbackID;
    // Runs once the workspace list and the active ID are settled, and before the reveal step looks
    // at what is shown.
    pruneFrozenDisplays(s);

    std::vector<SideEffect> effects;
    if (activeChanged) {
        // The fallback's own windows were parked while it was hidden: show its layout now.
        effects = revealEffects(shownBefore, s);
    } else if (!arrived.empty()) {
        effects.push_back(effects::UnparkWindows{std::move(arrived)});
    }
    appendCheckpoint(s, effects);
    return Reduction{std::move(s), std::move(effects)};
}

}  // namespace orvane
