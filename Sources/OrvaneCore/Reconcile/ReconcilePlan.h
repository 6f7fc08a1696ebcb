#pragma once

#include <cstdint>
#include <vector>

#include "Model/Rect.h"
#include "Reconcile/ReconcileViolation.h"

namespace orvane {

/// What a reconcile pass should do: windows to move, windows to park, and what is wrong.
struct ReconcilePlan {
    /// Move this window to this frame.
    struct Placement {
        uint32_t windowID = 0;
        Rect frame;
        bool operator==(const Placement&) const = default;
    };

    std::vector<Placement> place;
    std::vector<uint32_t> park;
    std::vector<ReconcileViolation> violations;

    /// Clean when nothing is wrong; `place` and `park` are not consulted.
    bool isClean() const { return violations.empty(); }
    bool operator==(const ReconcilePlan&) const = default;
};

}  // namespace orvane
