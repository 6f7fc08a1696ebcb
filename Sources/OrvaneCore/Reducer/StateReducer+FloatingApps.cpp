/*
 * Moves windows into and out of floating containers and carries out the commands that float an
 * app, put a container away or move it to another display. A container is the floatingPane of one
 * display's layout, stored per workspace under the key of the current display set. Entering notes
 * the tiled leaf a window leaves in its floatHomePaneID; leaving reads that note to put a document
 * back. The commands edit a copy of the state, run the tiled layout pass once the containers are
 * in place, and then append the checkpoint.
 */
#include <algorithm>
#include <utility>

#include "Geometry/PaneLayoutEngine.h"
#include "Reducer/StateReducer.h"
#include "Support/UUIDSource.h"

namespace orvane {

namespace {

const std::string floatingPanePrefix = "floating-";

// Looks the key up without creating an entry, so asking does not add an empty layout table to the
// workspace. Null means the workspace has no layouts for this display set.
DisplayLayouts* currentLayouts(Workspace& workspace, const std::string& key) {
    auto found = workspace.layoutsByTopology.find(key);
    return found == workspace.layoutsByTopology.end() ? nullptr : &found->second;
}

const DisplayLayouts* currentLayouts(const Workspace& workspace, const std::string& key) {
    auto found = workspace.layoutsByTopology.find(key);
    return found == workspace.layoutsByTopology.end() ? nullptr : &found->second;
}

// Other windows ask for the size they have now; a document asks for its learned maximum, if it has
// one. One known side is enough: a maximum width of 800 without a maximum height gives a fit with
// only the width set.
std::optional<FloatingFit> fit(const WindowRecord& window) {
    if (!window.isDocument()) return FloatingFit{window.frame.width, window.frame.height};
    if (!window.sizeConstraints) return std::nullopt;
    const SizeConstraints& limits = *window.sizeConstraints;
    if (!limits.maxWidth && !limits.maxHeight) return std::nullopt;
    return FloatingFit{limits.maxWidth, limits.maxHeight};
}

}  // namespace

std::set<uint32_t> StateReducer::floatingContainerWindowIDs(const OrvaneState& in,
                                                            bool activeWorkspaceOnly) {
    std::set<uint32_t> result;
    auto collect = [&](const DisplayLayouts& layouts) {
        for (const auto& [uuid, layout] : layouts) {
            if (!layout.floatingPane) continue;
            for (uint32_t windowID : PaneLayoutEngine::allWindowIDs(*layout.floatingPane))
                result.insert(windowID);
        }
    };
    // The active workspace is read through activeLayouts; the other case goes through each
    // workspace's stored table for the current display set.
    if (activeWorkspaceOnly) {
        collect(in.activeLayouts());
        return result;
    }
    const std::string key = in.currentTopology().rawValue;
    for (const Workspace& workspace : in.workspaces) {
        if (const DisplayLayouts* layouts = currentLayouts(workspace, key)) collect(*layouts);
    }
    return result;
}

// Gives the first display in table order whose layout has a container, even one that is put away.
// An index out of range gives nothing.
std::optional<std::string> StateReducer::floatingDisplay(int64_t workspaceIndex,
                                                         const OrvaneState& in) {
    if (workspaceIndex < 0 || workspaceIndex >= static_cast<int64_t>(in.workspaces.size()))
        return std::nullopt;
    const Workspace& workspace = in.workspaces[static_cast<std::size_t>(workspaceIndex)];
    const DisplayLayouts* layouts = currentLayouts(workspace, in.currentTopology().rawValue);
    if (layouts == nullptr) return std::nullopt;
    for (const auto& [uuid, layout] : *layouts) {
        if (layout.floatingPane) return uuid;
    }
    return std::nullopt;
}

bool StateReducer::isRuledFloating(const WindowRecord& window, const OrvaneState& in) {
    const std::vector<FloatingApp>& apps = in.floatingApps();
    // Only the bundle ID decides; the stored app name plays no part.
    return std::any_of(apps.begin(), apps.end(),
                       [&](const FloatingApp& app) { return app.bundleID == window.bundleID; });
}

std::optional<std::string> StateReducer::enterFloating(
    uint32_t windowID, OrvaneState& in, const std::optional<std::string>& displayHint) {
    const WindowRecord* found = in.window(windowID);
    if (found == nullptr) return std::nullopt;
    const std::optional<int64_t> index = resolveWorkspaceIndex(in, found->workspaceID);
    if (!index) return std::nullopt;
    // Copied out now, because the edits below go through the mutable lookup, which may give the
    // record a fresh copy and leave the pointer stale.
    const std::string recordWorkspaceID = found->workspaceID;
    const std::string rememberedDisplay = found->displayUUID;
    const std::string key = in.currentTopology().rawValue;
    const auto workspaceAt = [&]() -> Workspace& {
        return in.workspaces[static_cast<std::size_t>(*index)];
    };
    // The record's workspace text may have matched by name, so the comparisons with shown
    // workspaces use the ID of the workspace that was found.
    const std::string workspaceID = workspaceAt().id;

    // Remember the tiled leaf the window leaves, so that it can go back there.
    if (const DisplayLayouts* layouts = currentLayouts(workspaceAt(), key)) {
        // Must happen before the window is taken out of the trees. A window in no tiled tree keeps
        // whatever home was noted earlier.
        for (const auto& [uuid, layout] : *layouts) {
            if (!layout.rootPane) continue;
            if (std::optional<std::string> home = findPaneID(windowID, *layout.rootPane)) {
                in.window(windowID)->floatHomePaneID = std::move(home);
                break;
            }
        }
    }
    // Limited to the current display set, so the window's places in the layouts of other sets
    // survive.
    removeFromContainers(windowID, recordWorkspaceID, true, in);
    in.window(windowID)->isFloating = false;

    // The container stays where its workspace is shown, else follows to the preferred display.
    const std::string preferred = displayHint ? *displayHint : rememberedDisplay;
    const std::string current = floatingDisplay(*index, in).value_or(preferred);
    std::string target = current;
    // Say the container is on A, which shows X, while its workspace W is shown on B and B is
    // preferred: the container moves to B. If A shows W, or B does not, it stays on A. Without any
    // container, current already equals preferred and nothing moves.
    if (in.shownWorkspaceID(current) != workspaceID &&
        in.shownWorkspaceID(preferred) == workspaceID && preferred != current) {
        DisplayLayouts& layouts = workspaceAt().layoutsByTopology[key];
        std::optional<PaneNode> moved;
        std::optional<std::map<uint32_t, FloatingFit>> fits;
        if (auto from = layouts.find(current); from != layouts.end()) {
            moved = std::move(from->second.floatingPane);
            // Needed although the pane was moved out: a moved-from optional still holds a value,
            // and the old display would seem to keep a container.
            from->second.floatingPane.reset();
            fits = from->second.floatingFits;
        }
        DisplayLayout& to = layouts[preferred];
        to.floatingPane = moved;
        to.floatingFits = std::move(fits);
        if (moved) {
            // The tabs travel with their container, so their records must name the new display
            // too; IDs without a record are skipped.
            for (uint32_t tab : PaneLayoutEngine::allWindowIDs(*moved)) {
                if (WindowRecord* record = in.window(tab)) record->displayUUID = preferred;
            }
        }
        target = preferred;
    }

    DisplayLayout& layout = workspaceAt().layoutsByTopology[key][target];
    if (layout.floatingPane && layout.floatingPane->isLeaf()) {
        PaneLeaf leaf = layout.floatingPane->asLeaf();
        // Erasing first keeps the window from appearing twice. With tabs 4, 7 and 9, entering 7
        // gives 4, 9, 7 and active index 2.
        std::erase(leaf.windowIDs, windowID);
        leaf.windowIDs.push_back(windowID);
        leaf.activeIndex = static_cast<int64_t>(leaf.windowIDs.size()) - 1;
        layout.floatingPane = PaneNode(std::move(leaf));
    } else {
        // With no container to join, a new one starts with this window as its only tab.
        layout.floatingPane = PaneNode::leaf(floatingPanePrefix + makeUUID(), {windowID}, 0);
    }
    // A window entering a container that was put away brings it back.
    layout.floatingAway.reset();
    in.window(windowID)->displayUUID = target;
    return target;
}

void StateReducer::leaveFloating(uint32_t windowID, OrvaneState& in) {
    const WindowRecord* found = in.window(windowID);
    if (found == nullptr) return;
    const std::optional<int64_t> index = resolveWorkspaceIndex(in, found->workspaceID);
    if (!index) return;
    // A full copy, because the noted home is cleared from the record below but still decides where
    // the document goes.
    const WindowRecord before = *found;

    // Covers every display set, unlike entering. If no container or tree under the current key
    // held the window, the display in its record is used.
    const std::string display =
        removeFromContainers(windowID, before.workspaceID, false, in).value_or(before.displayUUID);
    in.window(windowID)->floatHomePaneID.reset();
    // Windows that are not documents end up free, in no tree.
    if (!before.isDocument()) return;

    Workspace& workspace = in.workspaces[static_cast<std::size_t>(*index)];
    if (before.floatHomePaneID) {
        if (DisplayLayouts* layouts = currentLayouts(workspace, in.currentTopology().rawValue)) {
            // The home leaf may sit on any display of the current set, so all of them are searched
            // and the window takes the display where it is found.
            for (auto& [uuid, layout] : *layouts) {
                if (!layout.rootPane ||
                    layout.rootPane->findLeaf(*before.floatHomePaneID) == nullptr)
                    continue;
                // Out of the tree (kept as it is when that would empty it), then last in the
                // home leaf, as its active tab.
                layout.rootPane = PaneLayoutEngine::moveTab(*layout.rootPane, windowID,
                                                            *before.floatHomePaneID, std::nullopt);
                in.window(windowID)->displayUUID = uuid;
                return;
            }
        }
    }
    // Reached when no home was noted or its leaf is gone. A display in floating mode takes no tab,
    // and the document then stays free.
    joinContainer(windowID, *index, display, in);
}

void StateReducer::refreshFloatingFits(OrvaneState& in) {
    in.forEachLayout(
        [&](Workspace&, const std::string&, const std::string&, DisplayLayout& layout) {
            // A layout with stored fits but no container still goes on, so that leftover fits are
            // replaced.
            if (!layout.floatingPane && !layout.floatingFits) return;
            std::map<uint32_t, FloatingFit> fits;
            if (layout.floatingPane) {
                for (uint32_t windowID : PaneLayoutEngine::allWindowIDs(*layout.floatingPane)) {
                    // Read through the const lookup, so that looking at a shared record does not
                    // copy it.
                    const WindowRecord* window = std::as_const(in).window(windowID);
                    if (window == nullptr) continue;
                    if (std::optional<FloatingFit> own = fit(*window)) fits[windowID] = *own;
                }
            }
            std::optional<std::map<uint32_t, FloatingFit>> stored;
            storeSideTable(stored, std::move(fits));
            if (stored != layout.floatingFits) layout.floatingFits = std::move(stored);
        });
}

}  // namespace orvane

