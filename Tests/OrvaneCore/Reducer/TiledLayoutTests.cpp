/*
 * Checks the layout pass that turns the shown pane trees into window effects. The pass computes
 * frames from the trees, writes them into the window records and adds frame, focus, park and tab
 * bar effects to a list that may already hold others. Its options choose what is forced, which
 * pane limits it and what gets the focus. Since it changes the state it is given, a second pass on
 * that state sees the frames left by the first.
 */
#include <gtest/gtest.h>

#include "Reducer/StateReducer.h"
#include "TestSupport/EffectText.h"
#include "TestSupport/ReducerInvariants.h"
#include "TestSupport/StateBuilder.h"

namespace orvane {
namespace {

using testing::checkedReduce;

using testing::describe;
using testing::hsplit;
using testing::leaf;
using testing::StateBuilder;
using testing::tiledLayout;

// One display, visible frame (0, 25, 1000, 775). Pane A holds window 1 alone at
// (0, 25, 495, 775); pane B holds tabs 2 (shown, at (509, 59, 487, 737) below its bar) and 3.
constexpr Rect frameOf1{0, 25, 495, 775};
// The 10 points between the panes leave 990 to share, so B starts at 505 and is 495 wide. Its
// window sits 4 points in from the sides and the bottom and 34 below the top: 495 - 8 = 487 and
// 775 - 38 = 737.
constexpr Rect frameOf2{509, 59, 487, 737};

// The state is deliberately not settled: the records start with the builder's own frames, which
// differ from the computed ones, so a first pass has something to send.
OrvaneState twoPanes() {
    return StateBuilder()
        .display("D1")
        .workspace("W1", "One")
        .tree("W1", "D1", hsplit("S", 0.5, leaf("A", {1}), leaf("B", {2, 3})))
        .windows("W1", "D1", {1, 2, 3})
        .build();
}

// The state is changed in place, while the effects are taken by value, extended and returned.
// Passing a list in shows where the pass puts its own effects around existing ones.
StateReducer::Effects pass(OrvaneState& state, const LayoutPass& options,
                           StateReducer::Effects effects = {}) {
    StateReducer::applyTiledLayoutEffects(state, effects, options);
    return effects;
}

// The unpark goes in front even of the close that was already queued; the frames, the focus and
// the park of hidden tab 3 follow it. In the bar text, B:0/2 means pane B shows index 0 of 2 tabs;
// A, with a single tab, is not listed.
TEST(TiledLayout, RepositionAllUnparksFirstAndParksHiddenTabsAfterTheFocus) {
    OrvaneState state = twoPanes();
    StateReducer::Effects effects =
        pass(state, LayoutPass().withRepositionAll().withFocusWindow(1), {effects::CloseWindow{9}});
    EXPECT_EQ(describe(effects),
              "unpark[1,2] close9 frame2(509,59,487,737) frame1(0,25,495,775) focus1 park[3] "
              "bars[B:0/2]");
    EXPECT_EQ(state.windows.at(1).frame, frameOf1);
    EXPECT_EQ(state.windows.at(2).frame, frameOf2);
    EXPECT_EQ(state.windows.at(3).frame, (Rect{100, 100, 400, 300}));  // hidden: no frame, kept
}

// Frames are compared without tolerance: a height off by 0.0001 is enough to send window 2 again.
// That pass stores the exact frame, which is why the next one stays silent.
TEST(TiledLayout, TheFrameRuleIsExact) {
    OrvaneState state = twoPanes();
    state.windows.at(1).frame = frameOf1;
    state.windows.at(2).frame = Rect{509, 59, 487, 737.0001};
    EXPECT_EQ(describe(pass(state, LayoutPass())), "frame2(509,59,487,737) bars[B:0/2]");
    EXPECT_EQ(describe(pass(state, LayoutPass())), "bars[B:0/2]");  // now equal: nothing
    // Forcing sends an unchanged frame; a forced hidden tab has no frame to send.
    EXPECT_EQ(describe(pass(state, LayoutPass().withForcedFrame(1).withForcedFrames({3}))),
              "frame1(0,25,495,775) bars[B:0/2]");
}

// With the scope on B, the outdated frames of 1 and 4 are left alone, but the bars still cover
// both displays. Focus pane B resolves to its shown tab 3 and takes precedence over focus window
// 4.
TEST(TiledLayout, AScopeLimitsFramesButNotTabBars) {
    OrvaneState state =
        StateBuilder()
            .display("D1")
            .display("D2")
            .workspace("W1", "One")
            .tree("W1", "D1", hsplit("S", 0.5, leaf("A", {1}), leaf("B", {2, 3}, 1)))
            .tree("W1", "D2", leaf("C", {4, 5}))
            .windows("W1", "D1", {1, 2, 3})
            .windows("W1", "D2", {4, 5})
            .build();
    EXPECT_EQ(
        describe(pass(state, LayoutPass().withScope("B").withFocusPane("B").withFocusWindow(4))),
        "frame3(509,59,487,737) focus3 bars[B:1/2,C:0/2]");
    // The focus pane resolves only inside the scope; otherwise the focus window stays.
    EXPECT_EQ(
        describe(pass(state, LayoutPass().withScope("B").withFocusPane("C").withFocusWindow(4))),
        "focus4 bars[B:1/2,C:0/2]");
}

// A layout in floating mode adds no frames and no bar, even with two tabs. The put-away container
// has both its tabs parked, listed as 6,7 although it holds {7, 6}. Window 1 already has the full
// visible frame, so it needs no effect.
TEST(TiledLayout, FloatingModeAndPutAwayContainers) {
    DisplayLayout floatingMode = tiledLayout(leaf("C", {4, 5}));
    floatingMode.mode = DisplayMode::floating;
    DisplayLayout putAway = tiledLayout(leaf("A", {1}));
    putAway.floatingPane = leaf("floating-F", {7, 6});
    putAway.setFloatingPutAway(true);
    OrvaneState state = StateBuilder()
                            .display("D1")
                            .display("D2")
                            .workspace("W1", "One")
                            .layout("W1", "D1", putAway)
                            .layout("W1", "D2", floatingMode)
                            .window(1, "W1", "D1",
                                    [](WindowRecord& w) {
                                        w.frame = Rect{0, 25, 1000, 775};
                                    })
                            .build();
    EXPECT_EQ(describe(pass(state, LayoutPass())), "park[6,7] bars[]");
}

TEST(TiledLayout, MissingPiecesEndThePassEarly) {
    // No resolvable active workspace: nothing at all, not even tab bars.
    OrvaneState orphan = twoPanes();
    orphan.activeWorkspaceID = "W9";
    // The copy proves that the pass leaves the state untouched as well, not just the effect list.
    const OrvaneState before = orphan;
    EXPECT_EQ(describe(pass(orphan, LayoutPass().withFocusWindow(1), {effects::CloseWindow{9}})),
              "close9");
    EXPECT_EQ(orphan, before);

    // No shown layouts: no effect.
    OrvaneState bare = StateBuilder().display("D1").workspace("W1", "One").build();
    EXPECT_TRUE(pass(bare, LayoutPass().withFocusWindow(1)).empty());

    // No displays: the focus and an empty bar list.
    OrvaneState headless =
        StateBuilder().workspace("W1", "One").tree("W1", "D1", leaf("A", {1})).build();
    EXPECT_EQ(describe(pass(headless, LayoutPass().withFocusWindow(1))), "focus1 bars[]");
}

// The limit of 594 is written into the tree before frames are computed: 594 / 990 moves the ratio
// from 0.5 to 0.6, and window 1's frame follows from that. The ratio comes from a division, hence
// the small tolerance.
TEST(TiledLayout, SizeLimitsBendTheShownTreesFirst) {
    OrvaneState state = twoPanes();
    state.windows.at(1).sizeConstraints =
        SizeConstraints{594.0, {}, {}, {}};  // 0.6 of 990, under the cap of 600
    pass(state, LayoutPass());
    const auto shown = state.shownLayouts();
    EXPECT_NEAR(shown->at("D1").rootPane->asSplit().ratio, 0.6, 1e-9);
    EXPECT_EQ(state.windows.at(1).frame, (Rect{0, 25, 594, 775}));

    // A zoomed layout is not bent.
    OrvaneState zoomed = twoPanes();
    zoomed.windows.at(1).sizeConstraints = SizeConstraints{594.0, {}, {}, {}};
    StateReducer::setZoomedPane("B", "D1", zoomed);
    pass(zoomed, LayoutPass());
    EXPECT_EQ(zoomed.shownLayouts()->at("D1").rootPane->asSplit().ratio, 0.5);
}

// The command repositions all shown windows whether or not their frames changed and parks the
// hidden tab, but it moves no focus.
TEST(TiledLayout, RetileNamesEveryWindowAndAddsNoCheckpoint) {
    auto result = checkedReduce(twoPanes(), commands::RetileActiveDisplay{});
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(describe(result->effects),
              "unpark[1,2] frame2(509,59,487,737) frame1(0,25,495,775) park[3] bars[B:0/2]");
}

// A frame is first cut to the bounds' size and then shifted inside. For x = 900 and width 400 the
// right edge would be 1300, so x becomes 1000 - 400 = 600. A width of 2000 shrinks to 1000 and
// both origins of -20 rise to 0. A frame that fits is unchanged.
TEST(TiledLayout, ClampedFrame) {
    EXPECT_EQ(StateReducer::clampedFrame(Rect{900, 50, 400, 300}, Rect{0, 0, 1000, 800}),
              (Rect{600, 50, 400, 300}));
    EXPECT_EQ(StateReducer::clampedFrame(Rect{-20, -20, 2000, 100}, Rect{0, 0, 1000, 800}),
              (Rect{0, 0, 1000, 100}));
    EXPECT_EQ(StateReducer::clampedFrame(Rect{10, 10, 50, 50}, Rect{0, 0, 1000, 800}),
              (Rect{10, 10, 50, 50}));
}

}  // namespace
}  // namespace orvane
