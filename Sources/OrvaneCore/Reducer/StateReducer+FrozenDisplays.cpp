/*
 * Keeps pinned displays tied to a home workspace, keeps window records in step with the layouts,
 * and works out which windows to park or unpark when the shown set changes. Pinning follows a
 * fixed order: the shown windows are noted, pins and homes are edited, and revealEffects compares
 * the result with the earlier set. The prune and align steps are repairs that change the state in
 * place and produce no effects.
 */
#include <set>

#include "Geometry/ParkingGeometry.h"
#include "Reducer/StateReducer.h"

namespace orvane {

// Afterwards the homes match the pins one to one. If a pinned display's home workspace has been
// removed, that home is dropped and then refilled with the active workspace.
void StateReducer::pruneFrozenDisplays(OrvaneState& in) {
    // With no displays listed, every pin would count as absent and be lost, so the pins are left
    // alone in that case.
    if (!in.displays.empty()) {
        std::set<std::string> present;
        for (const DisplayInfo& display : in.displays) present.insert(display.uuid);
        std::erase_if(in.pinnedDisplayUUIDs,
                      [&](const std::string& uuid) { return present.count(uuid) == 0; });
    }
    std::map<std::string, std::string> homes = in.frozenHomeWorkspaceIDs();
    std::erase_if(homes, [&](const auto& entry) {
        return in.pinnedDisplayUUIDs.count(entry.first) == 0 ||
               in.workspace(entry.second) == nullptr;
    });
    // try_emplace leaves a home that is still valid untouched.
    for (const std::string& uuid : in.pinnedDisplayUUIDs)
        homes.try_emplace(uuid, in.activeWorkspaceID);
    in.setFrozenHomeWorkspaceIDs(std::move(homes));
}

}  // namespace orvane

namespace orvane {

// The result is ordered by ID, which the set_difference in revealEffects relies on.
std::set<uint32_t> StateReducer::shownWindowIDs(const OrvaneState& in) {
    std::set<uint32_t> result;
    for (const auto& [id, record] : in.windows) {
        if (in.isShownOnItsDisplay(record)) {
            result.insert(id);
        }
    }
    return result;
}

namespace {

// One tree or container in which a window was found; the same window can have several.
struct WindowPlace {
    std::string workspaceID;
    std::string displayUUID;
    bool floating = false;
};

}  // namespace

// The layouts decide and the records follow; a window found in no layout keeps its record. Say
// window 7 is recorded in workspace A but sits in trees of both A and B: it stays in A and leaves
// B. If it is ruled floating and sits in B's container, B wins and the record moves there.
void StateReducer::alignWindowsWithTheirLayouts(OrvaneState& in) {
    const std::string key = in.currentTopology().rawValue;
    std::map<uint32_t, std::vector<WindowPlace>> places;
    for (const Workspace& workspace : in.workspaces) {
        auto layouts = workspace.layoutsByTopology.find(key);
        if (layouts == workspace.layoutsByTopology.end()) continue;
        for (const auto& [uuid, layout] : layouts->second) {
            if (layout.rootPane) {
                for (uint32_t id : PaneLayoutEngine::allWindowIDs(*layout.rootPane)) {
                    places[id].push_back(WindowPlace{workspace.id, uuid, false});
                }
            }
            if (layout.floatingPane) {
                for (uint32_t id : PaneLayoutEngine::allWindowIDs(*layout.floatingPane)) {
                    places[id].push_back(WindowPlace{workspace.id, uuid, true});
                }
            }
        }
    }
    std::set<std::string> connected;
    for (const DisplayInfo& display : in.displays) connected.insert(display.uuid);

    for (const auto& [id, found] : places) {
        const WindowRecord* record = std::as_const(in).window(id);
        if (record == nullptr || record->pinnedAllWorkspaces) continue;
        const std::string recordWorkspaceID = record->workspaceID;
        std::vector<std::string> workspaces;
        for (const WindowPlace& place : found) {
            if (std::find(workspaces.begin(), workspaces.end(), place.workspaceID) ==
                workspaces.end()) {
                workspaces.push_back(place.workspaceID);
            }
        }
        // This default holds when all places are in one workspace, and also when neither search
        // below finds a match.
        const WindowPlace* chosen = &found.front();
        if (workspaces.size() > 1) {
            auto pick = found.end();
            if (isRuledFloating(*record, in)) {
                pick = std::find_if(found.begin(), found.end(),
                                    [](const WindowPlace& p) { return p.floating; });
            }
            // Reached by windows without a floating rule, and by ruled ones that are in no
            // container.
            if (pick == found.end()) {
                pick = std::find_if(found.begin(), found.end(), [&](const WindowPlace& p) {
                    return p.workspaceID == recordWorkspaceID;
                });
            }
            if (pick != found.end()) chosen = &*pick;
            // The places hold their own copies of the IDs, so chosen stays valid while the layouts
            // are edited.
            for (const std::string& other : workspaces) {
                if (other != chosen->workspaceID) removeFromContainers(id, other, false, in);
            }
        }
        // Only records that change are written, so that the others stay shared.
        const WindowRecord& current = std::as_const(in.windows).at(id);
        const bool moveWorkspace = current.workspaceID != chosen->workspaceID;
        // Layouts can name a display that is not connected. The record then keeps its display,
        // though its workspace may still change.
        const bool moveDisplay =
            current.displayUUID != chosen->displayUUID && connected.count(chosen->displayUUID) > 0;
        if (!moveWorkspace && !moveDisplay) continue;
        WindowRecord& window = in.windows.at(id);
        if (moveWorkspace) window.workspaceID = chosen->workspaceID;
        if (moveDisplay) window.displayUUID = chosen->displayUUID;
    }
}

}  // namespace orvane

