/*
 * Checks that a save leaves the state equal and hands its snapshot out in a single effect, and
 * that time and new identifiers come from the ReduceContext when one is passed. Without a context
 * the stamp can only be bounded by reading the system clock before and after. With a manual clock
 * and a numbered identifier source, both the stamp and the new pane's identifier can be named
 * exactly.
 */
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
    // A frozen checkpoint does not hold back a save asked for by command, so both settings expect
    // the same effect.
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
        // The exact stamp is not known beforehand, so the expected snapshot borrows the one just
        // bounded above.
        EXPECT_EQ(saved,
                  SavedWorkspaceSnapshot::capturing(state, "Work/Play: 2", saved.savedAt, true));
    }
}

TEST(ReduceContext, TheStampAndFreshIdentifiersComeFromTheContext) {
    const OrvaneState state = testing::StateBuilder()
                                  .display("D1")
                                  .workspace("W1", "Main")
                                  .tree("W1", "D1", testing::leaf("A", {1, 2}))
                                  .windows("W1", "D1", {1, 2})
                                  .build();
    ManualClock clock(std::chrono::system_clock::time_point(std::chrono::seconds(1'000'000'000)));
    auto reduceWithFreshContext = [&](const OrvaneCommand& command) {
        // A new source for each call restarts the sequence at 7. A shared one would have moved on
        // after the first split, and the two reductions would differ in their pane identifiers.
        SequentialUUIDSource identifiers(7);
        return StateReducer::reduce(state, command, ReduceContext{clock, identifiers});
    };

    auto saved = reduceWithFreshContext(commands::SaveWorkspace{"Work", false});
    ASSERT_TRUE(saved.ok());
    // The clock is set in Unix seconds while Date counts from its reference date, so the offset
    // between them is taken off.
    EXPECT_EQ(std::get<effects::SaveNamedWorkspace>(saved->effects[0]).snapshot.savedAt,
              Date{1'000'000'000 - Date::unixSecondsOfReferenceDate});

    // A split draws its new pane from the context's source, whatever this thread's source is;
    // the same state, command and context give the same reduction.
    const OrvaneCommand split = commands::SplitPaneWithWindow{2, "A", SplitEdge::right};
    auto first = reduceWithFreshContext(split);
    auto second = reduceWithFreshContext(split);
    ASSERT_TRUE(first.ok());
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(first.value(), second.value());
    const PaneNode& tree = *first->state.workspaces[0].layoutsByTopology.at("D1").at("D1").rootPane;
    // The first identifier drawn from a source started at 7 must be that of the split's new leaf.
    EXPECT_NE(tree.findLeaf(formatUUIDv4(0, 7)), nullptr);
}

}  // namespace
}  // namespace orvane
