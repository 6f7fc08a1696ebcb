#pragma once

#include <string>
#include <vector>

#include "Model/OrvaneState.h"

namespace orvane::testing {

/// Where a state breaks the reducer's rule of window placement: under each display set, a
/// window is held by at most one leaf of all the main trees and floating containers of all
/// workspaces, and only by trees of the workspace its record names (a held number without
/// a record breaks it too). Every display set stored is examined. One line per fault, in a
/// fixed order; none when the state keeps the rule:
///
///     "window 7 is held 2 times under D1"
///     "window 9 of workspace W2 is held by workspace W1 under D1"
///     "window 42 is held by workspace W1 under D1 without a record"
std::vector<std::string> windowPlacementFaults(const OrvaneState& state);

/// The rule above holds.
inline bool keepsWindowPlacement(const OrvaneState& state) {
    return windowPlacementFaults(state).empty();
}

}  // namespace orvane::testing
