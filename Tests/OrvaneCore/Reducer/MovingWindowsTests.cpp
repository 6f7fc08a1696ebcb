/*
 * Checks what moving, pinning and floating a window do to the state and which side effects come
 * back. Most tests take one settled sample, hand it to a StateReducer function and get a new state
 * beside the effects; the input stays as it was, so a test can reduce it again from the same
 * start. Effects are compared as short text lines in order, pane trees as whole values, so a
 * changed tab order, shown tab or effect order fails a test. Window records and trees are separate
 * parts of the state and have to agree after a move, which is why several tests look at both.
 */
#include <gtest/gtest.h>

#include "Reducer/StateReducer.h"
#include "TestSupport/DeterministicIDs.h"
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

/// Main (active) on D1: pane A with tabs 1 (shown) and 2, pane B with 4. Dev: pane C with 3.
/// Ops has no layout; window 6 of Ops is in no tree.
OrvaneState movingSample() {
    // The exact effect lists below rely on window frames that already match their slots. With
    // that, moving window 1 away yields frame2 alone; window 4, whose slot does not change, gets
    // no frame effect.
    return settled(StateBuilder()
                       .display("D1")
                       .workspace("1", "Main")
                       .workspace("2", "Dev")
                       .workspace("3", "Ops")
                       .tree("1", "D1", hsplit("S", 0.5, leaf("A", {1, 2}), leaf("B", {4})))
                       .tree("2", "D1", leaf("C", {3}))
                       .windows("1", "D1", {1, 2, 4})
                       .window(3, "2", "D1")
                       .window(6, "3", "D1")
                       .build());
}

// The name is matched ignoring case, so "main" finds Main, where window 1 already is. The request
// succeeds with no effects at all, not even a checkpoint.
TEST(MoveWindow, ToItsOwnWorkspaceByNameDoesNothing) {
    OrvaneState state = movingSample();
    auto result = StateReducer::reduceMoveWindow(state, {1, "main"});
    ASSERT_TRUE(result.ok());
    EXPECT_TRUE(result->effects.empty());
    EXPECT_EQ(result->state, state);
}

// Each call has one wrong part: window 9 is paired with an existing workspace, and the missing
// workspace with an existing window. The error text therefore shows which lookup failed.
TEST(MoveWindow, UnknownWindowOrWorkspaceFails) {
    EXPECT_EQ(errorDescription(StateReducer::reduceMoveWindow(movingSample(), {9, "Dev"}).error()),
              "Window not found: 9");
    EXPECT_EQ(errorDescription(StateReducer::reduceMoveWindow(movingSample(), {1, "Nope"}).error()),
              "Workspace not found: Nope");
}

// Window 1 is the shown tab of pane A = {1, 2}. Once it leaves for the hidden Dev, window 2
// becomes the shown tab and has to be unparked and given the pane's frame.
TEST(MoveWindow, OffTheActiveWorkspaceParksItAndRevealsTheNextTab) {
    OrvaneState state = movingSample();
    auto result = StateReducer::reduceMoveWindow(state, {1, "Dev"});
    ASSERT_TRUE(result.ok());
    // Here the leaving window is parked before its successor is unparked. Window 3 of Dev appears
    // nowhere, because that workspace is not on screen.
    EXPECT_EQ(outline(result->effects),
              (Lines{"park[1]", "unpark[2]", "frame2", "bars", "checkpoint"}));
    // Pane A still has a tab, so the split, its ratio and both pane identifiers survive.
    EXPECT_EQ(layoutOf(result->state, "1", "D1").rootPane,
              hsplit("S", 0.5, leaf("A", {2}), leaf("B", {4})));
    // Dev's active pane C takes it as its shown tab.
    EXPECT_EQ(layoutOf(result->state, "2", "D1").rootPane, leaf("C", {3, 1}, 1));
    // The record must name the new workspace as well, or it would contradict the tree that now
    // holds the window.
    EXPECT_EQ(result->state.windows.at(1).workspaceID, "2");
}

TEST(MoveWindow, OntoTheActiveWorkspaceShowsItAndParksTheOtherTabsOfItsPane) {
    OrvaneState state = movingSample();
    state.window(2)->setMinimized(true);  // an away tab is not parked
    // The target is given by identifier here: "1" is Main.
    auto result = StateReducer::reduceMoveWindow(state, {3, "1"});
    ASSERT_TRUE(result.ok());
    // The new window is unparked, framed and focused before the tab it covers is parked. Window 2
    // would be in the park list too if it were not minimized.
    EXPECT_EQ(outline(result->effects),
              (Lines{"unpark[3]", "frame3", "focus3", "bars", "park[1]", "checkpoint"}));
    // The last argument of leaf is the zero-based index of the shown tab, so 2 means window 3.
    EXPECT_EQ(layoutOf(result->state, "1", "D1").rootPane,
              hsplit("S", 0.5, leaf("A", {1, 2, 3}, 2), leaf("B", {4})));
    // Window 3 was the only tab of Dev's only pane, so the tree becomes absent instead of keeping
    // an empty pane.
    EXPECT_EQ(layoutOf(result->state, "2", "D1").rootPane, std::nullopt);
}

