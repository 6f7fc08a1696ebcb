#pragma once

#include <vector>

#include "Model/OrvaneState.h"
#include "Swipe/WorkspacePreviewSpec.h"

namespace orvane {

/// Which windows each workspace that is not active would show on each display that follows
/// workspace switches, from the model alone. Pure; any thread.
struct WorkspacePreviewPlan {
    WorkspacePreviewPlan() = delete;

    /// Grouped by workspace in the state's order, then by display in the state's order;
    /// frozen displays and the active workspace get none.
    static std::vector<WorkspacePreviewSpec> specs(const OrvaneState& state);
};

}  // namespace orvane
