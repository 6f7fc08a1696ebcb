/*
 * Presents the desktop on screen as one map from display to layout, although the entries may live
 * in different workspaces. shownWorkspaceID picks the workspace for a display, and both reads and
 * writes go through it, so an edited layout returns to the workspace it was read from. Reads and
 * writes also share the current topology key, which leaves layouts kept for other sets of displays
 * untouched.
 */
#include <set>

#include "Model/OrvaneState.h"

namespace orvane {

const std::string& OrvaneState::shownWorkspaceID(std::string_view displayUUID) const {
    if (!pinnedDisplayUUIDs.empty() && pinnedDisplayUUIDs.count(std::string(displayUUID)) > 0) {
        const auto& homes = frozenHomeWorkspaceIDs();
        auto home = homes.find(std::string(displayUUID));
        // A home whose workspace is gone falls through to the active one, so an answer other than
        // the active identifier names an existing workspace.
        if (home != homes.end() && workspace(home->second) != nullptr) return home->second;
    }
    return activeWorkspaceID;
}

std::optional<int64_t> OrvaneState::shownWorkspaceIndex(std::string_view displayUUID) const {
    const std::string& id = shownWorkspaceID(displayUUID);
    for (std::size_t index = 0; index < workspaces.size(); ++index) {
        if (workspaces[index].id == id) return static_cast<int64_t>(index);
    }
    return std::nullopt;
}

std::optional<DisplayLayouts> OrvaneState::shownLayouts() const {
    const std::string key = currentTopology().rawValue;
    std::optional<DisplayLayouts> result;
    // Starts from a copy of all the active workspace's layouts under this key, entries for frozen
    // displays included; the loop below corrects those.
    if (const Workspace* active = workspace(activeWorkspaceID)) {
        auto stored = active->layoutsByTopology.find(key);
        if (stored != active->layoutsByTopology.end()) result = stored->second;
    }
    for (const std::string& display : pinnedDisplayUUIDs) {
        const std::string& shown = shownWorkspaceID(display);
        if (shown == activeWorkspaceID) continue;
        // Not null, because shownWorkspaceID returns a non-active identifier only after finding
        // its workspace.
        const Workspace* home = workspace(shown);
        auto stored = home->layoutsByTopology.find(key);
        if (stored != home->layoutsByTopology.end()) {
            if (!result) result.emplace();
            // If A is active and display D is frozen to home B, A's entry for D gives way to B's,
            // or is erased when B has none.
            auto layout = stored->second.find(display);
            if (layout != stored->second.end())
                (*result)[display] = layout->second;
            else
                result->erase(display);
        } else if (result) {
            result->erase(display);
        }
    }
    return result;
}

std::optional<DisplayLayout> OrvaneState::shownLayout(std::string_view displayUUID) const {
    const Workspace* shown = workspace(shownWorkspaceID(displayUUID));
    if (shown == nullptr) return std::nullopt;
    auto stored = shown->layoutsByTopology.find(currentTopology().rawValue);
    if (stored == shown->layoutsByTopology.end()) return std::nullopt;
    auto layout = stored->second.find(std::string(displayUUID));
    if (layout == stored->second.end()) return std::nullopt;
    return layout->second;
}

void OrvaneState::setShownLayouts(const std::optional<DisplayLayouts>& layouts) {
    if (!layouts) return;
    const std::string key = currentTopology().rawValue;
    // Joining the given displays with those now in view makes sure that a display left out of the
    // layouts is still visited, and so loses its stored entry.
    std::set<std::string> displays;
    for (const auto& [uuid, layout] : *layouts) displays.insert(uuid);
    if (auto current = shownLayouts()) {
        for (const auto& [uuid, layout] : *current) displays.insert(uuid);
    }
    for (const std::string& display : displays) {
        Workspace* shown = workspace(shownWorkspaceID(display));
        if (shown == nullptr) continue;
        auto wanted = layouts->find(display);
        if (wanted == layouts->end()) {
            // Looked up with find so that a removal does not create an empty map under the key.
            auto stored = shown->layoutsByTopology.find(key);
            if (stored != shown->layoutsByTopology.end()) stored->second.erase(display);
            continue;
        }
        // The subscripts create the map for this key, and the display's entry, on first use.
        shown->layoutsByTopology[key][display] = wanted->second;
    }
}

DisplayLayouts OrvaneState::activeLayouts() const {
    return shownLayouts().value_or(DisplayLayouts{});
}

void OrvaneState::setShownLayout(const std::optional<DisplayLayout>& layout,
                                 std::string_view displayUUID) {
    Workspace* shown = workspace(shownWorkspaceID(displayUUID));
    if (shown == nullptr) return;
    DisplayLayouts& stored = shown->layoutsByTopology[currentTopology().rawValue];
    if (layout)
        stored[std::string(displayUUID)] = *layout;
    else
        stored.erase(std::string(displayUUID));
}

}  // namespace orvane
