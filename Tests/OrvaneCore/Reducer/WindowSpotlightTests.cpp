/*
 * Checks two queries on the state: which window should be landed on, and which rectangle a window
 * visibly takes up. Landing walks the displays, and within each one tries the centred pane before
 * the active pane, skipping windows that are not eligible, such as minimised ones. The rectangle
 * comes from the computed layout in tiled mode and from the window's record in floating mode.
 * Tests change the state between calls, so later expectations build on earlier edits.
 */
#include <gtest/gtest.h>

#include "Geometry/PaneLayoutEngine.h"
#include "Reducer/WindowSpotlight.h"
#include "TestSupport/StateBuilder.h"

namespace orvane {
namespace {

using namespace orvane::testing;

/// Displays A, B and C, each showing one pane of its own in workspace W.
OrvaneState threeDisplays() {
    return StateBuilder()
        .display("A")
        .display("B")
        .display("C")
        .workspace("W", "Main")
        .tree("W", "A", leaf("PA", {1}))
        .tree("W", "B", leaf("PB", {2}))
        .tree("W", "C", leaf("PC", {3}))
        .windows("W", "A", {1})
        .windows("W", "B", {2})
        .windows("W", "C", {3})
        .build();
}

// Returns a reference into the state, so assignments through it edit the layout itself. It takes
// the first workspace and its first topology, which is enough because the states here have one of
// each.
DisplayLayout& layoutOf(OrvaneState& state, const std::string& display) {
    auto& byTopology = state.workspaces[0].layoutsByTopology;
    return byTopology.begin()->second.at(display);
}

TEST(WindowSpotlightTest, LandingTriesThePreferredDisplayFirstThenTheOthersByUUID) {
    OrvaneState state = threeDisplays();
    EXPECT_EQ(WindowSpotlight::landingWindow(state, std::string("B")), 2u);
    EXPECT_EQ(WindowSpotlight::landingWindow(state, std::nullopt), 1u);
    // With 2 minimised, display B offers nothing. The search then restarts from the lowest UUID,
    // so it reaches A and not C, which would follow B.
    state.windows.at(2).setMinimized(true);
    EXPECT_EQ(WindowSpotlight::landingWindow(state, std::string("B")), 1u)
        << "B has nothing eligible: A next";
}

// Centred pane L wins although R is the active pane. With L's window minimised, the search stays
// on display A and takes 4 from R before it looks at window 2 on B.
TEST(WindowSpotlightTest, ContainerStageFallsThroughToTheTiledPaneOfTheSameDisplay) {
    OrvaneState state = StateBuilder()
                            .display("A")
                            .display("B")
                            .workspace("W", "Main")
                            .tree("W", "A", hsplit("S", 0.5, leaf("L", {1}), leaf("R", {4})), "R")
                            .tree("W", "B", leaf("PB", {2}))
                            .windows("W", "A", {1, 4})
                            .windows("W", "B", {2})
                            .build();
    layoutOf(state, "A").centeredPaneID = "L";
    EXPECT_EQ(WindowSpotlight::landingWindow(state, std::nullopt), 1u) << "the centred pane first";
    state.windows.at(1).setMinimized(true);
    EXPECT_EQ(WindowSpotlight::landingWindow(state, std::nullopt), 4u)
        << "then A's active pane, before B";
    // All three edits are needed to reach the last fallback: the active pane names no leaf, window
    // 1 is eligible again, and no centred pane can supply it earlier.
    layoutOf(state, "A").activePaneID = "gone";
    state.windows.at(1).setMinimized(false);
    layoutOf(state, "A").centeredPaneID.reset();
    EXPECT_EQ(WindowSpotlight::landingWindow(state, std::nullopt), 1u)
        << "a stale active pane means the first leaf";
}

// Index 5 in a pane of two tabs is neither clamped nor replaced by another tab, so the pane offers
// no window, and with no other display the result is empty.
TEST(WindowSpotlightTest, AnActiveIndexOutsideTheTabsYieldsNothingThere) {
    OrvaneState state = StateBuilder()
                            .display("A")
                            .workspace("W", "Main")
                            .tree("W", "A", leaf("P", {1, 2}, 5))
                            .windows("W", "A", {1, 2})
                            .build();
    EXPECT_EQ(WindowSpotlight::landingWindow(state, std::nullopt), std::nullopt);
}

TEST(WindowSpotlightTest, VisibleRectIsTheTabGroupOrTheWindowsOwnFrame) {
    OrvaneState state = StateBuilder()
                            .display("A")
                            .workspace("W", "Main")
                            .tree("W", "A", hsplit("S", 0.5, leaf("T", {1, 2}), leaf("O", {3})))
                            .windows("W", "A", {1, 2, 3})
                            .build();
    auto tabbed = WindowSpotlight::visibleRect(2, state);
    auto single = WindowSpotlight::visibleRect(3, state);
    ASSERT_TRUE(tabbed && single);
    // The layout engine is run directly on the same tree and visible frame, which gives an
    // expected value that does not pass through visibleRect.
    auto resolved =
        PaneLayoutEngine::computeLayout(layoutOf(state, "A"), state.displays[0].visibleFrame);
    ASSERT_TRUE(resolved);
    // A tab, shown or not, gets its group's rectangle, which takes in the tab bar above the
    // shown tab: it holds that window's frame and reaches above it.
    const Rect& shownTab = resolved->visibleWindowFrames.at(1);
    EXPECT_EQ(WindowSpotlight::visibleRect(1, state), tabbed);
    EXPECT_LE(tabbed->x, shownTab.x);
    EXPECT_GE(tabbed->x + tabbed->width, shownTab.x + shownTab.width);
    // This comparison is strict because the tab bar must add height above the window; the other
    // edges may coincide.
    EXPECT_LT(tabbed->y, shownTab.y);
    EXPECT_GE(tabbed->y + tabbed->height, shownTab.y + shownTab.height);
    EXPECT_EQ(*single, resolved->visibleWindowFrames.at(3));
    EXPECT_EQ(WindowSpotlight::visibleRect(99, state), std::nullopt);

    // The state was never laid out, so window 3's recorded frame differs from its computed one,
    // and the result shows which of the two is used.
    layoutOf(state, "A").mode = DisplayMode::floating;
    EXPECT_EQ(WindowSpotlight::visibleRect(3, state), state.windows.at(3).frame)
        << "floating: the record's frame";
}

}  // namespace
}  // namespace orvane
