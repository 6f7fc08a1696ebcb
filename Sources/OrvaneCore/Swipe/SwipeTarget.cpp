/*
 * Finds the active workspace by its identifier and picks its neighbour in list order, without
 * wrapping round at the ends.
 */
#include "Swipe/SwipeTarget.h"

#include <algorithm>

namespace orvane {

std::optional<SwipeTarget> swipeTarget(const OrvaneState& state, SwipeDirection direction) {
    const auto& workspaces = state.workspaces;
    auto active = std::find_if(workspaces.begin(), workspaces.end(), [&](const auto& workspace) {
        return workspace.id == state.activeWorkspaceID;
    });
    if (active == workspaces.end()) return std::nullopt;
    SwipeTarget target{active->id, std::nullopt};
    const auto index = active - workspaces.begin();
    // The index is signed, so swiping right from the first workspace gives -1, which the range
    // check rejects, leaving `toWorkspaceID` empty.
    const auto next = direction == SwipeDirection::left ? index + 1 : index - 1;
    if (next >= 0 && next < static_cast<std::ptrdiff_t>(workspaces.size()))
        target.toWorkspaceID = workspaces[static_cast<std::size_t>(next)].id;
    return target;
}

}  // namespace orvane