namespace orvane {

ReduceResult StateReducer::reduceSetAppFloating(const OrvaneState& state,
                                                const commands::SetAppFloating& command) {
    const auto& [bundleID, appName, floating] = command;
    OrvaneState next = state;
    std::vector<FloatingApp> apps = next.floatingApps();
    // Removing the old entry first prevents duplicates when an app is floated again, and lets its
    // new name replace the old one.
    std::erase_if(apps, [&](const FloatingApp& app) { return app.bundleID == bundleID; });
    if (floating) apps.push_back(FloatingApp{std::string(bundleID), std::string(appName)});
    next.setFloatingApps(std::move(apps));

    // Gathered from the received state, so that moving windows in next cannot disturb the walk.
    std::vector<uint32_t> candidates;
    for (const auto& [id, window] : state.windows) {
        if (window.bundleID == bundleID && window.isTopLevel() && !window.isAway())
            candidates.push_back(id);
    }
    // Taken once for all workspaces before anything moves.
    const std::set<uint32_t> inContainers = floatingContainerWindowIDs(next, false);

    Effects effects;
    std::optional<uint32_t> focus;
    for (uint32_t id : candidates) {
        const bool contained = inContainers.count(id) > 0;
        // The window is already where the command wants it: in a container when floating, outside
        // one when not.
        if (contained == floating) continue;
        if (contained)
            leaveFloating(id, next);
        else
            enterFloating(id, next, std::nullopt);
        const WindowRecord* window = std::as_const(next).window(id);
        if (window != nullptr && next.isShownOnItsDisplay(*window)) {
            // Later windows overwrite earlier ones, so the last moved window that is on screen
            // gets the focus; if none is, no focus is requested.
            focus = id;
        }
    }
    // The rule for the app is stored either way; without a window to consider there is nothing to
    // lay out.
    if (!candidates.empty()) {
        applyTiledLayoutEffects(next, effects,
                                LayoutPass().withFocusWindow(focus).withForcedFrame(focus));
    }
    appendCheckpoint(next, effects);
    return Reduction{std::move(next), std::move(effects)};
}

// Returns the state unchanged and without effects, not even a checkpoint, when there is no active
// workspace, no container, or nothing to change.
ReduceResult StateReducer::reduceSetFloatingPutAway(const OrvaneState& state,
                                                    const commands::SetFloatingPutAway& command) {
    const auto& [putAway] = command;
    const std::optional<int64_t> index = resolveWorkspaceIndex(state, state.activeWorkspaceID);
    if (!index) return Reduction{state, {}};
    const std::optional<std::string> display = floatingDisplay(*index, state);
    if (!display) return Reduction{state, {}};
    const std::string key = state.currentTopology().rawValue;
    const DisplayLayouts* layouts =
        currentLayouts(state.workspaces[static_cast<std::size_t>(*index)], key);
    if (layouts == nullptr || layouts->count(*display) == 0) return Reduction{state, {}};

    DisplayLayout layout = layouts->at(*display);
    if (putAway) {
        layout.setFloatingPutAway(true);
    } else {
        // Bringing the container back ends any centring on its display.
        layout.setFloatingPutAway(false);
        layout.centeredPaneID.reset();
        layout.centeredFrame.reset();
    }
    // The edited copy is compared with the stored layout, so a repeated command causes no layout
    // pass.
    if (layout == layouts->at(*display)) return Reduction{state, {}};

    OrvaneState next = state;
    std::optional<uint32_t> focus;
    // Only a container being brought back takes the focus, on the tab it shows; putting it away
    // asks for none.
    if (!putAway && layout.floatingPane) focus = layout.floatingPane->shownWindowID();
    next.workspaces[static_cast<std::size_t>(*index)].layoutsByTopology[key][*display] =
        std::move(layout);
    Effects effects;
    applyTiledLayoutEffects(next, effects,
                            LayoutPass().withFocusWindow(focus).withForcedFrame(focus));
    // Remembered like every other change, so that a restart finds the container as it was.
    appendCheckpoint(next, effects);
    return Reduction{std::move(next), std::move(effects)};
}

ReduceResult StateReducer::reduceMoveFloatingContainer(
    const OrvaneState& state, const commands::MoveFloatingContainer& command) {
    const auto& [displayUUID] = command;
    const std::optional<int64_t> index = resolveWorkspaceIndex(state, state.activeWorkspaceID);
    if (!index) return Reduction{state, {}};
    const std::optional<std::string> from = floatingDisplay(*index, state);
    const std::string target(displayUUID);
    if (!from || *from == target) return Reduction{state, {}};

    const DisplayLayouts shown = state.activeLayouts();
    auto onTarget = shown.find(target);
    // The target must be tiled and show the active workspace; otherwise the container would land
    // where its workspace is not on screen.
    if (onTarget == shown.end() || onTarget->second.mode != DisplayMode::tiled ||
        state.shownWorkspaceID(target) != state.activeWorkspaceID) {
        return Reduction{state, {}};
    }
    const std::string key = state.currentTopology().rawValue;
    const DisplayLayouts* layouts =
        currentLayouts(state.workspaces[static_cast<std::size_t>(*index)], key);
    if (layouts == nullptr) return Reduction{state, {}};
    auto source = layouts->find(*from);
    if (source == layouts->end() || !source->second.floatingPane) return Reduction{state, {}};

    const PaneNode pane = *source->second.floatingPane;
    // Read from the source before the move, so that a container that was put away is still put
    // away on its new display.
    const bool away = source->second.isFloatingPutAway();
    OrvaneState next = state;
    DisplayLayouts& edited =
        next.workspaces[static_cast<std::size_t>(*index)].layoutsByTopology[key];
    edited[*from].floatingPane.reset();
    if (auto to = edited.find(target); to != edited.end()) {
        to->second.floatingPane = pane;
        to->second.setFloatingPutAway(away);
    }
    // Each tab's record follows to the target, and every tab is given to the pass as a forced
    // frame, since its old frame belongs to the display it left.
    std::set<uint32_t> tabs;
    for (uint32_t id : PaneLayoutEngine::allWindowIDs(pane)) {
        tabs.insert(id);
        if (WindowRecord* window = next.window(id)) window->displayUUID = target;
    }
    Effects effects;
    applyTiledLayoutEffects(next, effects, LayoutPass().withForcedFrames(std::move(tabs)));
    appendCheckpoint(next, effects);
    return Reduction{std::move(next), std::move(effects)};
}

}  // namespace orvane
