/*
 * Makes the recorded display of tiled windows follow the tree that holds them, so that the trees
 * decide and the records are derived.
 */
#include <set>
#include <utility>

#include "Reducer/StateReducer.h"

namespace orvane {

void StateReducer::deriveDisplayMembership(OrvaneState& state) {
    if (state.displays.empty()) return;
    const std::string key = state.currentTopology().rawValue;
    std::set<std::string_view> connected;
    for (const DisplayInfo& display : state.displays) connected.insert(display.uuid);
    for (const Workspace& workspace : state.workspaces) {
        auto layouts = workspace.layoutsByTopology.find(key);
        if (layouts == workspace.layoutsByTopology.end()) continue;
        for (const auto& [uuid, layout] : layouts->second) {
            // A tree kept for a display that is not connected must not claim its windows.
            if (!layout.rootPane || connected.count(uuid) == 0) continue;
            for (uint32_t windowID : PaneLayoutEngine::allWindowIDs(*layout.rootPane)) {
                // Looked at through the shared record; changed (and so copied) only when it must.
                const WindowRecord* window = std::as_const(state).window(windowID);
                // A tab counts only while its record names the same workspace, so a leftover entry
                // in another workspace's tree changes nothing.
                if (window != nullptr && window->workspaceID == workspace.id &&
                    window->displayUUID != uuid) {
                    state.window(windowID)->displayUUID = uuid;
                }
            }
        }
    }
}

}  // namespace orvane
