#include <algorithm>

#include "Geometry/PaneLayoutEngine.h"
#include "Reducer/StateReducer.h"

namespace orvane {

void StateReducer::keepFloatingTabsOutOfTiles(OrvaneState& in) {
    const std::string key = in.currentTopology().rawValue;
    for (Workspace& workspace : in.workspaces) {
        auto found = workspace.layoutsByTopology.find(key);
        if (found == workspace.layoutsByTopology.end()) continue;
        std::vector<uint32_t> floating;
        for (const auto& [uuid, layout] : found->second) {
            if (!layout.floatingPane) continue;
            for (uint32_t id : PaneLayoutEngine::allWindowIDs(*layout.floatingPane)) floating.push_back(id);
        }
        if (floating.empty()) continue;
        DisplayLayouts layouts = found->second;
        bool changed = false;
        for (auto& [uuid, layout] : layouts) {
            if (!layout.rootPane) continue;
            for (uint32_t id : floating) {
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

void StateReducer::centreExpectedArrivals(const std::set<uint32_t>& arrivals, OrvaneState& state,
                                          std::vector<SideEffect>& effects) {
    if (state.expectedCentrings().empty()) return;
    for (uint32_t windowID : arrivals) {
        const WindowRecord* window = std::as_const(state).window(windowID);
        if (window == nullptr || !window->isDocument()) continue;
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
