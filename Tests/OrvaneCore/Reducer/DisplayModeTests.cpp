/*
 * Checks two reducer entry points: one sets the mode of a single display, the other tidies all
 * displays in one pass. Each test builds a state, runs the reducer on it and compares the state
 * and the effects that come back. Effects are mostly compared as ordered lines of text, so the
 * sequence of archive, unpark, frame, bars and checkpoint is part of the expected behaviour. The
 * input is const and the outcome is a separate state, which lets a test compare the two or use the
 * same input for a second call.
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

using testing::DeterministicIDs;
using testing::hsplit;
using testing::leaf;
using testing::StateBuilder;
using testing::tiledLayout;
using Lines = std::vector<std::string>;
using testing::effectText;
using testing::frameText;

// Sets the mode alone; tests put pane IDs on top of the defaults where they need them.
DisplayLayout floatingLayout() {
    DisplayLayout layout;
    layout.mode = DisplayMode::floating;
    return layout;
}

// Display mode.

TEST(SetDisplayMode, FloatingFreesEveryTabOfTheTree) {
    // The tabs are stored in the order 3, 1, 2, while the expected unpark line reads 1, 2, 3: it
    // follows the window IDs, not the tab order.
    const OrvaneState state = StateBuilder()
                                  .display("D1")
                                  .workspace("W1", "One")
                                  .tree("W1", "D1", leaf("A", {3, 1, 2}, 1))
                                  .windows("W1", "D1", {1, 2, 3})
                                  .build();
    ReduceResult result = StateReducer::reduceSetDisplayMode(state, {"D1", DisplayMode::floating});
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(layoutOf(result->state, "W1", "D1").mode, DisplayMode::floating);
    EXPECT_EQ(layoutOf(result->state, "W1", "D1").rootPane, std::nullopt);
    // The active pane ID outlives its tree: it still says A although rootPane is now empty.
    EXPECT_EQ(layoutOf(result->state, "W1", "D1").activePaneID, "A");
    EXPECT_EQ(effectText(result->effects), (Lines{"unpark[1,2,3]", "bars[]", "checkpoint"}));

    // Already floating: nothing changes, yet the pass and the checkpoint still come.
    const OrvaneState floating = result->state;
    // Starts from a copy of the earlier outcome, because result is overwritten by this very call.
    // No unpark line is expected this time, as no tree is left whose tabs need freeing.
    result = StateReducer::reduceSetDisplayMode(floating, {"D1", DisplayMode::floating});
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result->state, floating);
    EXPECT_EQ(effectText(result->effects), (Lines{"bars[]", "checkpoint"}));

    // An unknown display is an error that names the requested ID, unlike a missing active
    // workspace, which succeeds without changing the state.
    result = StateReducer::reduceSetDisplayMode(state, {"D9", DisplayMode::tiled});
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(errorDescription(result.error()), "Display not found: D9");
}

// Of seven windows only 1 and 2 are tiled. Window 3 has no kind, 4 sits in the floating pane, 5 is
// transient, 6 belongs to another workspace and 7 to another display.
TEST(SetDisplayMode, TiledBuildsAFreshTreeFromTheDisplaysDocumentsOnly) {
    // Makes the new pane IDs predictable. The expected tree gives uuid(1) to the split and uuid(2)
    // and uuid(3) to its leaves, so a change in the order of drawing IDs fails the test.
    DeterministicIDs ids;
    DisplayLayout layout = tiledLayout(leaf("A", {1, 2}));
    layout.floatingPane = leaf("floating-F", {4});
    const OrvaneState state =
        StateBuilder()
            .display("D1")
            .display("D2")
            .workspace("W1", "One")
            .workspace("W2", "Two")
            .layout("W1", "D1", layout)
            .windows("W1", "D1", {1, 2, 4})
            .window(2, "W1", "D1",
                    [](WindowRecord& w) {
                        // Being marked as floating does not keep window 2 out of the new tree; the
                        // reducer tiles it and clears the flag, as the last check shows.
                        w.isFloating = true;
                        w.frame.x = 700;
                    })
            .window(3, "W1", "D1", [](WindowRecord& w) { w.kind.reset(); })
            .window(5, "W1", "D1", [](WindowRecord& w) { w.kind = WindowKind::transient; })
            .windows("W2", "D1", {6})
            .windows("W1", "D2", {7})
            .build();
    const ReduceResult result =
        StateReducer::reduceSetDisplayMode(state, {"D1", DisplayMode::tiled});
    ASSERT_TRUE(result.ok());
    const DisplayLayout& tiled = layoutOf(result->state, "W1", "D1");
    // The tab grouping is gone; the container's window 4 stays in the container only.
    EXPECT_EQ(tiled.rootPane,
              hsplit(ids.uuid(1), 0.5, leaf(ids.uuid(2), {1}), leaf(ids.uuid(3), {2})));
    // The first new leaf, which holds window 1, becomes active; the old pane A no longer exists.
    EXPECT_EQ(tiled.activePaneID, ids.uuid(2));
    EXPECT_EQ(tiled.floatingPane, leaf("floating-F", {4}));
    EXPECT_FALSE(result->state.window(2)->isFloating);
}

// With nothing to tile no pane is created, so there is no new ID to make active and the recorded
// one stays. The mode still switches to tiled.
TEST(SetDisplayMode, TiledWithoutWindowsKeepsTheActivePane) {
    DisplayLayout layout = floatingLayout();
    layout.activePaneID = "old";
    const OrvaneState state =
        StateBuilder().display("D1").workspace("W1", "One").layout("W1", "D1", layout).build();
    const ReduceResult result =
        StateReducer::reduceSetDisplayMode(state, {"D1", DisplayMode::tiled});
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(layoutOf(result->state, "W1", "D1").mode, DisplayMode::tiled);
    EXPECT_EQ(layoutOf(result->state, "W1", "D1").rootPane, std::nullopt);
    EXPECT_EQ(layoutOf(result->state, "W1", "D1").activePaneID, "old");
}

// The active ID names no existing workspace, so there is no layout to switch. The call succeeds,
// the whole state stays equal, and not even the bars are drawn again.
TEST(SetDisplayMode, WithoutAnActiveWorkspaceOnlyPersists) {
    const OrvaneState state =
        StateBuilder().display("D1").workspace("W1", "One").active("gone").build();
    const ReduceResult result =
        StateReducer::reduceSetDisplayMode(state, {"D1", DisplayMode::tiled});
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result->state, state);
    EXPECT_EQ(effectText(result->effects), (Lines{"checkpoint"}));
}

// Tidying.

TEST(TidyAllDisplays, ArchivesFirstThenFramesFloatingWindowsInsideTheDisplay) {
    DisplayLayout zoomedFloating = floatingLayout();
    // Zoom and centering are set on a display without a tree, to show that tidying clears them in
    // floating mode too.
    zoomedFloating.zoomedPaneID = "Z";
    zoomedFloating.centeredPaneID = "Z";
    const OrvaneState state =
        StateBuilder()
            .display("D1")
            .display("D2")
            .workspace("W1", "One")
            .layout("W1", "D1", zoomedFloating)
            .tree("W1", "D2", leaf("A", {4}))
            .window(1, "W1", "D1",
                    [](WindowRecord& w) {
                        // The right edge is at 900 + 400 = 1300. Tidying moves the window left to
                        // x = 600, where it ends at 1000, and keeps its y and its size.
                        w.frame = Rect{900, 50, 400, 300};
                    })
            .window(2, "W1", "D1", [](WindowRecord& w) { w.kind.reset(); })
            .window(3, "W1", "D1", [](WindowRecord& w) { w.isFloating = true; })
            .windows("W1", "D2", {4})
            .build();
    const ReduceResult result = StateReducer::reduceTidyAllDisplays(state, {});
    ASSERT_TRUE(result.ok());
    const OrvaneState& next = result->state;
    // Stops the test here if the list is empty, since calling front() on an empty vector is
    // undefined.
    ASSERT_FALSE(result->effects.empty());
    // The archive must hold the state from before the tidy, so it is compared with the input and
    // not with the outcome.
    EXPECT_EQ(result->effects.front(), SideEffect(effects::ArchiveLayouts{state, "before tidy"}));
    // The expected slot is computed from the tidied layout of D2, the second display, so the test
    // does not depend on the engine's gaps or margins.
    const Rect slot =
        PaneLayoutEngine::computeLayout(layoutOf(next, "W1", "D2"), next.displays[1].visibleFrame)
            ->visibleWindowFrames.at(4);
    // Window 2 has no kind, yet a floating display takes it; window 3 floats on its own.
    EXPECT_EQ(effectText(result->effects),
              (Lines{"archive(before tidy)", "unpark[4]", "unpark[1,2]",
                     frameText(1, Rect{600, 50, 400, 300}), frameText(2, Rect{100, 100, 400, 300}),
                     frameText(4, slot), "bars[]", "checkpoint"}));
    // The new frame must be in the state as well as in the effect, or the two would disagree about
    // where window 1 is.
    EXPECT_EQ(next.window(1)->frame, (Rect{600, 50, 400, 300}));
    EXPECT_EQ(layoutOf(next, "W1", "D1").zoomedPaneID, std::nullopt);
    EXPECT_EQ(layoutOf(next, "W1", "D1").centeredPaneID, std::nullopt);
}

TEST(TidyAllDisplays, KeepsTheTreeShapeDropsLeaversAndAddsNewcomersToTheActivePane) {
    // Window 9 has no record and leaves pane A. Window 3 is in no pane and joins the active pane
    // B. Window 5 stays in the floating pane, and 4, having no kind, is not tiled.
    DisplayLayout layout = tiledLayout(hsplit("S", 0.3, leaf("A", {1, 9}), leaf("B", {2})), "B");
    layout.zoomedPaneID = "A";
    layout.floatingPane = leaf("floating-F", {5});
    const OrvaneState state = StateBuilder()
                                  .display("D1")
                                  .workspace("W1", "One")
                                  .layout("W1", "D1", layout)
                                  .windows("W1", "D1", {1, 2, 3, 5})
                                  .window(4, "W1", "D1", [](WindowRecord& w) { w.kind.reset(); })
                                  .build();
    ReduceResult result = StateReducer::reduceTidyAllDisplays(state, {});
    ASSERT_TRUE(result.ok());
    const DisplayLayout& tidied = layoutOf(result->state, "W1", "D1");
    // The split keeps its ID and its ratio of 0.3. The newcomer goes behind the existing tab, and
    // the selected index moves to 1, which is window 3.
    EXPECT_EQ(tidied.rootPane, hsplit("S", 0.3, leaf("A", {1}), leaf("B", {2, 3}, 1)));
    EXPECT_EQ(tidied.activePaneID, "B");
    EXPECT_EQ(tidied.zoomedPaneID, std::nullopt);

    // The recorded active pane is gone: the first leaf becomes active.
    OrvaneState gone = state;
    // Only the active pane ID differs from the first run, so the move of window 3 from pane B to
    // pane A comes from this alone.
    gone.workspaces[0].layoutsByTopology.begin()->second.at("D1").activePaneID = "nowhere";
    result = StateReducer::reduceTidyAllDisplays(gone, {});
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(layoutOf(result->state, "W1", "D1").rootPane,
              hsplit("S", 0.3, leaf("A", {1, 3}, 1), leaf("B", {2})));
    EXPECT_EQ(layoutOf(result->state, "W1", "D1").activePaneID, "A");
}

TEST(TidyAllDisplays, WindowsOfAnUnpluggedDisplayComeToTheMainDisplay) {
    DisplayInfo first = testing::builderDisplay("D1", 0);
    DisplayInfo second = testing::builderDisplay("D2", 1);
    first.isMain = false;
    // The second display is main in the first round; in the second round neither is, and the first
    // display in the list stands in for it.
    for (bool anyMain : {true, false}) {
        second.isMain = anyMain;
        const OrvaneState state =
            StateBuilder()
                .display(first)
                .display(second)
                .workspace("W1", "One")
                .workspace("W2", "Two")
                .windows("W1", "GONE", {1})
                .window(2, "W1", "GONE", [](WindowRecord& w) { w.pinnedAllWorkspaces = true; })
                .windows("W2", "GONE", {3})
                .build();
        const ReduceResult result = StateReducer::reduceTidyAllDisplays(state, {});
        ASSERT_TRUE(result.ok());
        const std::string main = anyMain ? "D2" : "D1";
        EXPECT_EQ(result->state.window(1)->displayUUID, main);
        // Pinned window 2 and window 3 of the inactive workspace W2 keep the absent display's ID;
        // only the unpinned window of the active workspace moves.
        EXPECT_EQ(result->state.window(2)->displayUUID, "GONE");
        EXPECT_EQ(result->state.window(3)->displayUUID, "GONE");
        // No layout yet on either display: both become floating and window 1 is framed.
        EXPECT_EQ(layoutOf(result->state, "W1", main).mode, DisplayMode::floating);
        const Lines effects = effectText(result->effects);
        // The whole line has to match, so an unpark that also listed window 2 or 3 would fail.
        EXPECT_NE(std::find(effects.begin(), effects.end(), "unpark[1]"), effects.end());
    }
}

TEST(TidyAllDisplays, AFrozenDisplayIsTidiedOnItsHomeWorkspace) {
    // D2 is frozen on W2 while W1 is the workspace tidied on D1. Window 3 therefore joins pane B
    // of W2, and window 4, on W1, is left alone.
    const OrvaneState state = StateBuilder()
                                  .display("D1")
                                  .display("D2")
                                  .workspace("W1", "One")
                                  .workspace("W2", "Two")
                                  .tree("W1", "D1", leaf("A", {1}))
                                  .tree("W2", "D2", leaf("B", {2}))
                                  .windows("W1", "D1", {1})
                                  .windows("W2", "D2", {2, 3})
                                  .windows("W1", "D2", {4})
                                  .frozen("D2", "W2")
                                  .build();
    const ReduceResult result = StateReducer::reduceTidyAllDisplays(state, {});
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(layoutOf(result->state, "W2", "D2").rootPane, leaf("B", {2, 3}, 1));
    // Tidying must not create a W1 layout for D2. Reading begin() relies on W1 having a topology
    // entry, which its tree on D1 provides.
    EXPECT_FALSE(result->state.workspace("W1")->layoutsByTopology.begin()->second.count("D2"));
}

TEST(TidyAllDisplays, WithoutAnActiveWorkspaceOnlyArchivesAndPersists) {
    const OrvaneState state = StateBuilder()
                                  .display("D1")
                                  .workspace("W1", "One")
                                  .active("gone")
                                  .checkpointFrozen()
                                  .build();
    const ReduceResult result = StateReducer::reduceTidyAllDisplays(state, {});
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result->state, state);
    // The archive is still made without an active workspace. No checkpoint line follows, as the
    // state was built with its checkpoint frozen.
    EXPECT_EQ(effectText(result->effects), (Lines{"archive(before tidy)"}));
}

}  // namespace
}  // namespace orvane
