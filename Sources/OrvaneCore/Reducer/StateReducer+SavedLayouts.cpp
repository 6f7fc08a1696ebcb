#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Geometry/PaneLayoutEngine.h"
#include "Persistence/LayoutAutosave.h"
#include "Persistence/WindowMatcher.h"
#include "Reducer/StateReducer.h"
#include "Reducer/TopologyReconciler.h"

namespace orvane {

namespace {

using SavedToLive = std::map<uint32_t, uint32_t>;
/// A saved window number to the live one that stands in for it, or nothing.
using NumberRule = std::function<std::optional<uint32_t>(uint32_t)>;

/// Saved window number to the number of the live window that fills its slot; a later pair
/// with the same saved number wins.
SavedToLive savedToLiveIDs(const WindowMatcher::MatchResult& result) {
    SavedToLive map;
    for (const WindowMatcher::Match& match : result.matched) {
        if (match.slot.windowID) map.insert_or_assign(*match.slot.windowID, match.windowID);
    }
    return map;
}

/// The tree with every window number put through the rule; numbers that give nothing are
/// dropped, leaves left empty vanish and their splits collapse. A leaf keeps showing the
/// window it showed when that one survived, else its first tab.
std::optional<PaneNode> remap(const std::optional<PaneNode>& tree, const NumberRule& rule) {
    if (!tree) return std::nullopt;
    return PaneLayoutEngine::rewriteLeaves(
        *tree, [&](const PaneLeaf& leaf) -> std::optional<PaneLeaf> {
            PaneLeaf rewritten{leaf.id, {}, 0};
            for (std::size_t index = 0; index < leaf.windowIDs.size(); ++index) {
                const std::optional<uint32_t> number = rule(leaf.windowIDs[index]);
                if (!number) continue;
                if (static_cast<int64_t>(index) == leaf.activeIndex) {
                    rewritten.activeIndex = static_cast<int64_t>(rewritten.windowIDs.size());
                }
                rewritten.windowIDs.push_back(*number);
            }
            if (rewritten.windowIDs.empty()) return std::nullopt;
            return rewritten;
        });
}

bool among(const std::vector<std::string>& leafIDs, const std::string& paneID) {
    return std::find(leafIDs.begin(), leafIDs.end(), paneID) != leafIDs.end();
}

/// A pane named by the layout stays only when the rewritten tree still has it.
void keepIfAmong(std::optional<std::string>& paneID, const std::vector<std::string>& leafIDs) {
    if (paneID && !among(leafIDs, *paneID)) paneID.reset();
}

/// The saved workspaces with live window numbers in every layout of every display set.
/// Without any saved window number in the slots, a saved number stands for itself while it
/// is live; otherwise only the matched numbers carry over (numbers are reused, after a
/// reboot for one, so a live number alone says nothing). Under one display set a live
/// number is claimed once, by the first pane that names it over all workspaces.
std::vector<Workspace> remapped(std::vector<Workspace> workspaces, const SavedToLive& savedToLive,
                                const std::set<uint32_t>& live, bool slotsCarryNumbers) {
    auto liveNumber = [&](uint32_t saved) -> std::optional<uint32_t> {
        if (!slotsCarryNumbers) return live.contains(saved) ? std::optional(saved) : std::nullopt;
        if (auto entry = savedToLive.find(saved); entry != savedToLive.end()) return entry->second;
        return std::nullopt;
    };
    std::map<std::string, std::set<uint32_t>> claims;
    for (Workspace& workspace : workspaces) {
        for (auto& [key, layouts] : workspace.layoutsByTopology) {
            std::set<uint32_t>& claimed = claims[key];
            const NumberRule rule = [&](uint32_t saved) -> std::optional<uint32_t> {
                std::optional<uint32_t> number = liveNumber(saved);
                if (!number || !claimed.insert(*number).second) return std::nullopt;
                return number;
            };
            for (auto& [uuid, layout] : layouts) {
                if (layout.rootPane) {
                    layout.rootPane = remap(layout.rootPane, rule);
                    const std::vector<std::string> leafIDs =
                        layout.rootPane ? PaneLayoutEngine::allLeafIDs(*layout.rootPane)
                                        : std::vector<std::string>{};
                    keepIfAmong(layout.zoomedPaneID, leafIDs);
                    keepIfAmong(layout.centeredPaneID, leafIDs);
                    // The active pane moves to the first one left.
                    if (layout.activePaneID && !among(leafIDs, *layout.activePaneID)) {
                        layout.activePaneID =
                            leafIDs.empty() ? std::nullopt : std::optional(leafIDs.front());
                    }
                }
                layout.floatingPane = remap(layout.floatingPane, rule);
                std::map<uint32_t, Rect> frames;
                for (const auto& [saved, frame] : layout.floatingFrames) {
                    // Frames claim nothing; of two landing on one window the first stays.
                    if (std::optional<uint32_t> number = liveNumber(saved))
                        frames.emplace(*number, frame);
                }
                layout.floatingFrames = std::move(frames);
            }
        }
    }
    return workspaces;
}

}  // namespace

Reduction StateReducer::applySavedSnapshot(const SavedWorkspaceSnapshot& snapshot,
                                           const OrvaneState& onto) {
    std::vector<WindowRecord> liveWindows;
    liveWindows.reserve(onto.windows.size());
    std::set<uint32_t> live;
    for (const auto& [id, window] : onto.windows) {
        liveWindows.push_back(window);
        live.insert(id);
    }
    const WindowMatcher::MatchResult result = WindowMatcher::match(snapshot.slots, liveWindows);
    const bool slotsCarryNumbers =
        std::any_of(snapshot.slots.begin(), snapshot.slots.end(),
                    [](const SavedWindowSlot& slot) { return slot.windowID.has_value(); });

    OrvaneState state = onto;
    state.workspaces =
        remapped(snapshot.workspaces, savedToLiveIDs(result), live, slotsCarryNumbers);
    state.activeWorkspaceID = snapshot.activeWorkspaceID;
    state.pinnedDisplayUUIDs = snapshot.pinnedDisplayUUIDs;
    state.setFrozenHomeWorkspaceIDs(
        snapshot.frozenHomeWorkspaceIDs.value_or(std::map<std::string, std::string>{}));
    pruneFrozenDisplays(state);

    const std::set<uint32_t> tiled = tiledTrackedWindowIDs(state, true);
    std::set<std::string> connected;
    for (const DisplayInfo& display : state.displays) connected.insert(display.uuid);
    const std::optional<DisplayInfo> fallback = TopologyReconciler::mainDisplay(state.displays);

    Effects effects;
    std::vector<uint32_t> toPark;
    std::vector<uint32_t> toShow;
    for (const WindowMatcher::Match& match : result.matched) {
        WindowRecord& window = *state.windows.mutableRecord(match.windowID);
        const SavedWindowSlot& slot = match.slot;
        window.workspaceID = slot.workspaceID;
        window.pinnedAllWorkspaces = slot.pinnedAllWorkspaces;
        if (connected.contains(slot.displayUUID)) {
            window.displayUUID = slot.displayUUID;
            window.frame = slot.frame;
        } else if (fallback) {
            window.displayUUID = fallback->uuid;
            window.frame = clampedFrame(slot.frame, fallback->visibleFrame);
        }
        const bool onShownWorkspace =
            window.workspaceID == state.shownWorkspaceID(window.displayUUID);
        if (!window.pinnedAllWorkspaces && !onShownWorkspace) {
            toPark.push_back(match.windowID);
        } else if (!(onShownWorkspace && tiled.contains(match.windowID))) {
            effects.push_back(effects::SetWindowFrame{match.windowID, window.frame});
            toShow.push_back(match.windowID);
        }
    }

    std::set<std::string> workspaceIDs;
    for (const Workspace& workspace : state.workspaces) workspaceIDs.insert(workspace.id);
    std::vector<uint32_t> homeless;
    for (const auto& [id, window] : state.windows) {
        if (!workspaceIDs.contains(window.workspaceID)) homeless.push_back(id);
    }
    for (uint32_t id : homeless)
        state.windows.mutableRecord(id)->workspaceID = state.activeWorkspaceID;

    if (snapshot.launchMissingApps) {
        // Byte order of the UTF-8 identifiers.
        std::set<std::string> missing;
        for (const SavedWindowSlot& slot : result.unmatchedSlots)
            missing.insert(slot.fingerprint.bundleID);
        if (!missing.empty())
            effects.push_back(effects::LaunchApps{{missing.begin(), missing.end()}});
    }
    std::sort(toPark.begin(), toPark.end());
    std::sort(toShow.begin(), toShow.end());
    if (!toPark.empty()) effects.push_back(effects::ParkWindows{std::move(toPark)});
    if (!toShow.empty()) effects.push_back(effects::UnparkWindows{std::move(toShow)});

    applyTiledLayoutEffects(state, effects, LayoutPass().withRepositionAll());
    appendCheckpoint(state, effects);
    return Reduction{std::move(state), std::move(effects)};
}

ReduceResult StateReducer::reduceSaveWorkspace(OrvaneState state,
                                               const commands::SaveWorkspace& command,
                                               const ReduceContext& context) {
    // The automatic layouts are written by the autosave alone: a client saving under one of
    // their names would replace the previous session's layout for good.
    if (LayoutAutosave::isReservedName(command.name))
        return Failure{StateError(stateErrors::InvalidArgument{
            "That name is reserved for automatic saves. Choose a different name."})};
    auto snapshot = SavedWorkspaceSnapshot::capturing(state, command.name,
                                                      Date::fromTimePoint(context.clock.wallTime()),
                                                      command.launchMissingApps);
    return Reduction{std::move(state), {effects::SaveNamedWorkspace{std::move(snapshot)}}};
}

}  // namespace orvane
