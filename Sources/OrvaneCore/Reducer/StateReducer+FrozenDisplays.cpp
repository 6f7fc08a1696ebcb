#include <set>

#include "Reducer/StateReducer.h"

namespace orvane {

void StateReducer::pruneFrozenDisplays(OrvaneState& in) {
    if (!in.displays.empty()) {
        std::set<std::string> present;
        for (const DisplayInfo& display : in.displays) present.insert(display.uuid);
        std::erase_if(in.pinnedDisplayUUIDs, [&](const std::string& uuid) { return present.count(uuid) == 0; });
    }
    std::map<std::string, std::string> homes = in.frozenHomeWorkspaceIDs();
    std::erase_if(homes, [&](const auto& entry) {
        return in.pinnedDisplayUUIDs.count(entry.first) == 0 || in.workspace(entry.second) == nullptr;
    });
    for (const std::string& uuid : in.pinnedDisplayUUIDs) homes.try_emplace(uuid, in.activeWorkspaceID);
    in.setFrozenHomeWorkspaceIDs(std::move(homes));
}

}  // namespace orvane

namespace orvane {

// Completed together with the frozen-display rules; until then window records keep the
// workspace and display they name.
void StateReducer::alignWindowsWithTheirLayouts(OrvaneState& /*in*/) {}

}  // namespace orvane
