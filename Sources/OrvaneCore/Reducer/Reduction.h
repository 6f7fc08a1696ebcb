#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "Model/OrvaneState.h"
#include "Protocol/SideEffect.h"
#include "Protocol/StateError.h"
#include "Support/Result.h"

namespace orvane {

/// What a successful reducer step returns: the new state and the desktop actions it needs,
/// in the order they are to be carried out.
struct Reduction {
    OrvaneState state;
    std::vector<SideEffect> effects;

    bool operator==(const Reduction&) const = default;
};

/// A reducer step's result: a `Reduction`, or one error with no state (the caller keeps its
/// own).
using ReduceResult = Result<Reduction, StateError>;

namespace StateReducer {

using Effects = std::vector<SideEffect>;
/// Windows that a live sync must not treat as closed although the snapshot lacks them.
using PendingClosures = std::set<uint32_t>;

}  // namespace StateReducer

}  // namespace orvane
