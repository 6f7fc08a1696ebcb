/*
 * Checks how a stacking verdict, together with what else is known at that moment, becomes one
 * repair action. The decision takes the time of the last raise by reference and updates it when it
 * raises, so successive calls affect one another. A raise that comes too soon is downgraded to a
 * plain restack.
 */
#include "Stage/StageRepair.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using Action = StageRepair::Action;
using Situation = StageRepair::Situation;

TEST(StageRepair, VerdictsToActions) {
    const StageOrder covered = StageOrder::coveredBy(50);
    struct Case {
        const char* why;
        Situation situation;
        Action expected;
    };
    // Pid 50 is the covering app, so a frontmost pid of 50 means the cover itself has focus, while
    // 60 is some third app. Rows differ from their neighbours in few fields, which shows what tips
    // each decision.
    const Case cases[] = {
        {"in order", {StageOrder::inOrder(), false, false, std::nullopt, true}, Action::nothing},
        {"out of order",
         {StageOrder::outOfOrder(), false, false, std::nullopt, true},
         Action::restack},
        {"arriving cover", {covered, true, false, 50, true}, Action::leaveAlone},
        {"user switched to the cover", {covered, false, false, 50, true}, Action::putBack},
        {"cover not frontmost", {covered, false, false, 60, true}, Action::raiseAndRestack},
        {"no frontmost app", {covered, false, false, std::nullopt, true}, Action::raiseAndRestack},
        {"our own focus move", {covered, false, true, 50, true}, Action::raiseAndRestack},
        {"display no longer staged", {covered, false, false, 60, false}, Action::restack},
    };
    for (const Case& c : cases) {
        // Fresh for each case, or an earlier raise at the same time 10 would turn later raises
        // into restacks.
        std::optional<double> lastRaise;
        EXPECT_EQ(StageRepair::decide(c.situation, lastRaise, 10), c.expected) << c.why;
    }
}

TEST(StageRepair, RaisesAtMostOncePerInterval) {
    const Situation covered{StageOrder::coveredBy(50), false, false, 60, true};
    std::optional<double> lastRaise;
    EXPECT_EQ(StageRepair::decide(covered, lastRaise, 10), Action::raiseAndRestack);
    EXPECT_EQ(StageRepair::decide(covered, lastRaise, 10.2), Action::restack);
    EXPECT_EQ(StageRepair::decide(covered, lastRaise, 10.29), Action::restack);
    // The restacks at 10.2 and 10.29 leave the stored time alone, so the wait runs from the last
    // real raise. The limit lies between 0.29 and 0.31 seconds.
    EXPECT_EQ(lastRaise, 10);
    EXPECT_EQ(StageRepair::decide(covered, lastRaise, 10.31), Action::raiseAndRestack);
    EXPECT_EQ(lastRaise, 10.31);
}

TEST(StageRepair, ArrivingCovers) {
    EXPECT_TRUE(StageRepair::arriving(true, true));
    EXPECT_TRUE(StageRepair::arriving(false, false));
    EXPECT_FALSE(StageRepair::arriving(false, true));
}

}  // namespace
}  // namespace orvane