TEST(MoveWindow, BetweenHiddenWorkspacesOnlyChangesTheModel) {
    // Has to exist before the reducer runs, so that the pane made for Ops gets the first
    // predictable identifier, uuid(1).
    testing::DeterministicIDs ids;
    OrvaneState state = movingSample();
    auto result = StateReducer::reduceMoveWindow(state, {3, "Ops"});
    ASSERT_TRUE(result.ok());
    // Neither Dev nor Ops is on screen, so no window is parked, unparked or framed and no bars are
    // redrawn.
    EXPECT_EQ(outline(result->effects), Lines{"checkpoint"});
    // Ops had no layout on D1: one is made with a one-tab pane.
    EXPECT_EQ(layoutOf(result->state, "3", "D1").rootPane,
              leaf(testing::DeterministicIDs::uuid(1), {3}));
    // With checkpoints frozen the one remaining effect drops out, which leaves an empty list for
    // the same move.
    state.checkpointFrozen = true;
    EXPECT_TRUE(StateReducer::reduceMoveWindow(state, {3, "Ops"})->effects.empty());
}

// Window 1 leaves the active workspace as in the unpinned case and takes the same place in pane C,
// but a pinned window stays visible on other workspaces, so it is not parked.
TEST(MoveWindow, APinnedWindowMovesInTheModelOnly) {
    OrvaneState state = movingSample();
    state.window(1)->pinnedAllWorkspaces = true;
    auto result = StateReducer::reduceMoveWindow(state, {1, "Dev"});
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(outline(result->effects), Lines{"checkpoint"});
    EXPECT_EQ(layoutOf(result->state, "2", "D1").rootPane, leaf("C", {3, 1}, 1));
}

// The transient window is taken out of its old tree but not added to the new one; only its record
// says that it belongs to Dev.
TEST(MoveWindow, ATransientWindowJoinsNoTree) {
    OrvaneState state = movingSample();
    state.window(4)->kind = WindowKind::transient;
    auto result = StateReducer::reduceMoveWindow(state, {4, "Dev"});
    ASSERT_TRUE(result.ok());
    // Window 4 was the only tab of pane B. The pane goes, and split S, left with one child, is
    // replaced by pane A.
    EXPECT_EQ(layoutOf(result->state, "1", "D1").rootPane, leaf("A", {1, 2}));
    EXPECT_EQ(layoutOf(result->state, "2", "D1").rootPane, leaf("C", {3}));
    EXPECT_EQ(result->state.windows.at(4).workspaceID, "2");
}

// Main is the active workspace, while D2 is frozen on Dev. Window 6 starts in Ops, which is not
// shown on either display.
TEST(MoveWindow, ToAWorkspaceShownOnlyOnAFrozenDisplayIsNotUnparked) {
    OrvaneState state = settled(StateBuilder()
                                    .display("D1")
                                    .display("D2")
                                    .workspace("1", "Main")
                                    .workspace("2", "Dev")
                                    .workspace("3", "Ops")
                                    .tree("1", "D1", leaf("A", {1}))
                                    .tree("2", "D2", leaf("C", {3}))
                                    .window(1, "1", "D1")
                                    .window(3, "2", "D2")
                                    .window(6, "3", "D2")
                                    .frozen("D2", "2")
                                    .build());
    auto result = checkedReduce(state, commands::MoveWindow{6, "Dev"});
    ASSERT_TRUE(result.ok());
    // Window 6 becomes the shown tab of pane C, index 1 of {3, 6}, yet only a checkpoint follows:
    // a workspace shown through a freeze does not count as the active one for this move.
    EXPECT_EQ(outline(result->effects), Lines{"checkpoint"});
    EXPECT_EQ(layoutOf(result->state, "2", "D2").rootPane, leaf("C", {3, 6}, 1));
}

