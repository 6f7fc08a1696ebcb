/*
 * Switches one display between floating and tiled, and tidies all connected displays in one go.
 * Both rules edit a copy of the state: they take the active layouts out as a local table, change
 * it display by display, and store it with setShownLayouts before the tiled layout pass, which
 * works from the state. The checkpoint is appended after the pass. Tiled trees are built only from
 * documents that no floating container holds.
 */
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Reducer/StateReducer.h"

namespace orvane {

namespace {

/// The records on the display that belong to the workspace it shows, in ascending window
/// number, that pass the filter.
std::vector<WindowRecord> displayWindows(const OrvaneState& state, const std::string& displayUUID,
                                         const std::function<bool(const WindowRecord&)>& keep) {
    const std::string& shownWorkspace = state.shownWorkspaceID(displayUUID);
    std::vector<WindowRecord> result;
    for (const auto& [id, window] : state.windows) {
        if (window.displayUUID == displayUUID && window.workspaceID == shownWorkspace &&
            keep(window)) {
            result.push_back(window);
        }
    }
    return result;
}

/// Makes the records tiled windows again (in the state and in the list handed on).
void markTiled(std::vector<WindowRecord>& windows, OrvaneState& state) {
    // Callers pass copies of the records, so both the copy and the state's own record are cleared.
    // The lookup is not checked: the windows must come from this same state.
    for (WindowRecord& window : windows) {
        window.isFloating = false;
        state.window(window.id)->isFloating = false;
    }
}

}  // namespace

ReduceResult StateReducer::reduceSetDisplayMode(OrvaneState state,
                                                const commands::SetDisplayMode& command) {
    const auto& [displayUUID, mode] = command;
    const DisplayInfo* display = nullptr;
    for (const DisplayInfo& candidate : state.displays) {
        if (candidate.uuid == displayUUID) {
            display = &candidate;
            break;
        }
    }
    if (display == nullptr)
        return Failure{StateError{stateErrors::DisplayNotFound{std::string(displayUUID)}}};

    // Copied, not moved: display points into the list of displays that state owns and is still
    // used further down.
    OrvaneState next = state;
    std::vector<SideEffect> effects;
    // Without an active workspace there is no layout to edit, so the mode is left as it was and
    // only the checkpoint is requested.
    if (!resolveWorkspaceIndex(next, next.activeWorkspaceID)) {
        appendCheckpoint(next, effects);
        return Reduction{std::move(next), std::move(effects)};
    }

    DisplayLayouts layouts = next.activeLayouts();
    const std::string uuid = display->uuid;
    DisplayLayout layout;
    // A display without a stored layout starts from a default one; otherwise everything but the
    // mode carries over.
    if (auto found = layouts.find(uuid); found != layouts.end()) layout = found->second;
    layout.mode = mode;

    if (mode == DisplayMode::floating) {
        if (layout.rootPane) {
            // Takes in the hidden tabs as well as the shown ones, since nothing in this display's
            // tree keeps them hidden once the tree is dropped.
            std::vector<uint32_t> freed = PaneLayoutEngine::allWindowIDs(*layout.rootPane);
            if (!freed.empty()) {
                std::ranges::sort(freed);
                effects.emplace_back(effects::UnparkWindows{std::move(freed)});
            }
        }
        layout.rootPane.reset();
    } else {
        // A window held by a floating container keeps its place there; the tree is built
        // from the display's other documents only, so no window sits in two trees.
        const std::set<uint32_t> contained = floatingContainerWindowIDs(next, true);
        std::vector<WindowRecord> documents =
            displayWindows(next, uuid, [&](const WindowRecord& window) {
                return window.isDocument() && contained.count(window.id) == 0;
            });
        // Runs before the tree is built, so that the builder sees records already marked as tiled.
        markTiled(documents, next);
        layout.rootPane = buildBalancedInitialTree(documents, *display);
        // With no documents there may be no tree, and then the former active pane ID stays.
        if (layout.rootPane) layout.activePaneID = firstLeafID(*layout.rootPane);
    }

    layouts[uuid] = std::move(layout);
    // Has to come before the layout pass, which would otherwise lay out the old trees.
    next.setShownLayouts(layouts);
    applyTiledLayoutEffects(next, effects, LayoutPass().withRepositionAll());
    appendCheckpoint(next, effects);
    return Reduction{std::move(next), std::move(effects)};
}

ReduceResult StateReducer::reduceTidyAllDisplays(OrvaneState state,
                                                 const commands::TidyAllDisplays&) {
    // The received state is left untouched, because it is archived at the end as the desktop
    // before the tidy.
    OrvaneState next = state;
    std::vector<SideEffect> effects;

    const DisplayInfo* mainDisplay = nullptr;
    for (const DisplayInfo& display : next.displays) {
        if (display.isMain) {
            mainDisplay = &display;
            break;
        }
    }
    // Without a display marked as main the first one stands in, so the pointer is null only when
    // no display is connected.
    if (mainDisplay == nullptr && !next.displays.empty()) mainDisplay = &next.displays.front();

    if (resolveWorkspaceIndex(next, next.activeWorkspaceID)) {
        DisplayLayouts layouts = next.activeLayouts();
        std::set<std::string> connected;
        for (const DisplayInfo& display : next.displays) connected.insert(display.uuid);

        // Windows recorded on a display that is gone move to the main display if their workspace
        // is the one shown for that old display; windows pinned to all workspaces are left alone.
        // This precedes the loop over the displays, so that the main display can take them in. The
        // IDs are gathered first, so the window table is not edited while it is being walked.
        if (mainDisplay != nullptr) {
            std::vector<uint32_t> stranded;
            for (const auto& [id, window] : next.windows) {
                if (window.pinnedAllWorkspaces || connected.count(window.displayUUID) > 0) continue;
                if (window.workspaceID == next.shownWorkspaceID(window.displayUUID))
                    stranded.push_back(id);
            }
            for (uint32_t id : stranded) next.window(id)->displayUUID = mainDisplay->uuid;
        }

        std::vector<uint32_t> reframed;
        std::vector<SideEffect> frameEffects;
        for (const DisplayInfo& display : next.displays) {
            DisplayLayout layout;
            // A display without a stored layout is treated as floating, so tidying never starts
            // tiling it.
            layout.mode = DisplayMode::floating;
            if (auto found = layouts.find(display.uuid); found != layouts.end())
                layout = found->second;
            layout.zoomedPaneID.reset();
            layout.centeredPaneID.reset();

            if (layout.mode == DisplayMode::floating) {
                layouts[display.uuid] = layout;
                // Floating mode keeps the windows free and only fits their frames to the visible
                // area. Windows flagged as floating keep the frame they have.
                const std::vector<WindowRecord> free =
                    displayWindows(next, display.uuid,
                                   [](const WindowRecord& window) { return !window.isFloating; });
                for (const WindowRecord& window : free) {
                    const Rect frame = clampedFrame(window.frame, display.visibleFrame);
                    next.window(window.id)->frame = frame;
                    reframed.push_back(window.id);
                    // Held back in a list of its own, so that the unpark effect for the same
                    // windows can go out ahead of their frames.
                    frameEffects.emplace_back(effects::SetWindowFrame{window.id, frame});
                }
            } else {
                const std::set<uint32_t> contained = floatingContainerWindowIDs(next, true);
                std::vector<WindowRecord> documents =
                    displayWindows(next, display.uuid, [&](const WindowRecord& window) {
                        return window.isDocument() && contained.count(window.id) == 0;
                    });
                markTiled(documents, next);
                // Unlike a mode change, which builds a new tree, this starts from the present tree
                // and active pane.
                layout.rootPane =
                    tidiedTree(layout.rootPane, layout.activePaneID, documents, display);
                // The active pane is kept while its leaf is still in the tidied tree; otherwise
                // the first leaf takes over.
                if (layout.rootPane &&
                    (!layout.activePaneID ||
                     layout.rootPane->findLeaf(*layout.activePaneID) == nullptr)) {
                    layout.activePaneID = firstLeafID(*layout.rootPane);
                }
                layouts[display.uuid] = std::move(layout);
            }
        }
        next.setShownLayouts(layouts);

        if (!reframed.empty()) {
            std::ranges::sort(reframed);
            effects.emplace_back(effects::UnparkWindows{std::move(reframed)});
        }
        effects.insert(effects.end(), frameEffects.begin(), frameEffects.end());
    }

    applyTiledLayoutEffects(next, effects, LayoutPass().withRepositionAll());
    appendCheckpoint(next, effects);
    // Inserted last because the layout pass may put an unpark effect at the front; the archive
    // must precede every effect of the tidy.
    effects.insert(effects.begin(), effects::ArchiveLayouts{state, "before tidy"});
    return Reduction{std::move(next), std::move(effects)};
}

}  // namespace orvane
