/*
 * Puts workspace names, layouts and window assignments from one state back onto another, then
 * adapts the result to the displays of the latter. Workspaces are matched by ID: one found only in
 * the older state is not recreated, and one found only in the newer state is left as it is.
 */
#include <set>

#include "Reducer/StateReducer.h"

namespace orvane {

Reduction StateReducer::restoringLayouts(const OrvaneState& from, const OrvaneState& onto) {
    OrvaneState result = onto;
    for (const auto& archived : from.workspaces) {
        for (auto& workspace : result.workspaces) {
            if (workspace.id != archived.id) continue;
            workspace.name = archived.name;
            workspace.layoutsByTopology = archived.layoutsByTopology;
            break;
        }
    }
    std::set<std::string> workspaceIDs;
    for (const auto& workspace : result.workspaces) workspaceIDs.insert(workspace.id);

    // Only windows that exist now, and only into workspaces that still exist.
    for (const auto& [id, archived] : from.windows) {
        const WindowRecord* record = result.windows.record(id);
        if (record == nullptr || !workspaceIDs.contains(archived.workspaceID)) continue;
        if (record->workspaceID == archived.workspaceID &&
            record->isFloating == archived.isFloating)
            continue;
        WindowRecord& changed = result.windows.at(id);
        changed.workspaceID = archived.workspaceID;
        changed.isFloating = archived.isFloating;
    }

    // The archived displays are put in first so that migrateTopology starts from the arrangement
    // the layouts were made for and moves to the one in onto.
    if (!from.displays.empty()) result.displays = from.displays;
    Effects effects = migrateTopology(result, onto.displays);
    appendCheckpoint(result, effects);
    return Reduction{std::move(result), std::move(effects)};
}

}  // namespace orvane
