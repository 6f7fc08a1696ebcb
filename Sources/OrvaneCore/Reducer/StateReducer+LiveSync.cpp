/*
 * Merges one observation of the displays and windows into the stored state and returns the new
 * state with the side effects that bring the screen in line. The sync first decides whether the
 * display set changed, then closes or demotes windows, then merges what was observed into the
 * records, and last routes arrivals and lays out again. The sets gathered early drive the later
 * steps, so the order matters. A changed display set freezes the checkpoint for the rest of the
 * pass, which skips closing and arranging, and then hands over to migrateTopology. The completion
 * command performs that migration without a window list.
 */
#include <algorithm>
#include <cmath>
#include <set>

#include "Geometry/ParkingGeometry.h"
#include "Reconcile/LayoutReconciler.h"
#include "Reducer/StateReducer.h"

namespace orvane {

namespace {

// How far an observed frame may lie from the desired one while the window still counts as settled
// in its container.
constexpr double settledTolerance = 3.0;
// Display frames that differ by less than this, such as 1440 against 1440.2, do not trigger a new
// layout.
constexpr double geometryTolerance = 0.5;
// An untiled window showing no more than this on the displays is taken as parked, so its observed
// frame is not remembered.
constexpr double parkedExtent = 2.0;
constexpr std::string_view beforeDisplayChange = "before display change";

// False when either set is empty.
bool intersects(const std::set<uint32_t>& a, const std::set<uint32_t>& b) {
    return std::any_of(a.begin(), a.end(), [&](uint32_t id) { return b.contains(id); });
}

std::set<uint32_t> shared(const std::set<uint32_t>& a, const std::set<uint32_t>& b) {
    std::set<uint32_t> result;
    for (uint32_t id : a) {
        if (b.contains(id)) result.insert(id);
    }
    return result;
}

/// Takes the windows out of every main tree and floating container of every layout.
void dropFromEveryTree(const std::set<uint32_t>& dropped, OrvaneState& state) {
    // Walks the layouts of other topologies too, so a dropped window cannot come back when an
    // earlier display set returns.
    for (Workspace& workspace : state.workspaces) {
        for (auto& [key, layouts] : workspace.layoutsByTopology) {
            for (auto& [uuid, layout] : layouts) {
                if (layout.rootPane) {
                    // The removals run on a copy, and the layout is written once at the end.
                    // Removing the last window leaves no tree, which ends the loop because there
                    // is nothing left to search.
                    std::optional<PaneNode> tree = layout.rootPane;
                    for (uint32_t id : dropped) {
                        tree = PaneLayoutEngine::removeWindow(id, *tree);
                        if (!tree) break;
                    }
                    if (tree != layout.rootPane) layout.rootPane = std::move(tree);
                    // A zoomed or centred pane that went with its last tab ends its zoom or
                    // centring; a stale centred pane would keep the floating container parked.
                    const auto gone = [&](const std::optional<std::string>& paneID) {
                        return paneID &&
                               (!layout.rootPane || layout.rootPane->findLeaf(*paneID) == nullptr);
                    };
                    // Ending a zoom ends the centring as well, whereas a lost centred pane leaves
                    // the zoom alone.
                    if (gone(layout.zoomedPaneID)) {
                        layout.zoomedPaneID.reset();
                        layout.centeredPaneID.reset();
                    }
                    if (gone(layout.centeredPaneID)) layout.centeredPaneID.reset();
                }
                if (layout.floatingPane) {
                    std::optional<PaneNode> tree = layout.floatingPane;
                    for (uint32_t id : dropped) {
                        tree = PaneLayoutEngine::removeWindow(id, *tree);
                        if (!tree) break;
                    }
                    // An emptied floating container also loses its put-away mark, so a container
                    // created later does not inherit it.
                    if (!tree) {
                        layout.floatingPane.reset();
                        layout.floatingAway.reset();
                    } else if (tree != layout.floatingPane) {
                        layout.floatingPane = std::move(tree);
                    }
                }
            }
        }
    }
}

bool isShown(const WindowRecord& record, const OrvaneState& state) {
    return state.isShownOnItsDisplay(record);
}

}  // namespace

// Matches displays by UUID, so a different order is not a change. The list b must not repeat a
// UUID: with equal sizes, finding each entry of b in a then proves that both name the same
// displays.
bool StateReducer::sameGeometry(const std::vector<DisplayInfo>& a,
                                const std::vector<DisplayInfo>& b) {
    if (a.size() != b.size()) return false;
    std::map<std::string_view, const DisplayInfo*> byUUID;
    for (const DisplayInfo& display : a) byUUID.try_emplace(display.uuid, &display);
    for (const DisplayInfo& display : b) {
        auto found = byUUID.find(display.uuid);
        if (found == byUUID.end()) return false;
        if (!found->second->frame.isWithin(display.frame, geometryTolerance) ||
            !found->second->visibleFrame.isWithin(display.visibleFrame, geometryTolerance)) {
            return false;
        }
    }
    return true;
}

// Pending closures are windows whose absence from the snapshot must not yet count as closing.
// Effects are appended in the order the steps run, except that the archive of the old layouts goes
// to the front.
ReduceResult StateReducer::reduceSyncLiveSnapshot(OrvaneState state,
                                                  const commands::SyncLiveSnapshot& command,
                                                  const PendingClosures& pendingClosures) {
    const auto& [displays, liveWindows] = command;
    // A failed enumeration reports nothing at all; taking it at its word would close every
    // window and wipe every tree.
    if (displays.empty() && liveWindows.empty()) return Reduction{std::move(state), {}};

    // Copied before anything changes, because the archive made on a display change must hold the
    // layouts as they were before this snapshot.
    const OrvaneState input = state;
    Effects effects;
    bool geometryChanged = false;
    bool topologyChanged = false;
    // An empty display list beside live windows leaves the stored displays alone. A state that
    // arrives frozen ignores the reported displays as well.
    if (!state.checkpointFrozen && !displays.empty()) {
        // A list naming a display twice describes the same display set: compared as it came,
        // it would migrate (and push a history entry out) on every pass.
        std::vector<DisplayInfo> distinct = withoutRepeatedUUIDs(displays);
        if (TopologyKey::from(distinct) != TopologyKey::from(state.displays)) {
            // The stored displays stay untouched here, since migrateTopology derives the old
            // topology key from them. Freezing keeps the steps below from closing or rearranging
            // windows against the outdated display set.
            topologyChanged = true;
            state.checkpointFrozen = true;
        } else {
            geometryChanged = !sameGeometry(state.displays, distinct);
            state.displays = std::move(distinct);
        }
    }
    // Taken after the new display frames are adopted, so the later comparison of visible windows
    // reflects the merge and not the geometry.
    const OrvaneState beforeMerge = state;

    // Runs before the closure scan, which reads the records as this call leaves them. The returned
    // windows get forced frames further down if they are tiled and shown.
    const std::set<uint32_t> handedOver = handOverNativeTabs(state, liveWindows);

    std::set<uint32_t> live;
    for (const WindowRecord& window : liveWindows) live.insert(window.id);
    // A window number that now belongs to another process (a restarted window server hands
    // old numbers to new clients) names a different window: the record closes and the
    // observed window arrives as new.
    std::set<uint32_t> renumbered;
    for (const WindowRecord& window : liveWindows) {
        const WindowRecord* known = state.windows.record(window.id);
        if (known && known->pid != window.pid) renumbered.insert(window.id);
    }
    // Remembered before the merge overwrites the kinds, so that a transient seen for the first
    // time can be told from an old one.
    std::set<uint32_t> knownTransients;
    for (const auto& [id, record] : state.windows) {
        if (record.kind == WindowKind::transient) knownTransients.insert(id);
    }

    // A missing window closes unless its closure is pending, while a renumbered one closes
    // regardless. Nothing closes while frozen, so a window absent during a display change keeps
    // its record and its slot.
    std::set<uint32_t> closed;
    if (!state.checkpointFrozen) {
        for (const auto& [id, record] : state.windows) {
            if (renumbered.contains(id) || (!live.contains(id) && !pendingClosures.contains(id)))
                closed.insert(id);
        }
    }
    // Tiled windows now observed as transient leave the trees but keep their records. One in a
    // floating container stays if the observation names no owner for it. Unlike closing, this also
    // happens while frozen.
    std::set<uint32_t> demoted;
    {
        const std::set<uint32_t> tracked = tiledTrackedWindowIDs(state, false);
        const std::set<uint32_t> containers = floatingContainerWindowIDs(state, false);
        for (const WindowRecord& window : liveWindows) {
            if (window.kind == WindowKind::transient && tracked.contains(window.id) &&
                (window.ownerWindowID || !containers.contains(window.id))) {
                demoted.insert(window.id);
            }
        }
    }
    std::set<uint32_t> dropped = closed;
    dropped.insert(demoted.begin(), demoted.end());
    // Must be asked before the trees are edited, because afterwards they no longer hold the
    // dropped windows.
    const bool droppedTouchesShown = intersects(tiledTrackedWindowIDs(state, true), dropped);

    // The slots are recorded while the records and trees still contain the closed windows; the two
    // steps below remove both.
    if (!state.checkpointFrozen) recordClosedSlots(closed, state);
    for (uint32_t id : closed) state.windows.erase(id);
    if (!dropped.empty()) dropFromEveryTree(dropped, state);

    // Computed from the trees without the dropped windows and before any observed value is merged,
    // so each window is measured against the place it should have now.
    const std::map<uint32_t, Rect> desired = LayoutReconciler::desiredVisibleFrames(state);
    const std::set<uint32_t> tracked = tiledTrackedWindowIDs(state, false);

    std::set<uint32_t> becameDocument;
    std::set<uint32_t> kindLearned;
    std::set<uint32_t> restored;
    std::set<uint32_t> newlyMinimized;
    std::set<uint32_t> leftUserFullScreen;
    for (const WindowRecord& observed : liveWindows) {
        const WindowRecord* known = state.windows.record(observed.id);
        if (!known) {
            // A new window joins the workspace shown on its display. It enters both sets below
            // whatever its kind, even when the kind is still unset, so the arrival routing
            // examines it.
            WindowRecord record = observed;
            record.workspaceID = state.shownWorkspaceID(observed.displayUUID);
            state.windows.insert_or_assign(observed.id, std::move(record));
            becameDocument.insert(observed.id);
            kindLearned.insert(observed.id);
            continue;
        }
        WindowRecord record = *known;
        if (record.isMinimized() && !observed.isMinimized()) restored.insert(observed.id);
        if (observed.isMinimized() && !record.isMinimized()) newlyMinimized.insert(observed.id);
        record.setMinimized(observed.isMinimized());
        const bool wasNativeFullScreen = known->isNativeFullScreen();
        record.setNativeFullScreen(observed.isNativeFullScreen());
        if (observed.isNativeFullScreen()) {
            // Entering full screen counts as the user's doing only if the window had settled in
            // its container before. One that opens straight into full screen does not get the
            // mark.
            if (!wasNativeFullScreen && known->hasSettledInContainer())
                record.setInUserFullScreen(true);
        } else {
            if (auto frame = desired.find(observed.id);
                frame != desired.end() &&
                observed.frame.isWithin(frame->second, settledTolerance)) {
                // This mark is set here and not cleared when the window later drifts away from its
                // frame.
                record.setSettledInContainer(true);
            }
            if (known->isInUserFullScreen()) {
                record.setInUserFullScreen(false);
                leftUserFullScreen.insert(observed.id);
            }
        }
        record.title = observed.title;
        record.documentPath = observed.documentPath;
        // An observation without a kind keeps the stored one. A window going from unset or
        // transient to document counts as an arrival, and a decoration mark stays once set.
        if (observed.kind) {
            if (!known->kind) kindLearned.insert(observed.id);
            const bool wasTileless = !known->kind || known->kind == WindowKind::transient;
            record.kind = observed.kind;
            record.setDecoration(known->isDecoration() || observed.isDecoration());
            if (wasTileless && observed.kind == WindowKind::document)
                becameDocument.insert(observed.id);
        }
        // A later observation without an owner does not erase a known one.
        if (observed.ownerWindowID) record.ownerWindowID = observed.ownerWindowID;
        // The remembered frame follows the screen only for untiled windows that are shown and
        // visibly on a display. With 1 unit visible the old frame is kept; with 400 the observed
        // one replaces it. Without this test a parked position would overwrite the place to return
        // to.
        if (!tracked.contains(observed.id) && !state.checkpointFrozen && isShown(*known, state) &&
            ParkingGeometry::visibleExtent(observed.frame, state.displays) > parkedExtent) {
            record.frame = observed.frame;
            record.displayUUID = observed.displayUUID;
        }
        state.windows.insert_or_assign(observed.id, std::move(record));
    }

    if (!state.checkpointFrozen) {
        std::set<uint32_t> examined = kindLearned;
        examined.insert(becameDocument.begin(), becameDocument.end());
        // Each routing step gets the windows left over by the floating one, so an arrival taken
        // there is not offered to the pinned and expected placements.
        const std::set<uint32_t> remaining =
            routeFloatingArrivals(examined, becameDocument, state, effects);
        routePinnedArrivals(remaining, state, effects);
        centreExpectedArrivals(remaining, state, effects);

        captureCurrentFramesIntoTopology(state);

        const RestoredSlots slots = restoreClosedSlots(state);
        // Reopened windows are unparked before the layout pass frames them, and the windows they
        // displaced are parked after it. The last placed window takes the focus.
        if (!slots.placed.empty()) {
            effects.push_back(effects::UnparkWindows{{slots.placed.begin(), slots.placed.end()}});
            applyTiledLayoutEffects(state, effects,
                                    LayoutPass()
                                        .withFocusWindow(*slots.placed.rbegin())
                                        .withForcedFrames(slots.placed));
            if (!slots.displaced.empty()) {
                effects.push_back(
                    effects::ParkWindows{{slots.displaced.begin(), slots.displaced.end()}});
            }
        }

        adoptStrayFloatingWindows(state, effects);
        alignWindowsWithTheirLayouts(state);
        absorbUntrackedWindowsOnTiledDisplays(state, effects);

        // Read after arrivals, restored slots and absorbed windows have changed the trees, so the
        // checks below include windows placed in this pass.
        std::set<uint32_t> shownTiled = tiledTrackedWindowIDs(state, true);
        for (uint32_t id : restored) {
            if (shownTiled.contains(id)) showTab(id, state, effects);
        }
        // Runs just when no window was restored in the same snapshot; showTab does the layout for
        // restored windows that are tiled and shown.
        if (restored.empty() && intersects(shownTiled, newlyMinimized))
            applyTiledLayoutEffects(state, effects);
        if (std::set<uint32_t> forced = shared(shownTiled, leftUserFullScreen); !forced.empty()) {
            applyTiledLayoutEffects(state, effects,
                                    LayoutPass().withForcedFrames(std::move(forced)));
        }
        if (std::set<uint32_t> forced = shared(shownTiled, handedOver); !forced.empty()) {
            applyTiledLayoutEffects(state, effects,
                                    LayoutPass().withForcedFrames(std::move(forced)));
        }

        // A window that was known under another kind and is now transient counts as new here too.
        std::vector<uint32_t> newTransients;
        for (const WindowRecord& observed : liveWindows) {
            if (observed.kind == WindowKind::transient && !knownTransients.contains(observed.id)) {
                newTransients.push_back(observed.id);
            }
        }
        std::set<uint32_t> owners;
        for (uint32_t id : newTransients) {
            const WindowRecord* record = state.windows.record(id);
            const std::optional<uint32_t> owner = record ? record->ownerWindowID : std::nullopt;
            if (owner && shownTiled.contains(*owner)) owners.insert(*owner);
        }
        // An owner hidden behind another tab is brought forward, so that its new transient does
        // not appear over an unrelated window.
        if (!owners.empty()) {
            const std::set<uint32_t> visible = LayoutReconciler::desiredVisibleWindowIDs(state);
            for (uint32_t owner : owners) {
                if (!visible.contains(owner)) showTab(owner, state, effects);
            }
        }
        std::set<uint32_t> surfacing;
        for (uint32_t id : newTransients) {
            const WindowRecord* record = state.windows.record(id);
            if (record && isShown(*record, state)) surfacing.insert(id);
        }
        if (!surfacing.empty())
            effects.push_back(effects::SurfaceIfBuried{{surfacing.begin(), surfacing.end()}});

        // Removing a window can uncover another. If a pane holds tabs 7 and 9 and the active 7
        // closes, 9 was not visible before and is now, so it is unparked and its frame forced. The
        // layout pass runs even when nothing was uncovered, since the remaining panes may have
        // changed size.
        if (droppedTouchesShown) {
            const std::set<uint32_t> before =
                LayoutReconciler::desiredVisibleWindowIDs(beforeMerge);
            std::set<uint32_t> newlyVisible;
            for (uint32_t id : LayoutReconciler::desiredVisibleWindowIDs(state)) {
                if (!before.contains(id)) newlyVisible.insert(id);
            }
            if (!newlyVisible.empty()) {
                effects.push_back(
                    effects::UnparkWindows{{newlyVisible.begin(), newlyVisible.end()}});
            }
            applyTiledLayoutEffects(state, effects,
                                    LayoutPass().withForcedFrames(std::move(newlyVisible)));
        }
    }

    // Cannot coincide with a topology change, because the two flags are set in opposite branches.
    if (geometryChanged) {
        LayoutPass pass;
        pass.repositionAll = true;
        applyTiledLayoutEffects(state, effects, pass);
    }
    if (topologyChanged) {
        effects.insert(effects.begin(),
                       effects::ArchiveLayouts{input, std::string(beforeDisplayChange)});
        // Lifted before the migration, whose result is the state to be persisted. The raw display
        // list is enough, as migrateTopology removes repeats itself.
        state.checkpointFrozen = false;
        Effects migration = migrateTopology(state, displays);
        effects.insert(effects.end(), migration.begin(), migration.end());
        effects.push_back(effects::PersistCheckpoint{});
    }
    return Reduction{std::move(state), std::move(effects)};
}

// Works from the given displays alone and leaves the window records as last merged. An empty list
// returns the state unchanged, so a frozen checkpoint stays frozen.
ReduceResult StateReducer::reduceCompleteTopologyChange(
    OrvaneState state, const commands::CompleteTopologyChange& command) {
    const auto& [newDisplays] = command;
    if (newDisplays.empty()) return Reduction{std::move(state), {}};
    Effects effects;
    // The archive copies the state before the migration rewrites its layouts, and it comes first
    // among the effects.
    effects.push_back(effects::ArchiveLayouts{state, std::string(beforeDisplayChange)});
    state.checkpointFrozen = false;
    Effects migration = migrateTopology(state, newDisplays);
    effects.insert(effects.end(), migration.begin(), migration.end());
    effects.push_back(effects::PersistCheckpoint{});
    return Reduction{std::move(state), std::move(effects)};
}

}  // namespace orvane
