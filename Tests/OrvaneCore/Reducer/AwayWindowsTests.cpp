/*
 * Checks how StateReducer reports windows that are away (minimized or in the user's full screen)
 * while their pane still keeps a slot for them, and how a minimized one is brought back. The tests
 * start from awaySample, flip flags on its window records, then compare the placeholders or the
 * ordered effect list. Expected frames come from slot, which runs the layout engine on the same
 * state, so no pixel values are written down here.
 */
#include <gtest/gtest.h>

#include "Reducer/StateReducer.h"
#include "TestSupport/EffectText.h"
#include "TestSupport/ReducerInvariants.h"
#include "TestSupport/ReducerSteps.h"
#include "TestSupport/StateBuilder.h"

namespace orvane {
namespace {

using testing::settled;

using Reason = AwayPlaceholder::Reason;
using testing::hsplit;
using testing::leaf;
using testing::outline;
using testing::StateBuilder;
using Lines = std::vector<std::string>;

/// D1: pane P with tabs 1 (shown) and 2, pane A with 3. D2: pane M with 4.
OrvaneState awaySample(const std::function<void(DisplayLayout&)>& editD1 = {}) {
    DisplayLayout d1 = testing::tiledLayout(hsplit("S", 0.5, leaf("P", {1, 2}), leaf("A", {3})));
    if (editD1) editD1(d1);
    return settled(StateBuilder()
                       .display("D1")
                       .display("D2")
                       .workspace("1", "Main")
                       .layout("1", "D1", d1)
                       .tree("1", "D2", leaf("M", {4}))
                       .windows("1", "D1", {1, 2, 3})
                       .window(4, "1", "D2")
                       .build(),
                   // An edit may add tabs whose records the test adds later.
                   testing::InvariantChecks{.treeWindowsHaveRecords = !editD1});
}

// Finds the layout under the current topology and returns the frame the engine gives the window.
// The window must be the shown tab of a visible pane, because a hidden tab has no entry in
// visibleWindowFrames and at() would throw. Any display name other than D1 is taken to mean the
// second display.
Rect slot(const OrvaneState& state, const std::string& display, uint32_t windowID) {
    const DisplayLayout& layout =
        state.workspace("1")->layoutsByTopology.at(state.currentTopology().rawValue).at(display);
    const DisplayInfo& info = display == "D1" ? state.displays[0] : state.displays[1];
    return PaneLayoutEngine::computeLayout(*layout.rootPane, info.visibleFrame, layout)
        .visibleWindowFrames.at(windowID);
}

TEST(AwayPlaceholders, OnlyTheShownTabOfAPaneGetsOne) {
    OrvaneState state = awaySample();
    // Window 2 sits behind window 1 in P, so minimizing it leaves no visible gap. Selecting tab
    // index 1 makes it the shown tab, and the same flag then yields a placeholder.
    state.window(2)->setMinimized(true);
    EXPECT_TRUE(StateReducer::awayPlaceholders(state).empty());

    auto selected = StateReducer::reduceSelectTab(state, {"P", 1});
    ASSERT_TRUE(selected.ok());
    EXPECT_EQ(StateReducer::awayPlaceholders(selected->state),
              (std::vector<AwayPlaceholder>{
                  {"P", 2, slot(selected->state, "D1", 2), Reason::minimized}}));
}

TEST(AwayPlaceholders, ReasonsAndOrderByPaneAcrossDisplays) {
    OrvaneState state = awaySample();
    // Minimized outranks full screen when both flags are set, as on windows 1 and 4. The result is
    // sorted by pane ID and not by display: M from D2 lands between A and P from D1.
    state.window(1)->setMinimized(true);
    state.window(1)->setInUserFullScreen(true);
    state.window(3)->setInUserFullScreen(true);
    state.window(4)->setMinimized(true);
    state.window(4)->setNativeFullScreen(true);
    EXPECT_EQ(StateReducer::awayPlaceholders(state),
              (std::vector<AwayPlaceholder>{
                  {"A", 3, slot(state, "D1", 3), Reason::fullScreen},
                  {"M", 4, slot(state, "D2", 4), Reason::minimized},
                  {"P", 1, slot(state, "D1", 1), Reason::minimized},
              }));
    // The system's own full screen alone is not away.
    state.window(4)->setMinimized(false);
    EXPECT_EQ(StateReducer::awayPlaceholders(state).size(), 2u);
}

TEST(AwayPlaceholders, NoneForFloatingContainersFloatingDisplaysOrPanesHiddenByAZoom) {
    // Both shown tabs are minimized, but zooming A hides P, so window 1 has no slot to mark.
    OrvaneState zoomed = awaySample([](DisplayLayout& layout) { layout.zoomedPaneID = "A"; });
    zoomed.window(1)->setMinimized(true);
    zoomed.window(3)->setMinimized(true);
    const std::vector<AwayPlaceholder> onlyZoomed = StateReducer::awayPlaceholders(zoomed);
    ASSERT_EQ(onlyZoomed.size(), 1u);
    EXPECT_EQ(onlyZoomed[0].windowID, 3u);

    OrvaneState container =
        awaySample([](DisplayLayout& layout) { layout.floatingPane = leaf("floating-F", {5}); });
    // The copied record still carries id 1, so the id is set to match its new key before the
    // window is used.
    container.windows[5] = container.windows.at(1);
    container.window(5)->id = 5;
    container.window(5)->setMinimized(true);
    EXPECT_TRUE(StateReducer::awayPlaceholders(container).empty());

    OrvaneState floating =
        awaySample([](DisplayLayout& layout) { layout.mode = DisplayMode::floating; });
    floating.window(1)->setMinimized(true);
    EXPECT_TRUE(StateReducer::awayPlaceholders(floating).empty());
}

TEST(RestoreMinimized, TheShownTabComesBackWithoutParkingItself) {
    OrvaneState state = awaySample();
    state.window(1)->setMinimized(true);
    auto result = StateReducer::reduceRestoreMinimized(state, {1});
    ASSERT_TRUE(result.ok());
    EXPECT_FALSE(result->state.windows.at(1).minimized.has_value());
    // Window 1 was already the shown tab, so there is no previous tab to park.
    EXPECT_EQ(outline(result->effects),
              (Lines{"unpark[1]", "frame1", "focus1", "bars", "checkpoint"}));
}

TEST(RestoreMinimized, AHiddenTabIsShownAndThePreviousTabParkedAfterTheTabBars) {
    OrvaneState state = awaySample();
    // Restoring clears the minimized flag alone; the full screen flag must survive. Window 2
    // replaces window 1 as the active tab of P, which is why window 1 is parked.
    state.window(2)->setMinimized(true);
    state.window(2)->setInUserFullScreen(true);
    auto result = StateReducer::reduceRestoreMinimized(state, {2});
    ASSERT_TRUE(result.ok());
    EXPECT_TRUE(result->state.windows.at(2).isInUserFullScreen());
    EXPECT_EQ(StateReducer::activeWindowID(result->state, "P"), 2u);
    EXPECT_EQ(outline(result->effects),
              (Lines{"unpark[2]", "frame2", "focus2", "bars", "park[1]", "checkpoint"}));
}

TEST(RestoreMinimized, OutsideAnyPaneOnlyClearsTheFlagAndFollowsTheCheckpointFlag) {
    OrvaneState state = awaySample();
    // Window 9 has a record but no tree holds it, so there is nothing to unpark, frame or focus.
    // With checkpointFrozen set even the checkpoint effect drops out.
    state.windows[9] = state.windows.at(1);
    state.window(9)->id = 9;
    state.window(9)->setMinimized(true);
    auto loose = StateReducer::reduceRestoreMinimized(state, {9});
    ASSERT_TRUE(loose.ok());
    EXPECT_EQ(outline(loose->effects), Lines{"checkpoint"});
    state.checkpointFrozen = true;
    EXPECT_TRUE(StateReducer::reduceRestoreMinimized(state, {9})->effects.empty());
    EXPECT_EQ(errorDescription(StateReducer::reduceRestoreMinimized(state, {12}).error()),
              "Window not found: 12");
}

}  // namespace
}  // namespace orvane
