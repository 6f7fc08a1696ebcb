/*
 * Brings the model in line with the window that has, or is to get, the focus. reduceFocusChanged
 * handles a report: it switches workspace, clears a zoom or centring on another pane, shows or
 * puts away the floating container and selects the tab, running nested commands through reduce.
 * reduceFocusWindow handles a request: it runs the same steps first, then unparks the window if
 * needed and adds the focus effect that the report path strips. Both work on a copy of the state.
 */
#include "Geometry/ParkingGeometry.h"
#include "Reducer/StateReducer.h"

namespace orvane {

ReduceResult StateReducer::reduceFocusChanged(const OrvaneState& state,
                                              const commands::FocusChanged& command) {
    const auto& [windowID] = command;
    const WindowRecord* record = state.window(windowID);
    if (record == nullptr) return Reduction{state, {}};
    OrvaneState s = state;
    std::vector<SideEffect> effects;

    // A stale report must never break the model: a nested rule that fails changes nothing.
    auto chain = [&](OrvaneCommand command) {
        // Each nested command sees the state left by the one before it. A failing one leaves s as
        // it was, but s may already hold earlier steps, so the callers below return the untouched
        // input state instead.
        ReduceResult result = reduce(s, command);
        if (!result) return false;
        s = std::move(result->state);
        effects.insert(effects.end(), std::make_move_iterator(result->effects.begin()),
                       std::make_move_iterator(result->effects.end()));
        return true;
    };

    // A window pinned to all workspaces needs no switch, whatever workspace its record names.
    if (!record->pinnedAllWorkspaces &&
        record->workspaceID != s.shownWorkspaceID(record->displayUUID)) {
        if (!chain(commands::SwitchWorkspace{record->workspaceID})) return Reduction{state, {}};
    }

    if (const std::optional<PaneLocation> location = locatePane(windowID, s)) {
        bool zoomCleared = false;
        bool centreCleared = false;
        bool containerTouched = false;
        // With pane 2 zoomed, focus on a window in pane 3 ends the zoom, while focus in pane 2
        // keeps it.
        if (!location->isFloating && location->zoomedPaneID &&
            *location->zoomedPaneID != location->paneID) {
            setZoomedPane(std::nullopt, location->displayUUID, s);
            zoomCleared = true;
        }
        if (location->centeredPaneID && *location->centeredPaneID != location->paneID) {
            setCenteredPane(std::nullopt, location->displayUUID, s);
            centreCleared = true;
        }
        // The container follows the focus: a window inside it brings it out, and a tiled window
        // puts it away if it was showing.
        if (location->isFloating) {
            setFloatingPutAway(false, location->displayUUID, s);
            containerTouched = true;
        } else if (location->floatingShown) {
            setFloatingPutAway(true, location->displayUUID, s);
            containerTouched = true;
        }
        // SelectTab is needed only when the window is not yet its pane's active tab; otherwise
        // recording the pane as active is enough.
        if (location->index == location->activeIndex) {
            recordActivePaneID(location->paneID, s);
        } else if (!chain(commands::SelectTab{location->paneID, location->index})) {
            return Reduction{state, {}};
        }
        // The pass puts its unpark first in the list it is given; given the chained rules'
        // effects it would come before their parking of the same windows.
        std::vector<SideEffect> pass;
        // Ending a zoom or centring repositions everything, whereas a container change only forces
        // the focused window's frame. If neither happened, the pass stays empty.
        if (zoomCleared || centreCleared) {
            applyTiledLayoutEffects(s, pass,
                                    LayoutPass().withFocusWindow(windowID).withRepositionAll());
        } else if (containerTouched) {
            applyTiledLayoutEffects(
                s, pass, LayoutPass().withFocusWindow(windowID).withForcedFrame(windowID));
        }
        effects.insert(effects.end(), std::make_move_iterator(pass.begin()),
                       std::make_move_iterator(pass.end()));
    }
    return Reduction{std::move(s), withoutFocusEffects(std::move(effects))};
}

// An unknown window is an error here, while reduceFocusChanged accepts it and changes nothing.
ReduceResult StateReducer::reduceFocusWindow(const OrvaneState& state,
                                             const commands::FocusWindow& command) {
    const auto& [windowID] = command;
    if (state.window(windowID) == nullptr)
        return Failure{StateError{stateErrors::WindowNotFound{windowID}}};
    ReduceResult changed = reduceFocusChanged(state, commands::FocusChanged{windowID});
    if (!changed) return changed;
    OrvaneState s = std::move(changed->state);
    std::vector<SideEffect> effects = std::move(changed->effects);
    if (WindowRecord* record = s.window(windowID)) {
        // Parked outside every tiled pane: bring it back where it can be seen.
        if (!locatePane(windowID, s) && ParkingGeometry::visibleExtent(record->frame, s.displays) <=
                                            ParkingGeometry::parkedVisibilityThreshold) {
            // The effect carries only the ID, so the new frame has to be stored in the record.
            record->frame = ParkingGeometry::shownFrame(*record, s.displays);
            effects.push_back(effects::UnparkWindows{{windowID}});
        }
    }
    // Added last, so the focus comes after any parking, unparking and layout effects.
    effects.push_back(effects::FocusWindow{windowID});
    return Reduction{std::move(s), std::move(effects)};
}

}  // namespace orvane