TEST(MoveWindow, AFloatingWindowStaysFloatingOnTheTargetWorkspace) {
    testing::DeterministicIDs ids;
    // The layout has both a tiled pane and a floating container, so the test can tell that window
    // 7 leaves the container and does not end up tiled.
    DisplayLayout withContainer = testing::tiledLayout(leaf("A", {1}));
    withContainer.floatingPane = leaf("floating-X", {7});
    OrvaneState state = settled(StateBuilder()
                                    .display("D1")
                                    .display("D2")
                                    .workspace("1", "Main")
                                    .workspace("2", "Dev")
                                    .layout("1", "D2", withContainer)
                                    .window(1, "1", "D2")
                                    .window(7, "1", "D2")
                                    .build());
    auto result = StateReducer::reduceMoveWindow(state, {7, "Dev"});
    ASSERT_TRUE(result.ok());
    // Window 7 was alone in the container, so the container is removed with it.
    EXPECT_EQ(layoutOf(result->state, "1", "D2").floatingPane, std::nullopt);
    EXPECT_TRUE(StateReducer::floatingContainerWindowIDs(result->state, false).count(7));
    // Dev had no layout on D2 before; the move makes one that has a floating container.
    EXPECT_TRUE(layoutOf(result->state, "2", "D2").floatingPane.has_value());
}

// Window 3 belongs to the hidden Dev and window 1 to the active Main. Pinning brings the first on
// screen and unpinning sends it back, while window 1 is visible either way and needs only the
// checkpoint.
TEST(PinWindow, PinningUnparksAndUnpinningParksOnlyAWindowOfAnotherWorkspace) {
    OrvaneState state = movingSample();
    auto pinned = StateReducer::reducePinWindow(state, {3, true});
    ASSERT_TRUE(pinned.ok());
    EXPECT_EQ(outline(pinned->effects), (Lines{"unpark[3]", "checkpoint"}));
    EXPECT_TRUE(pinned->state.windows.at(3).pinnedAllWorkspaces);
    // No check whether the flag changed.
    EXPECT_EQ(outline(StateReducer::reducePinWindow(pinned->state, {3, true})->effects),
              (Lines{"unpark[3]", "checkpoint"}));
    EXPECT_EQ(outline(StateReducer::reducePinWindow(pinned->state, {3, false})->effects),
              (Lines{"park[3]", "checkpoint"}));
    EXPECT_EQ(outline(StateReducer::reducePinWindow(state, {1, false})->effects),
              Lines{"checkpoint"});
    EXPECT_EQ(errorDescription(StateReducer::reducePinWindow(state, {9, true}).error()),
              "Window not found: 9");
}

TEST(SetWindowFloating, SkipsWhatCannotOrNeedNotChange) {
    OrvaneState state = movingSample();
    EXPECT_EQ(errorDescription(
                  StateReducer::reduceSetWindowFloating(state, {9, true, std::nullopt}).error()),
              "Window not found: 9");
    // A transient window with an owner cannot be floated by itself. The request counts as a
    // success without effects, unlike the unknown window above, which is an error.
    state.window(4)->kind = WindowKind::transient;
    state.window(4)->ownerWindowID = 1;
    auto owned = StateReducer::reduceSetWindowFloating(state, {4, true, std::nullopt});
    ASSERT_TRUE(owned.ok());
    EXPECT_TRUE(owned->effects.empty());
    // Window 1 is tiled already, so asking for not floating leaves the state equal.
    auto notFloating = StateReducer::reduceSetWindowFloating(state, {1, false, std::nullopt});
    ASSERT_TRUE(notFloating.ok());
    EXPECT_TRUE(notFloating->effects.empty());
    EXPECT_EQ(notFloating->state, state);
}

TEST(SetWindowFloating, FloatsATiledWindowAndBringsItForward) {
    testing::DeterministicIDs ids;
    OrvaneState state = movingSample();
    auto floated = StateReducer::reduceSetWindowFloating(state, {4, true, std::nullopt});
    ASSERT_TRUE(floated.ok());
    EXPECT_TRUE(StateReducer::floatingContainerWindowIDs(floated->state, false).count(4));
    const Lines lines = outline(floated->effects);
    // Must stop the test when the list is short, because the checks below step back three places
    // from its end.
    ASSERT_GE(lines.size(), 3u);
    // Only the presence of frame4 and the last three effects are fixed; what else the layout pass
    // emits, and where the frame stands, is left open.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "frame4"), lines.end());
    EXPECT_EQ(*(lines.end() - 3), "focus4");
    EXPECT_EQ(*(lines.end() - 2), "bars");
    EXPECT_EQ(lines.back(), "checkpoint");

    // A second request finds the window floating already and yields nothing.
    auto again = StateReducer::reduceSetWindowFloating(floated->state, {4, true, std::nullopt});
    ASSERT_TRUE(again.ok());
    EXPECT_TRUE(again->effects.empty());

    // Starts again from the floated state and returns window 4 to a tiled pane, so it must leave
    // the one set and enter the other.
    auto back = StateReducer::reduceSetWindowFloating(floated->state, {4, false, std::nullopt});
    ASSERT_TRUE(back.ok());
    EXPECT_FALSE(StateReducer::floatingContainerWindowIDs(back->state, false).count(4));
    EXPECT_TRUE(StateReducer::tiledTrackedWindowIDs(back->state, true).count(4));
}

}  // namespace
}  // namespace orvane