namespace orvane {

// shownBefore must be taken before the state is changed. With {1, 2, 3} shown before and {2, 3, 4}
// now, 1 is parked and 4 is unparked, unless the layout pass itself parks 4.
StateReducer::Effects StateReducer::revealEffects(const std::set<uint32_t>& shownBefore,
                                                  OrvaneState& in) {
    const std::set<uint32_t> shown = shownWindowIDs(in);
    Effects layout;
    applyTiledLayoutEffects(in, layout, LayoutPass().withRepositionAll());
    // Windows the layout parks must not count as revealed: they would be unparked only to be
    // parked again, and their records would get a shown frame.
    std::set<uint32_t> parkedByLayout;
    for (const SideEffect& effect : layout) {
        if (const auto* park = std::get_if<effects::ParkWindows>(&effect)) {
            parkedByLayout.insert(park->windowIDs.begin(), park->windowIDs.end());
        }
    }
    std::vector<uint32_t> hidden;
    std::set_difference(shownBefore.begin(), shownBefore.end(), shown.begin(), shown.end(),
                        std::back_inserter(hidden));
    std::vector<uint32_t> revealed;
    for (uint32_t id : shown) {
        if (shownBefore.count(id) == 0 && parkedByLayout.count(id) == 0) revealed.push_back(id);
    }
    for (uint32_t id : revealed) {
        if (!in.windows.contains(id)) continue;
        const Rect frame =
            ParkingGeometry::shownFrame(std::as_const(in.windows).at(id), in.displays);
        in.windows.at(id).frame = frame;
    }

    Effects result;
    // The layout effects go last, so their placement applies after the general parking and
    // unparking.
    if (!hidden.empty()) result.push_back(effects::ParkWindows{std::move(hidden)});
    if (!revealed.empty()) result.push_back(effects::UnparkWindows{std::move(revealed)});
    result.insert(result.end(), layout.begin(), layout.end());
    return result;
}

ReduceResult StateReducer::reducePinDisplay(const OrvaneState& state,
                                            const commands::PinDisplay& command) {
    const auto& [displayUUID, pinned] = command;
    const bool connected =
        std::any_of(state.displays.begin(), state.displays.end(),
                    [&](const DisplayInfo& display) { return display.uuid == displayUUID; });
    if (!connected)
        return Failure{StateError{stateErrors::DisplayNotFound{std::string(displayUUID)}}};
    const std::string display(displayUUID);
    // Pinning a display again must stop here, or its home would be overwritten with whichever
    // workspace is active now.
    if (pinned == (state.pinnedDisplayUUIDs.count(display) > 0)) return Reduction{state, {}};

    const std::set<uint32_t> shownBefore = shownWindowIDs(state);
    OrvaneState next = state;
    std::map<std::string, std::string> homes = next.frozenHomeWorkspaceIDs();
    if (pinned) {
        next.pinnedDisplayUUIDs.insert(display);
        // The home is the workspace active at the moment of pinning.
        homes[display] = next.activeWorkspaceID;
    } else {
        next.pinnedDisplayUUIDs.erase(display);
        homes.erase(display);
    }
    next.setFrozenHomeWorkspaceIDs(std::move(homes));
    Effects effects = revealEffects(shownBefore, next);
    appendCheckpoint(next, effects);
    return Reduction{std::move(next), std::move(effects)};
}

}  // namespace orvane
