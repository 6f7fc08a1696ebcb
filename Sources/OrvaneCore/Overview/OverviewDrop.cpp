/*
 * Translates dropping a window on a workspace, a pane or a display location into the commands that
 * carry it out. A pane target is first resolved to the display that shows it and then treated as a
 * location. Location moves are rehearsed on a trial state through the reducer, and the list is
 * returned only if the window ends up where it was dropped. An empty list means the drop does
 * nothing; the caller's state is never changed here.
 */
#include "Overview/OverviewDrop.h"

#include <algorithm>

#include "Geometry/PaneLayoutEngine.h"
#include "Reducer/StateReducer.h"
#include "Support/Clock.h"
#include "Support/UUIDSource.h"

namespace orvane {

namespace {

using Commands = std::vector<OrvaneCommand>;

/// The state after one trial command, none when the reducer refuses it. Fresh identifiers
/// come from a source of the trial's own, so that trying leaves the caller's source as it was.
std::optional<OrvaneState> tried(const OrvaneState& state, const OrvaneCommand& command) {
    RandomUUIDSource identifiers;
    ReduceResult reduced = StateReducer::reduce(state, command, StateReducer::PendingClosures{},
                                                ReduceContext{SystemClock::shared(), identifiers});
    if (!reduced.ok()) return std::nullopt;
    return std::move(reduced).value().state;
}

bool holdsInPane(const OrvaneState& state, std::string_view displayUUID, uint32_t windowID,
                 const std::string& paneID) {
    const std::optional<DisplayLayout> layout = state.shownLayout(displayUUID);
    // A display without a shown layout counts as not holding the window.
    return layout && layout->paneID(windowID) == paneID;
}

bool showsDocumentWindow(const OrvaneState& state, const std::string& displayUUID) {
    const std::string& shown = state.shownWorkspaceID(displayUUID);
    for (const auto& [id, window] : state.windows) {
        // A window pinned to all workspaces counts whatever workspace it is recorded in.
        if (window.displayUUID == displayUUID && window.isDocument() &&
            (window.pinnedAllWorkspaces || window.workspaceID == shown))
            return true;
    }
    return false;
}

Commands locationCommands(const OverviewDrop::Location& to, uint32_t windowID,
                          const OrvaneState& state) {
    // The record is dereferenced unchecked, so the caller must have made sure that the window
    // exists.
    const WindowRecord& record = *state.windows.record(windowID);
    const std::string& W = to.workspaceID;
    const std::string& D = to.displayUUID;
    if (!record.isDocument()) return {};
    if (std::none_of(state.displays.begin(), state.displays.end(),
                     [&](const DisplayInfo& display) { return display.uuid == D; }))
        return {};
    // The location may describe an earlier moment; if the display shows another workspace by now,
    // the drop is dropped.
    if (state.shownWorkspaceID(D) != W) return {};

    const DisplayLayouts shown = state.shownLayouts().value_or(DisplayLayouts{});
    if (to.paneID) {
        const std::string& P = *to.paneID;
        const auto here = shown.find(D);
        if (here == shown.end()) return {};
        const PaneNode* leaf = here->second.leaf(P);
        if (!leaf) return {};
        const std::vector<uint32_t> held = PaneLayoutEngine::allWindowIDs(*leaf);
        // A window already in the pane has nowhere to go, so no command is made.
        if (std::find(held.begin(), held.end(), windowID) != held.end()) return {};
        for (const auto& [uuid, layout] : shown) {
            // MoveTabToPane names a pane but no display, so a pane identifier that also appears on
            // another display would be ambiguous.
            if (uuid != D && layout.leaf(P)) return {};
        }
    } else {
        if (record.workspaceID == W && record.displayUUID == D) return {};
        // A location without a pane stands for an empty display: panes in its layout, or a
        // document window shown on it, rule the drop out.
        if (const auto here = shown.find(D); here != shown.end() && !here->second.panes().empty())
            return {};
        if (showsDocumentWindow(state, D)) return {};
    }

    Commands list;
    std::optional<OrvaneState> moved;
    // The workspace change comes first, and the second step is judged on the state it leaves,
    // because that move can itself change the window's display and pane.
    if (record.workspaceID != W) {
        list.push_back(commands::MoveWindow{windowID, W});
        moved = tried(state, list.back());
        if (!moved) return {};
    }
    const OrvaneState& state1 = moved ? *moved : state;
    const WindowRecord* record1 = state1.windows.record(windowID);
    const bool onDisplay = record1 && record1->displayUUID == D;
    if (to.paneID) {
        // The workspace move alone may already have put the window in this pane; then a second
        // command would be superfluous.
        if (onDisplay && holdsInPane(state1, D, windowID, *to.paneID)) return list;
        list.push_back(commands::MoveTabToPane{windowID, *to.paneID, std::nullopt});
    } else {
        if (onDisplay) return list;
        list.push_back(commands::MoveTabToDisplay{windowID, D});
    }

    // Acceptance by the reducer is not enough: the window must also be in the wanted workspace,
    // display and pane afterwards. Otherwise the whole list is given up, so a drop is never half
    // done.
    const std::optional<OrvaneState> placed = tried(state1, list.back());
    if (!placed) return {};
    const WindowRecord* landed = placed->windows.record(windowID);
    if (!landed || landed->workspaceID != W || landed->displayUUID != D) return {};
    if (to.paneID && !holdsInPane(*placed, D, windowID, *to.paneID)) return {};
    return list;
}

}  // namespace

std::optional<OverviewDrop> OverviewDrop::group(uint32_t windowID, const OverviewCard& over) {
    if (!over.paneID) return std::nullopt;
    // Dropping a window on the card that already holds it is no grouping.
    if (std::find(over.windowIDs.begin(), over.windowIDs.end(), windowID) != over.windowIDs.end())
        return std::nullopt;
    return pane(*over.paneID);
}

std::vector<OrvaneCommand> OverviewDrop::commands(uint32_t windowID,
                                                  const OrvaneState& state) const {
    const WindowRecord* record = state.windows.record(windowID);
    if (!record) return {};
    if (const Workspace* pill = std::get_if<Workspace>(&target)) {
        // A workspace drop needs no rehearsal: it is one command, left out when the window is
        // already there or the workspace is gone.
        if (pill->workspaceID == record->workspaceID || !state.workspace(pill->workspaceID))
            return {};
        return {commands::MoveWindow{windowID, pill->workspaceID}};
    }
    if (const Pane* onto = std::get_if<Pane>(&target)) {
        if (const std::optional<DisplayLayouts> shown = state.shownLayouts()) {
            for (const auto& [uuid, layout] : *shown) {
                // The pane is looked up in the layouts shown now, and the workspace comes from the
                // display found. A pane that is no longer shown gives no commands.
                if (layout.leaf(onto->paneID))
                    return locationCommands(
                        Location{state.shownWorkspaceID(uuid), uuid, onto->paneID}, windowID,
                        state);
            }
        }
        return {};
    }
    return locationCommands(std::get<Location>(target), windowID, state);
}

std::optional<OrvaneCommand> OverviewDrop::command(uint32_t windowID,
                                                   const OrvaneState& state) const {
    std::vector<OrvaneCommand> list = commands(windowID, state);
    // A drop that needs both a workspace move and a placement yields none here, as returning just
    // one of the two would leave it unfinished; such drops need the full list.
    if (list.size() != 1) return std::nullopt;
    return std::move(list.front());
}

}  // namespace orvane
