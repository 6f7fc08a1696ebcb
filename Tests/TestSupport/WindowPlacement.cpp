/*
 * Turns the stored layouts inside out, from workspaces with trees into windows with holders under
 * each display set, then checks the holders of every window against its record. Gathering has to
 * finish before checking, since a window's holders may be spread over several workspaces. The
 * ordered maps and set give the lines the same order on every run.
 */
#include "TestSupport/WindowPlacement.h"

#include <map>
#include <set>
#include <utility>

#include "Geometry/PaneLayoutEngine.h"

namespace orvane::testing {

std::vector<std::string> windowPlacementFaults(const OrvaneState& state) {
    // Display set -> window -> the workspaces of every leaf holding it, one entry per leaf tab.
    std::map<std::string, std::map<uint32_t, std::vector<std::string>>> holders;
    for (const Workspace& workspace : state.workspaces) {
        for (const auto& [key, layouts] : workspace.layoutsByTopology) {
            for (const auto& [uuid, layout] : layouts) {
                for (const PaneNode* tree : layout.panes()) {
                    for (uint32_t windowID : PaneLayoutEngine::allWindowIDs(*tree)) {
                        // Repeats are kept, as their number is the count reported: W1 pushed from
                        // two trees gives {W1, W1}, held 2 times.
                        holders[key][windowID].push_back(workspace.id);
                    }
                }
            }
        }
    }

    std::vector<std::string> faults;
    for (const auto& [key, windows] : holders) {
        for (const auto& [windowID, workspaceIDs] : windows) {
            const std::string window = "window " + std::to_string(windowID);
            if (workspaceIDs.size() > 1) {
                faults.push_back(window + " is held " + std::to_string(workspaceIDs.size()) +
                                 " times under " + key);
            }
            const WindowRecord* record = state.window(windowID);
            // The set folds repeats: {W1, W1, W2} with a record naming W1 gives one line for 3
            // holds and one for W2.
            for (const std::string& holder :
                 std::set<std::string>(workspaceIDs.begin(), workspaceIDs.end())) {
                if (record == nullptr) {
                    faults.push_back(window + " is held by workspace " + holder + " under " + key +
                                     " without a record");
                } else if (record->workspaceID != holder) {
                    faults.push_back(window + " of workspace " + record->workspaceID +
                                     " is held by workspace " + holder + " under " + key);
                }
            }
        }
    }
    return faults;
}

}  // namespace orvane::testing
