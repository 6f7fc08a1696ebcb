#pragma once

#include <gtest/gtest.h>

#include <string>

#include "Reducer/StateReducer.h"
#include "TestSupport/ReducerInvariants.h"

namespace orvane::testing {

/// The state after a retile of the active display, as the daemon leaves it after start-up.
inline OrvaneState settled(OrvaneState state, const InvariantChecks& checks = {}) {
    auto result = checkedReduce(state, commands::RetileActiveDisplay{}, checks);
    EXPECT_TRUE(result.ok());
    return std::move(result->state);
}

/// A workspace's stored layout of one display under the current display set.
inline const DisplayLayout& layoutOf(const OrvaneState& state, const std::string& workspaceID,
                                     const std::string& display) {
    return state.workspace(workspaceID)
        ->layoutsByTopology.at(state.currentTopology().rawValue)
        .at(display);
}

}  // namespace orvane::testing
