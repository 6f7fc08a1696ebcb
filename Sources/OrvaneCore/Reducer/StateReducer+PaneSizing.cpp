/*
 * Turns hand resizes and the commands for split ratio, zoom and centre stage into changes of the
 * layout a display shows. The rules store the changed layout in a copy of the state and then run
 * the tiled layout pass on that copy, so the store has to come before the pass. Ratio and zoom
 * changes end with a checkpoint, while stage changes do not. The rules for zoom, stage and hand
 * resizes hand the state back without effects when their preconditions fail.
 */
#include <cmath>
#include <utility>

#include "Reducer/StateReducer.h"

namespace orvane {

namespace {

/// The share of the visible frame a hand resize must cover to count as filling the display,
/// the share below which a pane's slot counts as smaller than the display, and the share
/// below which a zoomed window counts as shrunk.
constexpr double fillWidthShare = 0.92;
constexpr double fillHeightShare = 0.90;
constexpr double smallerSlotShare = 0.88;
// On a visible frame of 1600 by 1000, a resize fills the display from 1472 by 900, and a zoomed
// window counts as shrunk below 1360 wide or 850 high. The gap between the two keeps a small
// change of size from flipping the zoom back and forth.
constexpr double unzoomShare = 0.85;

// The pointer leads into the state's own display list, so it lasts only as long as that list is
// left alone.
const DisplayInfo* findDisplay(const OrvaneState& state, std::string_view uuid) {
    for (const DisplayInfo& display : state.displays) {
        if (display.uuid == uuid) return &display;
    }
    return nullptr;
}

/// The pass with a focus pane and a scope pane, either possibly absent.
LayoutPass withPanes(LayoutPass pass, std::optional<std::string> focusPaneID,
                     std::optional<std::string> scopePaneID) {
    // Both fields are assigned even when the argument is absent, which clears whatever the pass
    // carried.
    pass.focusPaneID = std::move(focusPaneID);
    pass.scopePaneID = std::move(scopePaneID);
    return pass;
}

/// The layout the display shows, while the active workspace resolves.
std::optional<DisplayLayout> shownLayoutOn(const OrvaneState& state, std::string_view displayUUID) {
    if (!StateReducer::resolveWorkspaceIndex(state, state.activeWorkspaceID)) return std::nullopt;
    return state.shownLayout(displayUUID);
}

/// The state with the display's shown layout replaced and every window laid out afresh,
/// focusing the pane.
Reduction showingLayout(const OrvaneState& state, const DisplayLayout& layout,
                        std::string_view displayUUID,
                        const std::optional<std::string>& focusPaneID) {
    OrvaneState next = state;
    next.setShownLayout(layout, displayUUID);
    std::vector<SideEffect> effects;
    StateReducer::applyTiledLayoutEffects(
        next, effects, withPanes(LayoutPass().withRepositionAll(), focusPaneID, std::nullopt));
    return Reduction{std::move(next), std::move(effects)};
}

/// The focus after the stage is cleared: the floating container when it shows again (no
/// pane for a container holding a split), else the pane that was on the stage.
std::optional<std::string> focusAfterStage(const DisplayLayout& layout,
                                           const std::string& stagedPaneID) {
    if (layout.floatingPane && !layout.isFloatingPutAway()) return layout.floatingPane->leafID();
    return stagedPaneID;
}

}  // namespace

// Tests a node before its children and the first child before the second, and gives back the node
// that wraps the split. The pointer leads into the given tree and must not outlive it.
const PaneNode* StateReducer::findSplit(std::string_view id, const PaneNode& in) {
    const PaneSplit* split = in.splitIfAny();
    if (split == nullptr) return nullptr;
    if (split->id == id) return &in;
    if (const PaneNode* found = findSplit(id, split->firstNode())) return found;
    return findSplit(id, split->secondNode());
}

// Drops the maximum size along the split's own axis for each window below it, in the main trees of
// the active layouts. A horizontal split shares out width, so there the maximum width goes and the
// maximum height stays.
void StateReducer::forgetMaximums(std::string_view under, OrvaneState& in) {
    for (const auto& [uuid, layout] : in.activeLayouts()) {
        if (!layout.rootPane) continue;
        const PaneNode* found = findSplit(under, *layout.rootPane);
        if (found == nullptr) continue;
        const SplitAxis axis = found->asSplit().axis;
        for (uint32_t windowID : PaneLayoutEngine::allWindowIDs(*found)) {
            // Looks through the const accessor first and asks for the mutable record only when
            // there is a limit to change.
            const WindowRecord* record = std::as_const(in).window(windowID);
            if (record == nullptr || !record->sizeConstraints) continue;
            WindowRecord* window = in.window(windowID);
            if (axis == SplitAxis::horizontal)
                window->sizeConstraints->maxWidth.reset();
            else
                window->sizeConstraints->maxHeight.reset();
            // Limits with nothing left in them become absent, so that a present value means there
            // is some limit.
            if (window->sizeConstraints->isEmpty()) window->sizeConstraints.reset();
        }
    }
}

ReduceResult StateReducer::reduceResizePane(OrvaneState state,
                                            const commands::ResizePane& command) {
    const auto& [splitID, ratio] = command;
    OrvaneState next = state;
    // The maximums go before the layout pass runs, so the pass receives a state without them.
    forgetMaximums(splitID, next);
    mutateActivePaneTrees(next, [&](const PaneNode& tree) {
        return PaneLayoutEngine::resizeSplit(tree, splitID, ratio);
    });
    std::vector<SideEffect> effects;
    applyTiledLayoutEffects(next, effects, LayoutPass());
    appendCheckpoint(next, effects);
    return Reduction{std::move(next), std::move(effects)};
}

// Reads a hand resize in a fixed order: a staged pane is simply laid out again, a frame that fills
// the display zooms the pane, a moved divider changes the split ratio, and a shrunk zoomed window
// ends the zoom. Whatever matches none of these snaps back to its slot. Only main trees of tiled
// displays are searched, so a window held just by a floating container leaves the state as it is.
ReduceResult StateReducer::reduceHandleNativeWindowResize(
    OrvaneState state, const commands::HandleNativeWindowResize& command) {
    const auto& [windowID, newFrame] = command;
    // This moves the state out, so it belongs in a return statement; nothing may read `state`
    // after it.
    const auto unchanged = [&state] { return Reduction{std::move(state), {}}; };
    if (!resolveWorkspaceIndex(state, state.activeWorkspaceID)) return unchanged();
    const std::optional<DisplayLayouts> shown = state.shownLayouts();
    if (!shown) return unchanged();

    const DisplayInfo* display = nullptr;
    DisplayLayout layout;
    std::string paneID;
    for (const DisplayInfo& candidate : state.displays) {
        auto found = shown->find(candidate.uuid);
        if (found == shown->end() || found->second.mode != DisplayMode::tiled ||
            !found->second.rootPane)
            continue;
        if (auto pane = findPaneID(windowID, *found->second.rootPane)) {
            display = &candidate;
            layout = found->second;
            paneID = *pane;
            break;
        }
    }
    if (display == nullptr) return unchanged();
    const Rect& visible = display->visibleFrame;
    const std::string uuid = display->uuid;

    OrvaneState next = state;
    std::vector<SideEffect> effects;
    // The size of a window on the stage is not learned from a hand resize: the layout stays the
    // same, and no checkpoint is appended.
    if (layout.centeredPaneID == paneID) {
        applyTiledLayoutEffects(next, effects,
                                LayoutPass().withFocusWindow(windowID).withRepositionAll());
        return Reduction{std::move(next), std::move(effects)};
    }

    // Computed from the tree with a default layout, so that the current zoom or stage does not
    // colour the answer: this is the slot the pane has by its splits alone.
    const ResolvedPaneLayout slots =
        PaneLayoutEngine::computeLayout(*layout.rootPane, visible, DisplayLayout{});
    const auto slotEntry = slots.visibleWindowFrames.find(windowID);
    // Without an entry the whole visible frame stands in, which makes the slot count as full size
    // and so rules out zooming.
    const Rect slot = slotEntry != slots.visibleWindowFrames.end() ? slotEntry->second : visible;

    const bool fillsDisplay = newFrame.width >= fillWidthShare * visible.width &&
                              newFrame.height >= fillHeightShare * visible.height;
    // One short side is enough: a slot of 800 by 1000 on a 1600 by 1000 frame is smaller, since
    // 800 is below 1408. A pane whose slot already fills the display has nothing to gain from a
    // zoom.
    const bool slotIsSmaller = slot.width < smallerSlotShare * visible.width ||
                               slot.height < smallerSlotShare * visible.height;

    // Moves `next` and `effects` out, so it can run once, as the returned value.
    const auto persistLayout = [&](DisplayLayout changed) {
        next.setShownLayout(changed, uuid);
        applyTiledLayoutEffects(next, effects,
                                LayoutPass().withFocusWindow(windowID).withRepositionAll());
        appendCheckpoint(next, effects);
        return Reduction{std::move(next), std::move(effects)};
    };

    // This also applies while another pane is zoomed; the zoom then passes to this one.
    if (fillsDisplay && slotIsSmaller && layout.zoomedPaneID != paneID) {
        layout.zoomedPaneID = paneID;
        return persistLayout(std::move(layout));
    }
    // A divider move is inferred only while nothing is zoomed, since a zoomed pane's frame says
    // nothing about its split. When no split explains the new frame, control falls through to the
    // snap back.
    if (!layout.zoomedPaneID) {
        if (auto resize = PaneLayoutEngine::inferSplitResize(
                *layout.rootPane, visible, windowID, newFrame, PaneLayoutEngine::defaultGap)) {
            layout.rootPane =
                PaneLayoutEngine::resizeSplit(*layout.rootPane, resize->splitID, resize->ratio);
            return persistLayout(std::move(layout));
        }
    } else if (*layout.zoomedPaneID == paneID && (newFrame.width < unzoomShare * visible.width ||
                                                  newFrame.height < unzoomShare * visible.height)) {
        // A zoomed window dragged to 1300 by 1000 on a 1600 by 1000 frame gets here, because 1300
        // is below 1360 even though the height is unchanged.
        layout.zoomedPaneID.reset();
        layout.centeredPaneID.reset();
        return persistLayout(std::move(layout));
    }

    // Snap back. The pass scoped to a pane frames only windows under its tab bar; a pane
    // without one (a single tab) is left unscoped so that the window still gets its slot.
    std::optional<std::string> scopePaneID;
    if (const auto laidOut = PaneLayoutEngine::computeLayout(layout, visible)) {
        for (const TabBarSpec& bar : laidOut->tabBars) {
            if (bar.paneID == paneID) scopePaneID = paneID;
        }
    }
    // `next` still holds the layout it started with, so only effects come out of this and no
    // checkpoint is needed.
    applyTiledLayoutEffects(
        next, effects,
        withPanes(LayoutPass().withFocusWindow(windowID).withForcedFrame(windowID), std::nullopt,
                  scopePaneID));
    return Reduction{std::move(next), std::move(effects)};
}

ReduceResult StateReducer::reduceToggleZoomPane(OrvaneState state,
                                                const commands::ToggleZoomPane& command) {
    const auto& [displayUUID, paneID] = command;
    const auto unchanged = [&state] { return Reduction{std::move(state), {}}; };
    std::optional<DisplayLayout> shown = shownLayoutOn(state, displayUUID);
    if (!shown || shown->mode == DisplayMode::floating) return unchanged();

    DisplayLayout layout = std::move(*shown);
    // The stage is cleared whichever way the zoom goes.
    layout.centeredPaneID.reset();
    // Naming the zoomed pane again, or no pane, ends the zoom; another pane takes it over. Ending
    // it leaves no pane to focus.
    if (!paneID || paneID == layout.zoomedPaneID)
        layout.zoomedPaneID.reset();
    else
        layout.zoomedPaneID = paneID;
    const std::optional<std::string> focusPaneID = layout.zoomedPaneID;

    Reduction zoomed = showingLayout(state, layout, displayUUID, focusPaneID);
    appendCheckpoint(zoomed.state, zoomed.effects);
    return zoomed;
}

// Naming the staged pane, or no pane, clears the stage, while naming another leaf puts that one on
// it. Nothing happens in floating mode, while a pane is zoomed or without a main tree.
ReduceResult StateReducer::reduceToggleCenterPane(OrvaneState state,
                                                  const commands::ToggleCenterPane& command) {
    const auto& [displayUUID, paneID, size] = command;
    const auto unchanged = [&state] { return Reduction{std::move(state), {}}; };
    std::optional<DisplayLayout> shown = shownLayoutOn(state, displayUUID);
    if (!shown) return unchanged();
    DisplayLayout layout = std::move(*shown);
    if (layout.mode == DisplayMode::floating || layout.zoomedPaneID || !layout.rootPane)
        return unchanged();

    const std::optional<std::string> current = layout.centeredPaneID;
    std::optional<std::string> focusPaneID;
    if (paneID && paneID == current) {
        layout.centeredPaneID.reset();
        layout.centeredFrame.reset();
        // The pane leaving the stage stays the active pane of the main tree, even when the focus
        // goes to the floating container.
        layout.activePaneID = paneID;
        focusPaneID = focusAfterStage(layout, *paneID);
    } else if (paneID) {
        // Only the copied layout has been touched so far, so the state goes back as it was
        // received.
        if (layout.rootPane->findLeaf(*paneID) == nullptr) return unchanged();
        layout.centeredPaneID = paneID;
        // A frame left from an earlier stage must not carry over to this pane; it stays absent
        // unless a size is given.
        layout.centeredFrame.reset();
        if (size) {
            if (const DisplayInfo* display = findDisplay(state, displayUUID)) {
                const double share = *size <= PaneLayoutEngine::minimumCenteredShare
                                         ? PaneLayoutEngine::minimumCenteredShare
                                     : *size > PaneLayoutEngine::maximumCenteredShare
                                         ? PaneLayoutEngine::maximumCenteredShare
                                         : *size;
                const Rect& visible = display->visibleFrame;
                // Sides are rounded to whole points: a share of 0.55, if within the limits, on a
                // width of 1511 gives 831.05 and so 831.
                layout.centeredFrame = Rect::centered(std::round(visible.width * share),
                                                      std::round(visible.height * share), visible);
            }
        }
        layout.activePaneID = paneID;
        focusPaneID = paneID;
    } else {
        if (!current) return unchanged();
        layout.centeredPaneID.reset();
        layout.centeredFrame.reset();
        layout.activePaneID = current;
        focusPaneID = focusAfterStage(layout, *current);
    }

    return showingLayout(state, layout, displayUUID, focusPaneID);
}

ReduceResult StateReducer::reduceResizeCenteredPane(OrvaneState state,
                                                    const commands::ResizeCenteredPane& command) {
    const auto& [displayUUID, width, height] = command;
    const auto unchanged = [&state] { return Reduction{std::move(state), {}}; };
    std::optional<DisplayLayout> shown = shownLayoutOn(state, displayUUID);
    if (!shown) return unchanged();
    DisplayLayout layout = std::move(*shown);
    if (!layout.stagedPaneID()) return unchanged();
    const DisplayInfo* display = findDisplay(state, displayUUID);
    // The focus below comes from the centred pane's ID, so that must be present as well as a
    // staged pane.
    if (display == nullptr || !layout.centeredPaneID) return unchanged();

    layout.centeredFrame = PaneLayoutEngine::centeredRect(display->visibleFrame, width, height);
    const std::optional<std::string> focusPaneID = layout.centeredPaneID;
    return showingLayout(state, layout, displayUUID, focusPaneID);
}

}  // namespace orvane
