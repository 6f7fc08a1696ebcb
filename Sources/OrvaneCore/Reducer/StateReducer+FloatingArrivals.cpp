/*
 * Routes windows that fall under a floating rule into a display's floating container and centres
 * windows whose app was announced beforehand. The container takes precedence over the tiled trees:
 * a window found in both leaves the trees. Expected centrings live in the state keyed by bundle
 * ID; commands add or cancel them, and a matching arrival uses them up. Placing a window is left
 * to enterFloating, after which a layout pass turns the new state into effects.
 */
#include <algorithm>

#include "Geometry/PaneLayoutEngine.h"
#include "Reducer/StateReducer.h"

namespace orvane {

// Only the current topology is treated, one workspace at a time, but across all its displays. If
// window 7 is in the container on display A and in the tree on display B, it leaves B's tree and
// stays in A's container.
void StateReducer::keepFloatingTabsOutOfTiles(OrvaneState& in) {
    const std::string key = in.currentTopology().rawValue;
    for (Workspace& workspace : in.workspaces) {
        auto found = workspace.layoutsByTopology.find(key);
        if (found == workspace.layoutsByTopology.end()) continue;
        std::vector<uint32_t> floating;
        for (const auto& [uuid, layout] : found->second) {
            if (!layout.floatingPane) continue;
            for (uint32_t id : PaneLayoutEngine::allWindowIDs(*layout.floatingPane))
                floating.push_back(id);
        }
        if (floating.empty()) continue;
        // The removals are made on a copy, which replaces the stored layouts only if some window
        // was actually taken out.
        DisplayLayouts layouts = found->second;
        bool changed = false;
        for (auto& [uuid, layout] : layouts) {
            if (!layout.rootPane) continue;
            for (uint32_t id : floating) {
                // Removing the last window leaves no root pane, so the test is repeated for each
                // ID before the tree is dereferenced.
                if (!layout.rootPane) break;
                if (layout.rootPane->findLeafContaining(id) == nullptr) continue;
                layout.rootPane = PaneLayoutEngine::removeWindow(id, *layout.rootPane);
                changed = true;
            }
        }
        if (changed) found->second = std::move(layouts);
    }
}

}  // namespace orvane

namespace orvane {

// An expectation serves one window. With one for an app and arrivals 5 and 9 both documents of
// that app, the set yields 5 first, which is centred and uses it up; 9 finds nothing. An arrival
// that is not a document leaves the expectation waiting.
void StateReducer::centreExpectedArrivals(const std::set<uint32_t>& arrivals, OrvaneState& state,
                                          Effects& effects) {
    if (state.expectedCentrings().empty()) return;
    for (uint32_t windowID : arrivals) {
        const WindowRecord* window = std::as_const(state).window(windowID);
        if (window == nullptr || !window->isDocument()) continue;
        // Read again for every arrival, because an earlier one may have used up an entry.
        std::vector<FloatExpectation> expectations = state.expectedCentrings();
        const auto used = std::erase_if(expectations, [&](const FloatExpectation& expectation) {
            return expectation.bundleID == window->bundleID;
        });
        if (used == 0) continue;
        state.setExpectedCentrings(std::move(expectations));
        effects.push_back(effects::CentreContainer{windowID});
    }
}

}  // namespace orvane

namespace orvane {

ReduceResult StateReducer::reduceExpectCentring(const OrvaneState& state,
                                                const commands::ExpectCentring& command) {
    const auto& [bundleID] = command;
    OrvaneState next = state;
    std::vector<FloatExpectation> expectations = next.expectedCentrings();
    // Dropping earlier entries first keeps at most one expectation per bundle ID, so repeating the
    // command does not let two windows be centred.
    std::erase_if(expectations, [&](const FloatExpectation& expectation) {
        return expectation.bundleID == bundleID;
    });
    expectations.push_back(FloatExpectation{std::string(bundleID)});
    next.setExpectedCentrings(std::move(expectations));
    return Reduction{std::move(next), {}};
}

// Cancelling an expectation that does not exist still succeeds and leaves the list as it was.
ReduceResult StateReducer::reduceCancelExpectedCentring(
    const OrvaneState& state, const commands::CancelExpectedCentring& command) {
    const auto& [bundleID] = command;
    OrvaneState next = state;
    std::vector<FloatExpectation> expectations = next.expectedCentrings();
    std::erase_if(expectations, [&](const FloatExpectation& expectation) {
        return expectation.bundleID == bundleID;
    });
    next.setExpectedCentrings(std::move(expectations));
    return Reduction{std::move(next), {}};
}

std::set<uint32_t> StateReducer::routeFloatingArrivals(const std::set<uint32_t>& examined,
                                                       std::set<uint32_t> arrivals,
                                                       OrvaneState& state, Effects& effects) {
    if (examined.empty() || state.floatingApps().empty()) return arrivals;
    for (uint32_t windowID : examined) {
        const WindowRecord* window = std::as_const(state).window(windowID);
        if (window == nullptr || !window->isTopLevel() || !isRuledFloating(*window, state))
            continue;
        // A ruled window leaves the returned set even if enterFloating then names no display, so
        // the caller does not go on to treat it as an ordinary arrival.
        arrivals.erase(windowID);
        const std::optional<std::string> display = enterFloating(windowID, state, std::nullopt);
        if (!display) continue;
        // enterFloating receives the state to change, so the record is looked up again rather than
        // read through the earlier pointer.
        window = std::as_const(state).window(windowID);
        // A window on a workspace that is not shown is only entered in the model; it causes no
        // layout pass and no presentation.
        if (state.isShownOnItsDisplay(*window)) {
            applyTiledLayoutEffects(
                state, effects, LayoutPass().withFocusWindow(windowID).withForcedFrame(windowID));
            effects.push_back(effects::PresentFloating{*display});
        }
    }
    return arrivals;
}

void StateReducer::adoptStrayFloatingWindows(OrvaneState& state, Effects& effects) {
    // Runs before the early return, so overlaps are cleared even when no app has a floating rule,
    // and before the tracked IDs are gathered.
    keepFloatingTabsOutOfTiles(state);
    if (state.floatingApps().empty()) return;
    // Every container counts, also one on a display in floating mode: its tabs are not
    // strays, and entering them again would only move them to the end.
    std::set<uint32_t> tracked = tiledTrackedWindowIDs(state, false);
    const std::set<uint32_t> contained = floatingContainerWindowIDs(state, false);
    tracked.insert(contained.begin(), contained.end());

    // The IDs are collected first because enterFloating gets the state to change, which must not
    // happen while its windows are being iterated.
    std::vector<uint32_t> strays;
    for (const auto& [id, window] : state.windows) {
        if (window.isTopLevel() && !window.isAway() && tracked.count(id) == 0 &&
            isRuledFloating(window, state)) {
            strays.push_back(id);
        }
    }
    for (uint32_t id : strays) enterFloating(id, state, std::nullopt);
    // One pass covers all the strays together.
    if (!strays.empty()) {
        applyTiledLayoutEffects(state, effects);
    }
}

}  // namespace orvane
