/*
 * Finds workspaces by a linear scan of their list and passes window lookups on to the window
 * table.
 */
#include "Model/OrvaneState.h"

#include <algorithm>
#include <utility>

namespace orvane {

const Workspace* OrvaneState::workspace(std::string_view id) const {
    auto found = std::find_if(workspaces.begin(), workspaces.end(),
                              [&](const Workspace& workspace) { return workspace.id == id; });
    return found == workspaces.end() ? nullptr : &*found;
}

Workspace* OrvaneState::workspace(std::string_view id) {
    // Reuses the const search; casting const away is sound because this overload is called on a
    // non-const state that owns the list.
    return const_cast<Workspace*>(std::as_const(*this).workspace(id));
}

const WindowRecord* OrvaneState::window(uint32_t id) const {
    return windows.record(id);
}

WindowRecord* OrvaneState::window(uint32_t id) {
    return windows.mutableRecord(id);
}

}  // namespace orvane
