/*
 * Checks how arriving windows come to float: an announced opening centres the next document window
 * of its app, windows of registered floating apps are routed into their workspace's container, and
 * a separate pass adopts those that sit in no pane. The steps that announce or cancel an opening
 * return a new state. The arrival helpers instead edit the state they are given and report through
 * an effects vector, so the tests compare against a copy or a freshly built base to show that
 * nothing changed.
 */
#include <gtest/gtest.h>

#include "Reducer/StateReducer.h"
#include "TestSupport/DeterministicIDs.h"
#include "TestSupport/EffectText.h"
#include "TestSupport/ReducerSteps.h"
#include "TestSupport/StateBuilder.h"

namespace orvane {
namespace {

using testing::layoutOf;

using testing::describe;
using testing::DeterministicIDs;
using testing::leaf;
using testing::StateBuilder;
using testing::tiledLayout;

// The id is captured by value because the edit runs after this call has returned.
std::function<void(WindowRecord&)> arrivingApp(std::string bundleID) {
    return [bundleID](WindowRecord& w) { w.bundleID = bundleID; };
}

TEST(FloatingArrivals, ExpectingAndCancellingCentredOpenings) {
    OrvaneState state = StateBuilder().display("D1").workspace("W1", "One").build();
    state = StateReducer::reduceExpectCentring(state, {"a"})->state;
    state = StateReducer::reduceExpectCentring(state, {"b"})->state;
    // The repeated announcement moves the entry behind "b" and adds no duplicate: [a, b] becomes
    // [b, a].
    auto again = StateReducer::reduceExpectCentring(state, {"a"});
    ASSERT_TRUE(again.ok());
    EXPECT_TRUE(again->effects.empty());
    EXPECT_EQ(again->state.expectedCentrings(), (std::vector<FloatExpectation>{{"b"}, {"a"}}));

    // A state without displays or workspaces is enough, since announcing an opening needs neither.
    OrvaneState single = StateReducer::reduceExpectCentring(StateBuilder().build(), {"a"})->state;
    auto cancelled = StateReducer::reduceCancelExpectedCentring(single, {"a"});
    // Cancelling the only entry makes the table absent again instead of leaving it empty.
    EXPECT_FALSE(cancelled->state.floatOpens);
    EXPECT_TRUE(cancelled->effects.empty());
    // Cancelling what was never announced keeps an absent table absent.
    EXPECT_EQ(StateReducer::reduceCancelExpectedCentring(StateBuilder().build(), {"a"})->state,
              StateBuilder().build());
}

TEST(FloatingArrivals, OneExpectationCentresOneDocumentWindow) {
    OrvaneState state = StateBuilder()
                            .display("D1")
                            .workspace("W1", "One")
                            .window(3, "W1", "D1",
                                    [](WindowRecord& w) {
                                        w.bundleID = "a";
                                        w.kind = WindowKind::transient;
                                    })
                            .window(4, "W1", "D1",
                                    [](WindowRecord& w) {
                                        w.bundleID = "a";
                                        // A reset kind stands for a window that has not been
                                        // classified, which is a different case from the transient
                                        // window above.
                                        w.kind.reset();
                                    })
                            .window(7, "W1", "D1", arrivingApp("a"))
                            .window(9, "W1", "D1", arrivingApp("a"))
                            .window(8, "W1", "D1", arrivingApp("b"))
                            .build();
    // No window in the sample belongs to "c", so its entry has to survive both calls. That shows
    // that only the matched entry is used up.
    state.setExpectedCentrings({{"a"}, {"c"}});
    // Taken before the first call, whose arrivals all fail to match: 3 and 4 have the right app
    // but not the right kind, and 8 belongs to "b", for which nothing is expected.
    const OrvaneState before = state;
    std::vector<SideEffect> effects;
    // A transient or unclassified window leaves the expectation for the next document.
    StateReducer::centreExpectedArrivals({3, 4, 8}, state, effects);
    EXPECT_EQ(state, before);
    EXPECT_TRUE(effects.empty());

    // Window 3 is passed over, 7 uses up the entry for "a", and 9 finds none left. The result is
    // one centring, although 7 and 9 are of the same app.
    StateReducer::centreExpectedArrivals({3, 7, 9}, state, effects);
    EXPECT_EQ(effects, std::vector<SideEffect>{effects::CentreContainer{7}});
    EXPECT_EQ(state.expectedCentrings(), std::vector<FloatExpectation>{{"c"}});
}

// D1 shows W1 (active); W2 is not shown. Windows of "com.float" arrive.
StateBuilder arrivalsBase() {
    // Only window 1 sits in a tree. Windows 10 to 14 have records but no pane, and each stands for
    // another case: a hidden workspace, an unknown one, a minimised window, an owned transient and
    // a window without a floating app.
    return StateBuilder()
        .display("D1")
        .workspace("W1", "One")
        .workspace("W2", "Two")
        .tree("W1", "D1", leaf("A", {1}))
        .windows("W1", "D1", {1})
        .window(10, "W2", "D1", arrivingApp("com.float"))
        .window(11, "W9", "D1", arrivingApp("com.float"))
        .window(12, "W1", "D1",
                [](WindowRecord& w) {
                    w.bundleID = "com.float";
                    w.setMinimized(true);
                })
        .window(13, "W1", "D1",
                [](WindowRecord& w) {
                    w.bundleID = "com.float";
                    w.kind = WindowKind::transient;
                    w.ownerWindowID = 1;
                })
        .window(14, "W1", "D1");
}

TEST(FloatingArrivals, RoutingArrivals) {
    // The test creates two containers, and their ids show the order: uuid(1) goes to W2 for window
    // 10 and uuid(2) to W1 for window 12.
    DeterministicIDs ids;
    OrvaneState state = arrivalsBase().build();
    std::vector<SideEffect> effects;
    // Without floating apps nothing happens.
    EXPECT_EQ(StateReducer::routeFloatingArrivals({10, 11, 12}, {10, 11, 12}, state, effects),
              (std::set<uint32_t>{10, 11, 12}));
    // The helper edits its argument in place, so the comparison needs a base built anew.
    EXPECT_EQ(state, arrivalsBase().build());

    state.setFloatingApps({FloatingApp{"com.float", "Float"}});
    // The returned set holds the arrivals still to be handled by the caller: 10, 11 and 12 drop
    // out, which leaves 13 and 14. Window 12 is missing from the second set and is routed
    // nevertheless.
    const std::set<uint32_t> left =
        StateReducer::routeFloatingArrivals({10, 11, 12, 13, 14}, {10, 11, 13, 14}, state, effects);
    // 10 joins W2's container, off screen: no layout pass, no presentation. 11's workspace
    // resolves to nothing: it is changed nowhere but leaves the arrivals all the same. 12 is
    // minimised yet routed; 13 is not top-level and 14 belongs to no floating app.
    EXPECT_EQ(left, (std::set<uint32_t>{13, 14}));
    EXPECT_EQ(layoutOf(state, "W2", "D1").floatingPane,
              leaf("floating-" + DeterministicIDs::uuid(1), {10}));
    EXPECT_EQ(layoutOf(state, "W1", "D1").floatingPane,
              leaf("floating-" + DeterministicIDs::uuid(2), {12}));
    // The whole record is compared, so even the unresolvable workspace id W9 has to be left as it
    // was.
    EXPECT_EQ(state.windows.at(11), arrivalsBase().build().windows.at(11));
    // Window 12 takes the container's frame and the focus, and tile 1 is framed in the same pass.
    // No checkpoint is listed, so a caller that wants the state saved has to add one.
    EXPECT_EQ(describe(effects),
              "frame12(204,214,592,427) frame1(0,25,1000,775) focus12 "
              "bars[floating-00000000-0000-4000-8000-000000000002:0/1] present(D1)");
}

TEST(FloatingArrivals, AdoptingStrays) {
    DeterministicIDs ids;
    // Window 15 is put in pane A as well as in the container. That breaks the rule that a
    // container tab is not tiled, and the first call has to repair it.
    DisplayLayout loose = tiledLayout(leaf("A", {1, 15}));
    loose.floatingPane = leaf("floating-F", {15});
    OrvaneState state = arrivalsBase()
                            .layout("W1", "D1", loose)
                            .window(15, "W1", "D1", arrivingApp("com.float"))
                            .build();
    state.windows.erase(11);
    std::vector<SideEffect> effects;
    // No floating apps: only the container tabs leave the tiled trees.
    StateReducer::adoptStrayFloatingWindows(state, effects);
    EXPECT_EQ(layoutOf(state, "W1", "D1").rootPane, leaf("A", {1}));
    EXPECT_TRUE(effects.empty());
    // W2 still has no layout, so window 10 was not adopted; the second call has to create the
    // layout together with the container.
    EXPECT_TRUE(state.workspace("W2")->layoutsByTopology.empty());

    state.setFloatingApps({FloatingApp{"com.float", "Float"}});
    StateReducer::adoptStrayFloatingWindows(state, effects);
    // 10 sat in no pane and is adopted by W2's container; the minimised 12 and the owned
    // transient 13 are not; 15 is already a tab. A layout pass, no focus, no presentation.
    EXPECT_EQ(layoutOf(state, "W2", "D1").floatingPane,
              leaf("floating-" + DeterministicIDs::uuid(1), {10}));
    EXPECT_EQ(layoutOf(state, "W1", "D1").floatingPane, leaf("floating-F", {15}));
    // The adoption took place in W2, yet the effects concern W1 on D1, because only the shown
    // workspace is laid out.
    EXPECT_EQ(describe(effects),
              "frame15(204,214,592,427) frame1(0,25,1000,775) bars[floating-F:0/1]");
}

TEST(FloatingArrivals, ContainerTabsOnAFloatingModeDisplayAreNotStrays) {
    // The display has no tiled tree, so the container is the only place that holds 15 and 16. A
    // search through tiled panes alone would miss them.
    DisplayLayout floatingMode = tiledLayout(std::nullopt);
    floatingMode.mode = DisplayMode::floating;
    floatingMode.floatingPane = leaf("floating-F", {15, 16}, 0);
    OrvaneState state = StateBuilder()
                            .display("D1")
                            .workspace("W1", "One")
                            .layout("W1", "D1", floatingMode)
                            .window(15, "W1", "D1", arrivingApp("com.float"))
                            .window(16, "W1", "D1", arrivingApp("com.float"))
                            .build();
    state.setFloatingApps({FloatingApp{"com.float", "Float"}});
    // If 15 were taken for a stray and entered again, the tabs would become {16, 15} with index 1,
    // and the comparison with this copy would fail.
    const OrvaneState before = state;
    std::vector<SideEffect> effects;
    StateReducer::adoptStrayFloatingWindows(state, effects);
    EXPECT_EQ(state, before);
    EXPECT_TRUE(effects.empty());
}

}  // namespace
}  // namespace orvane
