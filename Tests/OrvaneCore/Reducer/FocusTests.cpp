/*
 * Checks the two ways in which focus reaches the reducer: reduceFocusChanged handles a window that
 * already has focus, and reduceFocusWindow handles a request to give it. Both can switch the
 * workspace and select the window's tab, but only the request ends with a focus effect and fails
 * for an unknown window. Most tests start from focusSample and compare outline's short lines,
 * which leave out the rectangles but keep the order of the effects.
 */
#include <gtest/gtest.h>

#include "Geometry/ParkingGeometry.h"
#include "Reducer/StateReducer.h"
#include "TestSupport/EffectText.h"
#include "TestSupport/ReducerInvariants.h"
#include "TestSupport/ReducerSteps.h"
#include "TestSupport/StateBuilder.h"

namespace orvane {
namespace {

using testing::checkedReduce;

using testing::layoutOf;
using testing::settled;

using testing::hsplit;
using testing::leaf;
using testing::outline;
using testing::StateBuilder;
using Lines = std::vector<std::string>;

/// Main (active) on D1: pane A with 1, pane B with tabs 2 (shown) and 4. Dev: pane C with
/// tabs 3 (shown) and 5.
OrvaneState focusSample(const std::function<void(DisplayLayout&)>& editMain = {}) {
    DisplayLayout main = testing::tiledLayout(hsplit("S", 0.5, leaf("A", {1}), leaf("B", {2, 4})));
    // The edit is applied before the state is built and settled, so a zoom or a container set here
    // belongs to the starting point and is not a change under test.
    if (editMain) editMain(main);
    return settled(StateBuilder()
                       .display("D1")
                       .workspace("1", "Main")
                       .workspace("2", "Dev")
                       .layout("1", "D1", main)
                       .tree("2", "D1", leaf("C", {3, 5}))
                       .windows("1", "D1", {1, 2, 4})
                       .windows("2", "D1", {3, 5})
                       .build(),
                   // An edit may add tabs whose records the test adds later.
                   testing::InvariantChecks{.treeWindowsHaveRecords = !editMain});
}

TEST(FocusChanged, AnUnknownWindowChangesNothingAndFocusWindowFailsForIt) {
    OrvaneState state = focusSample();
    // Being told about a window that has no record is no error and leaves the state as it is,
    // whereas asking to focus the same window fails.
    auto changed = StateReducer::reduceFocusChanged(state, {9});
    ASSERT_TRUE(changed.ok());
    EXPECT_TRUE(changed->effects.empty());
    EXPECT_EQ(changed->state, state);
    EXPECT_EQ(errorDescription(StateReducer::reduceFocusWindow(state, {9}).error()),
              "Window not found: 9");
}

TEST(FocusChanged, AWindowOfAHiddenWorkspaceSwitchesThereThenSelectsItsTab) {
    OrvaneState state = focusSample();
    auto result = StateReducer::reduceFocusChanged(state, {5});
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result->state.activeWorkspaceID, "2");
    EXPECT_EQ(layoutOf(result->state, "2", "D1").rootPane, leaf("C", {3, 5}, 1));
    // The switch (park, reveal, full layout, checkpoint) comes first, then the tab selection;
    // no focus effect, the window has it already.
    EXPECT_EQ(outline(result->effects),
              (Lines{"park[1,2,4]", "unpark[3]", "unpark[3]", "frame3", "park[5]", "bars",
                     "checkpoint", "unpark[5]", "frame5", "bars", "park[3]", "checkpoint"}));
}

TEST(FocusChanged, PinnedWindowsAndWindowsOnTheirFrozenHomeCauseNoSwitch) {
    OrvaneState state = focusSample();
    // Window 3 belongs to the hidden Dev, so without the pin its focus would switch the workspace
    // as it did for 5 above.
    state.window(3)->pinnedAllWorkspaces = true;
    auto pinned = StateReducer::reduceFocusChanged(state, {3});
    ASSERT_TRUE(pinned.ok());
    EXPECT_EQ(pinned->state.activeWorkspaceID, "1");

    // D2 is frozen on Dev, so window 3 is already on screen while Main stays active on D1, and no
    // switch is needed to show it.
    OrvaneState frozen = settled(StateBuilder()
                                     .display("D1")
                                     .display("D2")
                                     .workspace("1", "Main")
                                     .workspace("2", "Dev")
                                     .tree("1", "D1", leaf("A", {1}))
                                     .tree("2", "D2", leaf("C", {3}))
                                     .window(1, "1", "D1")
                                     .window(3, "2", "D2")
                                     .frozen("D2", "2")
                                     .build());
    auto onHome = checkedReduce(frozen, commands::FocusChanged{3});
    ASSERT_TRUE(onHome.ok());
    EXPECT_EQ(onHome->state.activeWorkspaceID, "1");
    EXPECT_TRUE(onHome->effects.empty());
    // Dev's layout records the pane although Dev is not the active workspace.
    EXPECT_EQ(layoutOf(onHome->state, "2", "D2").activePaneID, "C");
}

TEST(FocusChanged, TheActiveTabOnlyRecordsItsPaneAnotherTabIsSelected) {
    OrvaneState state = focusSample();
    // Window 2 is already the shown tab of pane B, so nothing has to move and not even a
    // checkpoint is emitted.
    auto active = StateReducer::reduceFocusChanged(state, {2});
    ASSERT_TRUE(active.ok());
    EXPECT_TRUE(active->effects.empty());
    EXPECT_EQ(layoutOf(active->state, "1", "D1").activePaneID, "B");

    auto other = StateReducer::reduceFocusChanged(state, {4});
    ASSERT_TRUE(other.ok());
    // The new tab is unparked and framed before the old one is parked, so the pane is not left
    // empty in between.
    EXPECT_EQ(outline(other->effects),
              (Lines{"unpark[4]", "frame4", "bars", "park[2]", "checkpoint"}));
    EXPECT_EQ(layoutOf(other->state, "1", "D1").rootPane,
              hsplit("S", 0.5, leaf("A", {1}), leaf("B", {2, 4}, 1)));
}

TEST(FocusChanged, AWindowOutsideTheZoomedPaneEndsTheZoom) {
    // Pane A holds window 1 alone, so focusing 1 stays within the zoom and focusing 2 leaves it.
    OrvaneState state = focusSample([](DisplayLayout& layout) { layout.zoomedPaneID = "A"; });
    auto inside = StateReducer::reduceFocusChanged(state, {1});
    ASSERT_TRUE(inside.ok());
    EXPECT_EQ(layoutOf(inside->state, "1", "D1").zoomedPaneID, "A");
    EXPECT_TRUE(inside->effects.empty());

    // Window 2 lies in pane B, which the zoom on A keeps off the screen. The zoom has to end
    // before the focused window can be seen.
    auto outside = StateReducer::reduceFocusChanged(state, {2});
    ASSERT_TRUE(outside.ok());
    EXPECT_EQ(layoutOf(outside->state, "1", "D1").zoomedPaneID, std::nullopt);
    // A full pass: every shown window unparked and framed (B's tab bar first, then the lone
    // window 1, which has none), the hidden tab parked.
    EXPECT_EQ(outline(outside->effects),
              (Lines{"unpark[1,2]", "frame2", "frame1", "park[4]", "bars"}));
}

TEST(FocusChanged, TheFloatingContainerComesBackOrIsPutAway) {
    OrvaneState away = focusSample([](DisplayLayout& layout) {
        layout.floatingPane = leaf("floating-F", {6});
        layout.setFloatingPutAway(true);
    });
    // The edit added tab 6 without a record. One is copied from window 1, and its id is then
    // corrected so that it agrees with the map key.
    away.windows[6] = away.windows.at(1);
    away.window(6)->id = 6;
    auto toContainer = StateReducer::reduceFocusChanged(away, {6});
    ASSERT_TRUE(toContainer.ok());
    EXPECT_FALSE(layoutOf(toContainer->state, "1", "D1").isFloatingPutAway());
    // Window 6 is the container's only tab, so no tab changes: it is framed, the bars are redrawn
    // and no checkpoint follows.
    EXPECT_EQ(outline(toContainer->effects), (Lines{"frame6", "bars"}));

    // Continues from the state in which the container is shown again. Focusing a tile puts it
    // away, which parks its tab 6 after the tile has been framed.
    auto toTile = StateReducer::reduceFocusChanged(toContainer->state, {1});
    ASSERT_TRUE(toTile.ok());
    EXPECT_TRUE(layoutOf(toTile->state, "1", "D1").isFloatingPutAway());
    EXPECT_EQ(outline(toTile->effects), (Lines{"frame1", "park[6]", "bars"}));
}

TEST(FocusWindow, UnparksAWindowNoPaneHoldsAndEndsWithOneFocus) {
    DisplayLayout floating;
    floating.mode = DisplayMode::floating;
    // The display is in floating mode, so this leaf does not place window 7, and the expected
    // effects contain no frame from a layout.
    floating.rootPane = leaf("F", {7});
    OrvaneState state = StateBuilder()
                            .display("D1")
                            .workspace("1", "Main")
                            .layout("1", "D1", floating)
                            .window(7, "1", "D1",
                                    [](WindowRecord& w) {
                                        // On a display of 1000 by 800 this origin leaves just one
                                        // corner pixel inside, so the window counts as parked and
                                        // has to be brought back before it is focused.
                                        w.frame = Rect{999, 799, 400, 300};
                                    })
                            .build();
    auto result = StateReducer::reduceFocusWindow(state, {7});
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(outline(result->effects), (Lines{"unpark[7]", "focus7"}));
    // The expected value is computed from the resulting record itself: shownFrame must return that
    // frame unchanged, so the window already lies where it can be seen.
    EXPECT_EQ(result->state.windows.at(7).frame,
              ParkingGeometry::shownFrame(state.windows.at(7), state.displays));

    // A window of a hidden workspace: the switch's effects, then exactly one focus, last.
    auto hidden = StateReducer::reduceFocusWindow(focusSample(), {5});
    ASSERT_TRUE(hidden.ok());
    const Lines lines = outline(hidden->effects);
    // rfind at position 0 tests for a prefix. The count of one together with the check of the last
    // line rules out an extra focus from the workspace switch.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.rfind("focus", 0) == 0; }),
              1);
    EXPECT_EQ(lines.back(), "focus5");
}

}  // namespace
}  // namespace orvane
