#include <gtest/gtest.h>

#include <chrono>

#include "Reducer/StateReducer.h"
#include "TestSupport/ReducerInvariants.h"
#include "TestSupport/ReducerSteps.h"
#include "TestSupport/StateBuilder.h"

namespace orvane {
namespace {

using testing::checkedReduce;

TEST(SaveWorkspaceRule, LeavesTheStateAsItIsAndCarriesOneSnapshot) {
    for (bool frozen : {false, true}) {
        OrvaneState state = testing::settled(testing::StateBuilder()
                                                 .display("D1")
                                                 .workspace("W1", "Main")
                                                 .tree("W1", "D1", testing::leaf("A", {1, 2}))
                                                 .windows("W1", "D1", {1, 2})
                                                 .checkpointFrozen(frozen)
                                                 .build());
        Date before = Date::fromTimePoint(std::chrono::system_clock::now());
        auto result = checkedReduce(state, commands::SaveWorkspace{"Work/Play: 2", true});
        Date after = Date::fromTimePoint(std::chrono::system_clock::now());
        ASSERT_TRUE(result.ok());
        EXPECT_EQ(result->state, state);
        ASSERT_EQ(result->effects.size(), 1u) << "frozen " << frozen;
        const auto& saved = std::get<effects::SaveNamedWorkspace>(result->effects[0]).snapshot;
        EXPECT_GE(saved.savedAt.secondsSinceReferenceDate, before.secondsSinceReferenceDate);
        EXPECT_LE(saved.savedAt.secondsSinceReferenceDate, after.secondsSinceReferenceDate);
        EXPECT_EQ(saved, SavedWorkspaceSnapshot::capturing(state, "Work/Play: 2", saved.savedAt, true));
    }
}

}  // namespace
}  // namespace orvane
