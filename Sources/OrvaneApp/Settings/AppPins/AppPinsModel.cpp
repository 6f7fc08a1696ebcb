/*
 * Groups the state's pins by workspace, sorts each group by name and publishes the result. The two
 * set queries read those published sections, so they reflect the last update() and not the state
 * itself.
 */
#include "Settings/AppPins/AppPinsModel.h"

#include "Menus/LocalizedNameOrder.h"

namespace orvane {

void AppPinsModel::update(const OrvaneState& state) {
    const std::vector<AppWorkspacePin>& pins = state.appWorkspacePins();
    std::vector<WorkspaceSection> next;
    next.reserve(state.workspaces.size());
    std::vector<const AppWorkspacePin*> mine;
    std::vector<std::string> names;
    for (const auto& workspace : state.workspaces) {
        // The two vectors stay parallel, because the order is computed on the names and applied to
        // the pins: Zed and Arc give the order {1, 0}, and so the section Arc, Zed.
        mine.clear();
        names.clear();
        for (const auto& pin : pins)
            if (pin.workspaceID == workspace.id) {
                mine.push_back(&pin);
                names.push_back(pin.appName);
            }
        WorkspaceSection section{workspace.id, workspace.name, {}};
        section.pins.reserve(mine.size());
        for (std::size_t index : LocalizedNameOrder::order(names))
            section.pins.push_back(*mine[index]);
        next.push_back(std::move(section));
    }
    sections.set(std::move(next));
}

std::set<std::string> AppPinsModel::pinnedBundleIDs() const {
    std::set<std::string> ids;
    for (const auto& section : sections.get())
        for (const auto& pin : section.pins) ids.insert(pin.bundleID);
    return ids;
}

std::set<std::string> AppPinsModel::pinnedPaths() const {
    std::set<std::string> paths;
    for (const auto& bundleID : pinnedBundleIDs())
        if (auto path = workspace_.applicationPath(bundleID)) paths.insert(*path);
    return paths;
}

}  // namespace orvane
