/*
 * Checks the reducer steps that make an app floating, put the floating container away or bring it
 * back, and move it to another display. Each test builds an OrvaneState with StateBuilder, hands
 * it with a request to a static StateReducer function, and compares the returned state and
 * effects. The reducer leaves its input alone, so a test can start several steps from one state or
 * feed result->state into the next. Where describe is used, it renders the effects in order as one
 * string, so the order of frames, focus, bars and checkpoint is part of the expectation.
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
using testing::hsplit;
using testing::leaf;
using testing::StateBuilder;
using testing::tiledLayout;

// Picks one alternative out of the variant list and keeps the order of emission. get_if yields
// null for the other alternatives, so they are skipped, and an empty result means that no such
// effect was emitted.
template <class Effect>
std::vector<Effect> only(const std::vector<SideEffect>& effects) {
    std::vector<Effect> result;
    for (const SideEffect& effect : effects) {
        if (const auto* wanted = std::get_if<Effect>(&effect)) result.push_back(*wanted);
    }
    return result;
}

// The last effect must be a checkpoint and no earlier one may exist, hence the count as well. The
// empty check has to come first, because back() on an empty vector is undefined.
bool endsWithCheckpoint(const std::vector<SideEffect>& effects) {
    return !effects.empty() && std::holds_alternative<effects::PersistCheckpoint>(effects.back()) &&
           only<effects::PersistCheckpoint>(effects).size() == 1;
}

// The returned edit runs later, inside StateBuilder::window, so the id is captured by value and
// does not refer to the finished call's parameter.
std::function<void(WindowRecord&)> floatingApp(std::string bundleID) {
    return [bundleID](WindowRecord& w) { w.bundleID = bundleID; };
}

// W1 on D1: pane A {1, 2} and pane B {3}; windows 1 and 3 belong to "com.float".
StateBuilder floatingBase() {
    // Returned unbuilt, so a test can still replace W1's layout before calling build(). Window 2
    // gets no bundle id here and is the tab that must stay tiled when com.float floats.
    return StateBuilder()
        .display("D1")
        .workspace("W1", "One")
        .tree("W1", "D1", hsplit("S", 0.5, leaf("A", {1, 2}), leaf("B", {3})))
        .window(1, "W1", "D1", floatingApp("com.float"))
        .window(2, "W1", "D1")
        .window(3, "W1", "D1", floatingApp("com.float"));
}

TEST(FloatingApps, RegisteringAnAppWithoutWindows) {
    OrvaneState state = floatingBase().build();
    // No window in the sample belongs to com.none, so only the table changes and the checkpoint is
    // the single effect.
    auto result = StateReducer::reduceSetAppFloating(state, {"com.none", "None", true});
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result->state.floatingApps(),
              (std::vector<FloatingApp>{FloatingApp{"com.none", "None"}}));
    EXPECT_EQ(result->effects, std::vector<SideEffect>{effects::PersistCheckpoint{}});

    // The checkpoint was the only effect, so with checkpoints frozen the same request yields an
    // empty list.
    state.checkpointFrozen = true;
    EXPECT_TRUE(
        StateReducer::reduceSetAppFloating(state, {"com.none", "None", true})->effects.empty());

    // Again with another name: one entry, at the end, with the new name; removing the only
    // entry leaves the table absent.
    OrvaneState twice = result->state;
    // The table goes from [com.none] to [com.none, com.other] and then to [com.other, com.none].
    // Renaming the entry in place would keep com.none first and fail the comparison.
    twice = StateReducer::reduceSetAppFloating(twice, {"com.other", "Other", true})->state;
    twice = StateReducer::reduceSetAppFloating(twice, {"com.none", "Renamed", true})->state;
    EXPECT_EQ(twice.floatingApps(), (std::vector<FloatingApp>{FloatingApp{"com.other", "Other"},
                                                              FloatingApp{"com.none", "Renamed"}}));
    OrvaneState removed =
        StateReducer::reduceSetAppFloating(result->state, {"com.none", "None", false})->state;
    EXPECT_FALSE(removed.floaters);
}

TEST(FloatingApps, WindowsEnterAndLeaveWithTheirApp) {
    // Declared before the reducer runs, so that the container it creates gets the predictable id
    // uuid(1).
    DeterministicIDs ids;
    OrvaneState state = floatingBase().build();
    // Window 3 belongs to the same app as window 1. Minimising it separates the windows that enter
    // the container from those that keep their pane.
    state.windows.at(3).setMinimized(true);
    auto floated = StateReducer::reduceSetAppFloating(state, {"com.float", "Float", true});
    ASSERT_TRUE(floated.ok());
    const DisplayLayout& layout = layoutOf(floated->state, "W1", "D1");
    // The minimised window stays where it is.
    EXPECT_EQ(layout.floatingPane, leaf("floating-" + DeterministicIDs::uuid(1), {1}));
    EXPECT_EQ(layout.rootPane, hsplit("S", 0.5, leaf("A", {2}), leaf("B", {3})));
    // The split leaves two panes of 495 with a gap of 10, so pane B starts at 505; the container
    // has 204 on either side of its 592. A bar entry reads as shown index, from zero, over tab
    // count. The container has a bar even for one tab, while pane A, down to one, has none.
    EXPECT_EQ(describe(floated->effects),
              "frame1(204,214,592,427) frame2(0,25,495,775) frame3(505,25,495,775) focus1 "
              "bars[floating-00000000-0000-4000-8000-000000000001:0/1] checkpoint");
    EXPECT_TRUE(endsWithCheckpoint(floated->effects));

    // Taking the app off: the window goes home; a minimised window in the container stays.
    OrvaneState inside = floated->state;
    // Puts the minimised 3 into the container by hand, since the step above left it out. Pane B
    // still lists it too, which is why the expected tree below keeps it there.
    inside.workspaces[0].layoutsByTopology.at("D1").at("D1").floatingPane =
        leaf("floating-" + DeterministicIDs::uuid(1), {1, 3});
    auto back = StateReducer::reduceSetAppFloating(inside, {"com.float", "Float", false});
    ASSERT_TRUE(back.ok());
    // Window 1 recorded pane A as its home on entering, so it is appended there after 2 and
    // becomes the shown tab, index 1.
    EXPECT_EQ(layoutOf(back->state, "W1", "D1").rootPane,
              hsplit("S", 0.5, leaf("A", {2, 1}, 1), leaf("B", {3})));
    EXPECT_EQ(layoutOf(back->state, "W1", "D1").floatingPane,
              leaf("floating-" + DeterministicIDs::uuid(1), {3}));
    // com.float was the only entry, so the table goes away although one of its windows is still a
    // container tab.
    EXPECT_FALSE(back->state.floaters);
    // With two tabs pane A gets a bar and its window is inset: 4 + 487 + 4 makes the pane's 495.
    // Window 3 is now the container's shown tab and takes over the frame that 1 had.
    EXPECT_EQ(describe(back->effects),
              "frame1(4,59,487,737) frame3(204,214,592,427) focus1 "
              "bars[A:1/2,floating-00000000-0000-4000-8000-000000000001:0/1] checkpoint");
}

TEST(FloatingApps, AWindowFloatedOnItsOwnLeavesWhenItsAppIsTakenOff) {
    DisplayLayout layout = tiledLayout(hsplit("S", 0.5, leaf("A", {2}), leaf("B", {3})));
    layout.floatingPane = leaf("floating-F", {1});
    OrvaneState state = floatingBase().layout("W1", "D1", layout).build();
    // The base sample had window 1 in pane A. Naming B as its home shows that the recorded id
    // decides where it goes.
    state.windows.at(1).floatHomePaneID = "B";
    auto result = StateReducer::reduceSetAppFloating(state, {"com.float", "Float", false});
    ASSERT_TRUE(result.ok());
    // Window 1 was the only tab, so the container disappears with it.
    EXPECT_FALSE(layoutOf(result->state, "W1", "D1").floatingPane);
    EXPECT_EQ(layoutOf(result->state, "W1", "D1").rootPane,
              hsplit("S", 0.5, leaf("A", {2}), leaf("B", {3, 1}, 1)));
}

// W1 on D1 and D2 with its container {1, 5} on D1 (shown tab 5); W2 on both displays too.
StateBuilder containerBase() {
    // The third argument of leaf is the index of the shown tab, so 1 of {1, 5} selects window 5.
    // With two displays, layouts are stored under the key "D1+D2", which the tests use to edit
    // them.
    DisplayLayout d1 = tiledLayout(leaf("A", {2}));
    d1.floatingPane = leaf("floating-F", {1, 5}, 1);
    d1.floatingFits = std::map<uint32_t, FloatingFit>{{5, FloatingFit{300, 200}}};
    return StateBuilder()
        .display("D1")
        .display("D2")
        .workspace("W1", "One")
        .workspace("W2", "Two")
        .layout("W1", "D1", d1)
        .tree("W1", "D2", leaf("B", {3}))
        .tree("W2", "D2", leaf("C", {4}))
        .windows("W1", "D1", {1, 2, 5})
        .windows("W1", "D2", {3})
        .windows("W2", "D2", {4});
}

TEST(FloatingApps, PuttingTheContainerAwayAndBringingItBack) {
    const OrvaneState state = containerBase().build();
    // Already shown and nothing centred: nothing to do.
    auto unchanged = StateReducer::reduceSetFloatingPutAway(state, {false});
    ASSERT_TRUE(unchanged.ok());
    EXPECT_EQ(unchanged->state, state);
    EXPECT_TRUE(unchanged->effects.empty());

    auto away = StateReducer::reduceSetFloatingPutAway(state, {true});
    ASSERT_TRUE(away.ok());
    EXPECT_TRUE(layoutOf(away->state, "W1", "D1").isFloatingPutAway());
    // Both tabs are parked, the hidden one as well, and no focus effect follows. The bar list is
    // empty because the container's bar is gone and each tiled pane has one tab.
    EXPECT_EQ(describe(away->effects),
              "frame2(0,25,1000,775) frame3(1000,25,1000,775) park[1,5] bars[] checkpoint");

    // Bringing it back while a pane is centred ends the centring and focuses the shown tab.
    OrvaneState centred = away->state;
    DisplayLayout& layout = centred.workspaces[0].layoutsByTopology.at("D1+D2").at("D1");
    // Pane id and frame are set together, because ending the centring has to clear both.
    layout.centeredPaneID = "A";
    layout.centeredFrame = Rect{100, 100, 500, 400};
    auto back = StateReducer::reduceSetFloatingPutAway(centred, {false});
    ASSERT_TRUE(back.ok());
    const DisplayLayout& after = layoutOf(back->state, "W1", "D1");
    EXPECT_FALSE(after.floatingAway);
    EXPECT_FALSE(after.centeredPaneID);
    EXPECT_FALSE(after.centeredFrame);
    // Only the shown tab 5 is framed; the tiles get no new frames although the centring ended.
    EXPECT_EQ(describe(back->effects),
              "frame5(204,214,592,427) focus5 bars[floating-F:1/2] checkpoint");

    // centred still has its container put away, so this call has real work to do. Filtering by
    // type leaves the other effects free and rules out just the checkpoint.
    centred.checkpointFrozen = true;
    EXPECT_TRUE(only<effects::PersistCheckpoint>(
                    StateReducer::reduceSetFloatingPutAway(centred, {false})->effects)
                    .empty());

    // No container on the active workspace, or no active workspace: nothing.
    OrvaneState other = state;
    other.activeWorkspaceID = "W2";
    EXPECT_EQ(StateReducer::reduceSetFloatingPutAway(other, {true})->state, other);
    other.activeWorkspaceID = "W9";
    EXPECT_TRUE(StateReducer::reduceSetFloatingPutAway(other, {true})->effects.empty());
}

TEST(FloatingApps, MovingTheContainer) {
    OrvaneState state = containerBase().build();
    // Putting the container away first shows that a move does not bring it back: the flag reaches
    // D2 and the tabs are parked instead of framed.
    state.workspaces[0].layoutsByTopology.at("D1+D2").at("D1").setFloatingPutAway(true);
    auto moved = StateReducer::reduceMoveFloatingContainer(state, {"D2"});
    ASSERT_TRUE(moved.ok());
    const DisplayLayout& from = layoutOf(moved->state, "W1", "D1");
    const DisplayLayout& to = layoutOf(moved->state, "W1", "D2");
    EXPECT_FALSE(from.floatingPane);
    EXPECT_TRUE(from.isFloatingPutAway());  // left behind with the fits
    EXPECT_EQ(to.floatingPane, leaf("floating-F", {1, 5}, 1));
    EXPECT_TRUE(to.isFloatingPutAway());
    EXPECT_EQ(to.rootPane, leaf("B", {3}));
    // The records of both tabs must follow the container, or they would name a display whose
    // layout no longer holds them.
    EXPECT_EQ(moved->state.windows.at(1).displayUUID, "D2");
    EXPECT_EQ(moved->state.windows.at(5).displayUUID, "D2");
    EXPECT_EQ(describe(moved->effects),
              "frame2(0,25,1000,775) frame3(1000,25,1000,775) park[1,5] bars[] checkpoint");

    struct Case {
        const char* name;
        std::string target;
        std::function<void(OrvaneState&)> edit;
    } refused[] = {
        {"the display it is on", "D1", {}},
        {"a display that is not connected", "D9", {}},
        {"a display in floating mode", "D2",
         [](OrvaneState& s) {
             s.workspaces[0].layoutsByTopology.at("D1+D2").at("D2").mode = DisplayMode::floating;
         }},
        {"a display frozen on another workspace", "D2",
         [](OrvaneState& s) {
             s.pinnedDisplayUUIDs.insert("D2");
             s.setFrozenHomeWorkspaceIDs({{"D2", "W2"}});
         }},
        {"an active workspace without a container", "D2",
         [](OrvaneState& s) { s.activeWorkspaceID = "W2"; }},
    };
    // A refusal counts as success with nothing changed, not as an error. The result is compared
    // with the edited copy s, so the row's own edit is not mistaken for a change by the reducer.
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        OrvaneState s = state;
        // Calling an empty std::function throws, so the rows in which the target alone causes the
        // refusal skip this step.
        if (c.edit) c.edit(s);
        auto result = StateReducer::reduceMoveFloatingContainer(s, {c.target});
        ASSERT_TRUE(result.ok());
        EXPECT_EQ(result->state, s);
        EXPECT_TRUE(result->effects.empty());
    }
}

}  // namespace
}  // namespace orvane
