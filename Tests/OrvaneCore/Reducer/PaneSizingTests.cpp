/*
 * Checks how sizes change in a tiled layout: by moving a divider, by resizing a window by hand, by
 * zooming a pane and by centring one on a stage. Nearly all tests use two panes side by side on
 * one wide display, pass the state to a reducer function and compare the stored layout and the
 * effects. A hand resize is read in the light of the layout: it may zoom, unzoom, move a divider
 * or be undone by sending the window its slot again. Lasting changes to the split ratio or zoom
 * end with a checkpoint, while changes to the centred stage do not.
 */
#include <gtest/gtest.h>

#include "Reducer/StateReducer.h"
#include "TestSupport/EffectText.h"
#include "TestSupport/ReducerSteps.h"
#include "TestSupport/StateBuilder.h"

namespace orvane {
namespace {

using testing::layoutOf;

using testing::hsplit;
using testing::leaf;
using testing::StateBuilder;
using testing::tiledLayout;
using testing::vsplit;
using Lines = std::vector<std::string>;
using testing::effectText;
using testing::frameText;

/// A display whose visible frame is 1440 x 900 at (0, 25).
const DisplayInfo wide{"D1", "Wide", Rect{0, 0, 1440, 925}, Rect{0, 25, 1440, 900}, true};

// Looks at the last effect only, so it also fails when something follows the checkpoint. The test
// for an empty list must come first, because back() needs an element.
bool persists(const std::vector<SideEffect>& effects) {
    return !effects.empty() && std::holds_alternative<effects::PersistCheckpoint>(effects.back());
}

// Windows 1 and 2 get records whatever the layout says. Their frames come from the builder and
// need not match the slots; tests that need matching frames run a layout pass first.
OrvaneState sideBySide(DisplayLayout layout) {
    return StateBuilder()
        .display(wide)
        .workspace("W1", "One")
        .layout("W1", "D1", std::move(layout))
        .windows("W1", "D1", {1, 2})
        .build();
}

// Shared by the tests below, both as the starting tree and as the expected one when a request must
// leave the tree alone.
const PaneNode halves = hsplit("S", 0.5, leaf("A", {1}), leaf("B", {2}));

// Resizing a split.

TEST(ResizePane, TheRatioIsClampedAndTheMaximumsAlongTheAxisAreForgotten) {
    // S divides the width and sits inside V, which divides the height. Windows 1 and 2 are under S
    // and window 3 is beside it, so the test can tell which windows a resize of S touches and
    // along which axis.
    OrvaneState state = StateBuilder()
                            .display(wide)
                            .workspace("W1", "One")
                            .tree("W1", "D1",
                                  vsplit("V", 0.5, hsplit("S", 0.5, leaf("A", {1}), leaf("B", {2})),
                                         leaf("C", {3})))
                            .windows("W1", "D1", {1, 2, 3})
                            .window(1, "W1", "D1",
                                    [](WindowRecord& w) {
                                        // The third value is the maximum width, the one a resize
                                        // of S must drop; the two minimums and the maximum height
                                        // have to stay.
                                        w.sizeConstraints = SizeConstraints{100, 50, 600, 400};
                                    })
                            .window(2, "W1", "D1",
                                    [](WindowRecord& w) {
                                        // With the maximum width as its only value, nothing is
                                        // left after the resize, and the constraints as a whole
                                        // become absent.
                                        w.sizeConstraints = SizeConstraints{{}, {}, 700, {}};
                                    })
                            .window(3, "W1", "D1",
                                    [](WindowRecord& w) {
                                        w.sizeConstraints = SizeConstraints{{}, {}, 700, {}};
                                    })
                            .build();
    // Ratios are kept within 0.15 to 0.85: 0.95 is stored as 0.85, 0.05 as 0.15, and 0.4 passes
    // unchanged. Each round starts from the same state, so the maximums are present again every
    // time.
    for (const auto& [asked, stored] : {std::pair{0.95, 0.85}, {0.05, 0.15}, {0.4, 0.4}}) {
        const ReduceResult result = StateReducer::reduceResizePane(state, {"S", asked});
        ASSERT_TRUE(result.ok());
        const PaneNode& root = *layoutOf(result->state, "W1", "D1").rootPane;
        EXPECT_EQ(StateReducer::findSplit("S", root)->asSplit().ratio, stored);
        EXPECT_EQ(result->state.window(1)->sizeConstraints,
                  (SizeConstraints{100, 50, std::nullopt, 400}));
        EXPECT_EQ(result->state.window(2)->sizeConstraints, std::nullopt);
        // Window 3 is not under the split.
        EXPECT_EQ(result->state.window(3)->sizeConstraints, (SizeConstraints{{}, {}, 700, {}}));
        EXPECT_TRUE(persists(result->effects));
    }
}

TEST(ResizePane, AnUnknownSplitStillRetilesAndPersists) {
    const OrvaneState state = sideBySide(tiledLayout(halves));
    const ReduceResult result = StateReducer::reduceResizePane(state, {"nowhere", 0.3});
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(layoutOf(result->state, "W1", "D1").rootPane, halves);
    // The builder's frames are not the slots, so both windows get their frames.
    const Lines effects = effectText(result->effects);
    // Two frames, the bars and the checkpoint. The size is asserted first because the lines below
    // index into the list.
    ASSERT_EQ(effects.size(), 4u);
    EXPECT_EQ(effects[2], "bars[]");
    EXPECT_EQ(effects[3], "checkpoint");
}

TEST(FindSplit, SearchesTheFirstChildBeforeTheSecond) {
    // Both children have the identifier X, and the ratio 0.3 or 0.7 tells which one was found.
    const PaneNode tree = hsplit("S", 0.5, vsplit("X", 0.3, leaf("A", {1}), leaf("B", {2})),
                                 vsplit("X", 0.7, leaf("C", {3}), leaf("D", {4})));
    EXPECT_EQ(StateReducer::findSplit("X", tree)->asSplit().ratio, 0.3);
    // The result points into the given tree and is not a copy, so it is valid only as long as that
    // tree.
    EXPECT_EQ(StateReducer::findSplit("S", tree), &tree);
    // A is a leaf, and leaves are not matched even when the identifier fits.
    EXPECT_EQ(StateReducer::findSplit("A", tree), nullptr);
}

// Hand resizes of tiled windows.

TEST(NativeResize, FillingTheDisplayZoomsThePane) {
    const OrvaneState state = sideBySide(tiledLayout(halves));
    // 1400 x 860 is about 97% of the visible width and 96% of its height. That is near enough to
    // count as filling the display.
    const ReduceResult result =
        StateReducer::reduceHandleNativeWindowResize(state, {1, Rect{0, 25, 1400, 860}});
    ASSERT_TRUE(result.ok());
    const OrvaneState& next = result->state;
    EXPECT_EQ(layoutOf(next, "W1", "D1").zoomedPaneID, "A");
    // The expected frame comes from the layout engine run on the new layout, since the window gets
    // the slot of the zoomed pane and not the size it was dragged to.
    const Rect filled =
        PaneLayoutEngine::computeLayout(layoutOf(next, "W1", "D1"), wide.visibleFrame)
            ->visibleWindowFrames.at(1);
    // Window 2 is parked because the zoomed pane takes the whole display, and only after window 1
    // has its frame and the focus.
    EXPECT_EQ(effectText(result->effects), (Lines{"unpark[1]", frameText(1, filled), "focus1",
                                                  "park[2]", "bars[]", "checkpoint"}));
}

TEST(NativeResize, AZoomedWindowShrunkFarUnzoomsElseSnapsBack) {
    DisplayLayout zoomed = tiledLayout(halves);
    zoomed.zoomedPaneID = "A";
    OrvaneState state = sideBySide(zoomed);
    {
        // 1152 of 1440 is 80% of the width. That is small enough to end the zoom even at full
        // height, and the pane is not centred instead.
        const ReduceResult result =
            StateReducer::reduceHandleNativeWindowResize(state, {1, Rect{0, 25, 1152, 900}});
        ASSERT_TRUE(result.ok());
        EXPECT_EQ(layoutOf(result->state, "W1", "D1").zoomedPaneID, std::nullopt);
        EXPECT_EQ(layoutOf(result->state, "W1", "D1").centeredPaneID, std::nullopt);
        EXPECT_TRUE(persists(result->effects));
    }
    {
        // Settle the frames first so that only the forced frame shows.
        std::vector<SideEffect> ignored;
        // The pass edits the state in place and appends its effects to a list that is thrown away.
        // Afterwards the records hold the frames of the layout.
        StateReducer::applyTiledLayoutEffects(state, ignored, LayoutPass().withRepositionAll());
        const Rect zoomedFrame = state.window(1)->frame;
        // 1296 x 810 is 90% in both directions, not small enough to unzoom.
        const ReduceResult result =
            StateReducer::reduceHandleNativeWindowResize(state, {1, Rect{0, 25, 1296, 810}});
        ASSERT_TRUE(result.ok());
        // The record already has the right frame, so an ordinary pass would have no frame to send.
        // The resized window gets it nevertheless, which is what puts it back on screen, and with
        // no change to keep there is no checkpoint.
        EXPECT_EQ(result->state, state);
        EXPECT_EQ(effectText(result->effects),
                  (Lines{frameText(1, zoomedFrame), "focus1", "bars[]"}));
    }
}

TEST(NativeResize, ACentredPaneIsLaidOutAgainWithoutAChange) {
    DisplayLayout centred = tiledLayout(halves);
    centred.centeredPaneID = "B";
    const OrvaneState state = sideBySide(centred);
    // This size would zoom a tiled pane, but the centred state is looked at first and the layout
    // stays as it is.
    const ReduceResult result =
        StateReducer::reduceHandleNativeWindowResize(state, {2, Rect{0, 25, 1400, 880}});
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(layoutOf(result->state, "W1", "D1"), centred);
    const Lines effects = effectText(result->effects);
    // Both windows are unparked: the stage shows pane B while pane A stays visible in the tiling.
    EXPECT_EQ(effects.front(), "unpark[1,2]");
    EXPECT_EQ(effects.back(), "bars[]");
}

TEST(NativeResize, ADividerMoveIsInferredAndAResizeNoSplitExplainsSnapsBack) {
    OrvaneState state = sideBySide(tiledLayout(halves));
    std::vector<SideEffect> ignored;
    // Makes the recorded frame equal to the slot, so that the 144 added below is the only
    // difference the inference sees.
    StateReducer::applyTiledLayoutEffects(state, ignored, LayoutPass().withRepositionAll());
    Rect wider = state.window(1)->frame;
    // A tenth of the display width, added on the side of the divider. Window 1 is in the first
    // child, so the ratio has to grow beyond 0.5.
    wider.width += 144;
    const ReduceResult moved = StateReducer::reduceHandleNativeWindowResize(state, {1, wider});
    ASSERT_TRUE(moved.ok());
    EXPECT_GT(layoutOf(moved->state, "W1", "D1").rootPane->asSplit().ratio, 0.5);
    EXPECT_TRUE(persists(moved->effects));

    // One pane without a split: there is no divider that could take up the new size, and 700 x 500
    // is far from filling the display.
    const OrvaneState single = StateBuilder()
                                   .display(wide)
                                   .workspace("W1", "One")
                                   .tree("W1", "D1", leaf("A", {1}))
                                   .windows("W1", "D1", {1})
                                   .build();
    const ReduceResult snapped =
        StateReducer::reduceHandleNativeWindowResize(single, {1, Rect{50, 80, 700, 500}});
    ASSERT_TRUE(snapped.ok());
    const auto slot =
        PaneLayoutEngine::computeLayout(layoutOf(single, "W1", "D1"), wide.visibleFrame)
            ->visibleWindowFrames.at(1);
    // Window 1 is sent back to its slot and focused; as the layout did not change, no checkpoint
    // follows.
    EXPECT_EQ(effectText(snapped->effects), (Lines{frameText(1, slot), "focus1", "bars[]"}));
}

TEST(NativeResize, WindowsOutsideShownTiledTreesAreLeftAlone) {
    DisplayLayout floating = tiledLayout(halves);
    floating.mode = DisplayMode::floating;
    const OrvaneState state = sideBySide(floating);
    // Window 1 is known but its display is in floating mode; window 9 is in no tree and has no
    // record. Both requests succeed and change nothing.
    for (uint32_t window : {1u, 9u}) {
        const ReduceResult result =
            StateReducer::reduceHandleNativeWindowResize(state, {window, Rect{0, 25, 1400, 880}});
        ASSERT_TRUE(result.ok());
        EXPECT_EQ(result->state, state);
        EXPECT_TRUE(result->effects.empty());
    }
}

// Zoom and the centred stage.

TEST(ToggleZoomPane, ZoomsUnzoomsAndLeavesFloatingDisplaysAlone) {
    DisplayLayout centred = tiledLayout(halves);
    centred.centeredPaneID = "B";
    const OrvaneState state = sideBySide(centred);
    // Zoom and stage exclude each other: zooming A takes B off the stage.
    ReduceResult result = StateReducer::reduceToggleZoomPane(state, {"D1", std::string("A")});
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(layoutOf(result->state, "W1", "D1").zoomedPaneID, "A");
    EXPECT_EQ(layoutOf(result->state, "W1", "D1").centeredPaneID, std::nullopt);
    // A pane of one tab has no tab bar to find its shown window by: nothing is focused.
    EXPECT_EQ(effectText(result->effects)[3], "bars[]");
    EXPECT_TRUE(persists(result->effects));

    // Toggling the same pane again, now on the zoomed state, ends the zoom.
    result = StateReducer::reduceToggleZoomPane(result->state, {"D1", std::string("A")});
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(layoutOf(result->state, "W1", "D1").zoomedPaneID, std::nullopt);

    // Starts from the centred state, not the zoomed one. Without a pane nothing gets zoomed, but
    // the stage is cleared all the same.
    result = StateReducer::reduceToggleZoomPane(state, {"D1", std::nullopt});
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(layoutOf(result->state, "W1", "D1").zoomedPaneID, std::nullopt);
    EXPECT_EQ(layoutOf(result->state, "W1", "D1").centeredPaneID, std::nullopt);

    DisplayLayout floating = tiledLayout(halves);
    floating.mode = DisplayMode::floating;
    const OrvaneState free = sideBySide(floating);
    result = StateReducer::reduceToggleZoomPane(free, {"D1", std::string("A")});
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result->state, free);
    EXPECT_TRUE(result->effects.empty());
}

TEST(ToggleCenterPane, TheSizeFractionIsBoundedAndCentred) {
    const OrvaneState state = sideBySide(tiledLayout(halves));
    struct Case {
        double size;
        Rect frame;
    };
    // The fraction is kept within 0.5 to 0.95 and applied to the visible 1440 x 900 at y = 25. For
    // 0.75 that is 1080 x 675, at x = (1440 - 1080) / 2 = 180 and y = 25 + 112.5, rounded to 138.
    // 0.3 becomes 0.5, so 720 x 450, and 1.2 becomes 0.95, so 1368 x 855 with y = 47.5 rounded to
    // 48.
    for (const Case& c :
         {Case{0.75, Rect{180, 138, 1080, 675}}, Case{0.3, Rect{360, 250, 720, 450}},
          Case{1.2, Rect{36, 48, 1368, 855}}}) {
        const ReduceResult result =
            StateReducer::reduceToggleCenterPane(state, {"D1", std::string("B"), c.size});
        ASSERT_TRUE(result.ok());
        const DisplayLayout& layout = layoutOf(result->state, "W1", "D1");
        EXPECT_EQ(layout.centeredPaneID, "B");
        EXPECT_EQ(layout.centeredFrame, c.frame) << c.size;
        EXPECT_EQ(layout.activePaneID, "B");
        EXPECT_FALSE(persists(result->effects));
    }
    // Without a size no frame is stored in the layout.
    const ReduceResult plain =
        StateReducer::reduceToggleCenterPane(state, {"D1", std::string("B"), std::nullopt});
    ASSERT_TRUE(plain.ok());
    EXPECT_EQ(layoutOf(plain->state, "W1", "D1").centeredFrame, std::nullopt);
}

TEST(ToggleCenterPane, TakingThePaneOffFocusesAShownContainer) {
    DisplayLayout centred = tiledLayout(halves);
    centred.centeredPaneID = "B";
    centred.centeredFrame = Rect{100, 100, 600, 400};
    centred.floatingPane = leaf("floating-F", {5});
    OrvaneState state = sideBySide(centred);
    // The record is a copy of window 1, so its identifier has to be set to match the key it is
    // stored under.
    state.windows[5] = *state.window(1);
    state.window(5)->id = 5;

    // Naming the centred pane and naming none both take it off the stage.
    for (const std::optional<std::string>& pane :
         {std::optional<std::string>("B"), std::optional<std::string>()}) {
        const ReduceResult result =
            StateReducer::reduceToggleCenterPane(state, {"D1", pane, std::nullopt});
        ASSERT_TRUE(result.ok());
        const DisplayLayout& layout = layoutOf(result->state, "W1", "D1");
        EXPECT_EQ(layout.centeredPaneID, std::nullopt);
        EXPECT_EQ(layout.centeredFrame, std::nullopt);
        // Pane B is the active pane of the tree even though the focus goes to window 5 in the
        // floating container.
        EXPECT_EQ(layout.activePaneID, "B");
        const Lines effects = effectText(result->effects);
        EXPECT_NE(std::find(effects.begin(), effects.end(), "focus5"), effects.end());
    }
}

TEST(ToggleCenterPane, RequestsThatDoNotApplyChangeNothing) {
    DisplayLayout zoomed = tiledLayout(halves);
    zoomed.zoomedPaneID = "A";
    const OrvaneState zoomedState = sideBySide(zoomed);
    const OrvaneState plain = sideBySide(tiledLayout(halves));
    // Three requests without a target: another pane is zoomed, the named pane does not exist, and
    // no pane is named while none is centred.
    for (const auto& [state, pane] : {std::pair{zoomedState, std::optional<std::string>("B")},
                                      {plain, std::optional<std::string>("nowhere")},
                                      {plain, std::optional<std::string>()}}) {
        const ReduceResult result = StateReducer::reduceToggleCenterPane(state, {"D1", pane, 0.8});
        ASSERT_TRUE(result.ok());
        EXPECT_EQ(result->state, state);
        EXPECT_TRUE(result->effects.empty());
    }
}

TEST(ResizeCenteredPane, TheStageKeepsItsMinimumAndOnlyACentredPaneResizes) {
    DisplayLayout centred = tiledLayout(halves);
    centred.centeredPaneID = "B";
    // 300 x 200 is below the minimum stage and is raised to 480 x 320. Centred in the visible
    // frame, this gives x = (1440 - 480) / 2 = 480 and y = 25 + (900 - 320) / 2 = 315.
    ReduceResult result =
        StateReducer::reduceResizeCenteredPane(sideBySide(centred), {"D1", 300, 200});
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(layoutOf(result->state, "W1", "D1").centeredFrame, (Rect{480, 315, 480, 320}));
    EXPECT_FALSE(persists(result->effects));

    // A floating container is present but no pane is centred, so there is no stage to resize, even
    // though the size asked for is above the minimum.
    DisplayLayout container = tiledLayout(halves);
    container.floatingPane = leaf("floating-F", {2});
    const OrvaneState staged = sideBySide(container);
    result = StateReducer::reduceResizeCenteredPane(staged, {"D1", 800, 600});
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result->state, staged);
    EXPECT_TRUE(result->effects.empty());
}

}  // namespace
}  // namespace orvane
