/*
 * Checks how the wanted layout is compared with what is on screen. desiredLayout turns the state
 * into wanted frames and a hidden set, accepts judges one actual frame against its slot, and plan
 * combines the state, the on-screen frames and the listed windows into placements, windows to park
 * and violations. loose finds documents that no pane holds. Several tests start from one sample
 * state and take expected frames from the layout engine itself, so they don't depend on its exact
 * spacing.
 */
#include <gtest/gtest.h>

#include "Codec/JSONCodec.h"
#include "Geometry/PaneLayoutEngine.h"
#include "Reconcile/LayoutReconciler.h"
#include "TestSupport/StateBuilder.h"

namespace orvane {
namespace {

using Kind = ReconcileViolation::Kind;
using testing::hsplit;
using testing::leaf;
using testing::StateBuilder;

/// D1 (tiled, workspace W1): pane A with tabs 1 (shown) and 2, pane B with 4 (minimised).
/// Window 3 belongs to W2, window 5 to W2 but pinned to all workspaces.
OrvaneState reconcilerSample() {
    return StateBuilder()
        .display("D1")
        .workspace("W1", "One")
        .workspace("W2", "Two")
        .tree("W1", "D1", hsplit("S", 0.5, leaf("A", {1, 2}), leaf("B", {4})))
        .windows("W1", "D1", {1, 2})
        .window(4, "W1", "D1", [](WindowRecord& w) { w.setMinimized(true); })
        .window(3, "W2", "D1")
        .window(5, "W2", "D1", [](WindowRecord& w) { w.pinnedAllWorkspaces = true; })
        .build();
}

// Gives the frame the engine computes for a window of W1 on D1. The window must be a shown one,
// such as 1: a tab behind another, such as 2, has no entry in the engine's visible frames for the
// lookup to find.
Rect engineFrame(const OrvaneState& state, uint32_t windowID) {
    const DisplayLayout& layout = state.workspace("W1")->layoutsByTopology.at("D1").at("D1");
    return PaneLayoutEngine::computeLayout(layout, state.displays[0].visibleFrame)
        ->visibleWindowFrames.at(windowID);
}

Rect shifted(Rect r, double dx, double dy = 0, double dw = 0, double dh = 0) {
    return Rect{r.x + dx, r.y + dy, r.width + dw, r.height + dh};
}

TEST(DesiredLayout, TakesTheEnginesFramesAndHidesWhatIsNotShown) {
    OrvaneState state = reconcilerSample();
    const LayoutReconciler::DesiredLayout desired = LayoutReconciler::desiredLayout(state);
    // The minimised window 4 is in neither collection; the pinned window 5 is never hidden.
    EXPECT_EQ(desired.visible, (std::map<uint32_t, Rect>{{1, engineFrame(state, 1)}}));
    // Window 2 is the tab behind 1, and window 3 lives on W2 while W1 is active. Two different
    // reasons lead to the same set.
    EXPECT_EQ(desired.hidden, (std::set<uint32_t>{2, 3}));
}

TEST(DesiredLayout, AFloatingDisplayWantsNoFramesButStillHidesOtherWorkspaces) {
    DisplayLayout floating;
    floating.mode = DisplayMode::floating;
    // The tree has no say in floating mode: 7 would be the tab behind 6 and hidden if the display
    // were tiled, yet it must not appear in the hidden set below.
    floating.rootPane = leaf("F", {6, 7});
    OrvaneState state = StateBuilder()
                            .display("D1")
                            .workspace("W1", "One")
                            .workspace("W2", "Two")
                            .layout("W1", "D1", floating)
                            .windows("W1", "D1", {6, 7})
                            .window(8, "W2", "D1")
                            .build();
    const LayoutReconciler::DesiredLayout desired = LayoutReconciler::desiredLayout(state);
    EXPECT_TRUE(desired.visible.empty());
    EXPECT_EQ(desired.hidden, (std::set<uint32_t>{8}));
}

TEST(DesiredLayout, AHiddenTabOfAPinnedWindowIsStillHidden) {
    OrvaneState state = reconcilerSample();
    // A pin to all workspaces only lifts the hiding that comes from being on another workspace, as
    // for window 5. Window 2 sits behind tab 1 of its own pane, and that reason still holds.
    state.window(2)->pinnedAllWorkspaces = true;
    EXPECT_EQ(LayoutReconciler::desiredLayout(state).hidden, (std::set<uint32_t>{2, 3}));
}

// One call of accepts. An empty limits means nothing has been learned about the window's size; a
// limit that is set excuses a deviation only if the actual size lies close enough to it.
struct ToleranceCase {
    const char* name;
    Rect actual;
    Rect expected;
    std::optional<SizeConstraints> limits;
    bool accepted;
};

TEST(ReconcileTolerance, AcceptsOnlyFramesWithinToleranceOrHeldByALearnedLimit) {
    // The slot spans x 100 to 700 and y 100 to 500; the side gaps in the cases are measured from
    // these edges.
    const Rect slot{100, 100, 600, 400};
    // The order is minimum width, minimum height, maximum width, maximum height, and {} leaves one
    // unknown. Swapping two arguments would still compile.
    auto limits = [](std::optional<double> minW, std::optional<double> minH,
                     std::optional<double> maxW, std::optional<double> maxH) {
        return SizeConstraints{minW, minH, maxW, maxH};
    };
    // The tolerance of 3 is inclusive and applies to each side by itself. Beyond it, a larger size
    // needs a known minimum within 3 points of the actual size, for both dimensions if both are
    // larger, and the origin must still match. A smaller width needs a known maximum and a nearly
    // centred window: at x 146.5 the gaps are 46.5 and 700 - 646.5 = 53.5, which passes, while x
    // 146 gives 46 and 54, which doesn't. A smaller height is refused even at a known maximum.
    const ToleranceCase cases[] = {
        {"x off by exactly 3", shifted(slot, 3), slot, std::nullopt, true},
        {"x off by 3.01", shifted(slot, 3.01), slot, std::nullopt, false},
        {"height off by 3 and width by -3", shifted(slot, 0, 0, -3, 3), slot, std::nullopt, true},
        // 100 narrower, side gaps 46.5 and 53.5 differ by 7: held at its maximum width.
        {"maximum width, gaps differ by 7", Rect{146.5, 100, 500, 400}, slot,
         limits({}, {}, 502, {}), true},
        {"maximum width, gaps differ by 8", Rect{146, 100, 500, 400}, slot, limits({}, {}, 502, {}),
         false},
        {"narrower without a learned maximum", Rect{150, 100, 500, 400}, slot, std::nullopt, false},
        {"maximum width too far from the width", Rect{150, 100, 500, 400}, slot,
         limits({}, {}, 504, {}), false},
        {"taller, held at its minimum height", Rect{100, 100, 600, 450}, slot,
         limits({}, 448, {}, {}), true},
        {"taller without a learned minimum", Rect{100, 100, 600, 450}, slot, std::nullopt, false},
        {"shorter even at its maximum height", Rect{100, 100, 600, 350}, slot,
         limits({}, {}, {}, 350), false},
        {"wider, held at its minimum width", Rect{100, 100, 700, 400}, slot,
         limits(699, {}, {}, {}), true},
        {"wider and taller, both minimums known", Rect{100, 100, 700, 450}, slot,
         limits(699, 451, {}, {}), true},
        {"wider and taller, no minimum height", Rect{100, 100, 700, 450}, slot,
         limits(699, {}, {}, {}), false},
        {"wider at its minimum width but moved", Rect{110, 100, 700, 400}, slot,
         limits(700, {}, {}, {}), false},
    };
    for (const ToleranceCase& c : cases) {
        EXPECT_EQ(LayoutReconciler::accepts(c.actual, c.expected, c.limits, 3.0), c.accepted)
            << c.name;
    }
}

TEST(ReconcilePlan, PlacesAWindowOffByMoreThanTheTolerance) {
    OrvaneState state = reconcilerSample();
    const Rect expected = engineFrame(state, 1);
    // Windows the window system still lists, on screen or not. Listing 2 and 3 here without giving
    // them a frame means they exist but don't show, which is what the state wants of them.
    const std::set<uint32_t> existing{1, 2, 3, 4, 5};

    EXPECT_TRUE(
        LayoutReconciler::plan(state, {{1, shifted(expected, 3.0)}}, existing, 3.0).isClean());

    // A hundredth of a point past the tolerance is enough. The placement carries the exact engine
    // frame, not a correction relative to where the window is, and the violation keeps both
    // frames.
    const ReconcilePlan plan =
        LayoutReconciler::plan(state, {{1, shifted(expected, 3.01)}}, existing, 3.0);
    EXPECT_EQ(plan.place, (std::vector<ReconcilePlan::Placement>{{1, expected}}));
    EXPECT_TRUE(plan.park.empty());
    EXPECT_EQ(plan.violations,
              (std::vector<ReconcileViolation>{
                  {1, Kind::activeTabMisplaced, expected, shifted(expected, 3.01)}}));
    EXPECT_FALSE(plan.isClean());
}

TEST(ReconcilePlan, WantedWindowsThatAreMissingOrParked) {
    OrvaneState state = reconcilerSample();
    const Rect expected = engineFrame(state, 1);
    // Not listed by the window system any more: nothing to do.
    EXPECT_TRUE(LayoutReconciler::plan(state, {}, {2, 3}, 3.0).isClean());

    // Window 1 is listed now but has no on-screen frame, so it counts as hidden and is placed; in
    // the call above it was not listed and was left alone.
    const ReconcilePlan offScreen = LayoutReconciler::plan(state, {}, {1}, 3.0);
    EXPECT_EQ(
        offScreen.violations,
        (std::vector<ReconcileViolation>{{1, Kind::activeTabHidden, expected, std::nullopt}}));
    EXPECT_EQ(offScreen.place, (std::vector<ReconcilePlan::Placement>{{1, expected}}));

    const Rect parked{998, 100, 400, 300};  // shows exactly 2 points
    // The display ends at x 1000, so a window at 998 shows 2 points and counts as parked. The
    // violation is therefore activeTabHidden rather than activeTabMisplaced, although an actual
    // frame is known and reported.
    const ReconcilePlan atParking = LayoutReconciler::plan(state, {{1, parked}}, {1}, 3.0);
    EXPECT_EQ(atParking.violations,
              (std::vector<ReconcileViolation>{{1, Kind::activeTabHidden, expected, parked}}));
}

TEST(ReconcilePlan, ParksUnwantedWindowsThatShowAndOrdersTheViolations) {
    OrvaneState state = reconcilerSample();
    const Rect expected = engineFrame(state, 1);
    // 1000 - 997.5 = 2.5 points, just over the 2 that still pass as parked.
    const Rect sliver{997.5, 100, 400, 300};  // 2.5 points show
    const std::map<uint32_t, Rect> onScreen{
        {1, Rect{0, 0, 10, 10}}, {2, sliver}, {3, Rect{50, 50, 400, 300}}};
    const ReconcilePlan plan = LayoutReconciler::plan(state, onScreen, {1, 2, 3}, 3.0);
    // An unwanted window gets its kind from where it belongs: 2 is a back tab of the active
    // workspace, 3 belongs to W2. Neither has an expected frame, since no place on screen is
    // wanted for it.
    EXPECT_EQ(plan.violations,
              (std::vector<ReconcileViolation>{
                  {1, Kind::activeTabMisplaced, expected, Rect{0, 0, 10, 10}},
                  {2, Kind::inactiveTabVisible, std::nullopt, sliver},
                  {3, Kind::foreignWorkspaceVisible, std::nullopt, Rect{50, 50, 400, 300}},
              }));
    EXPECT_EQ(plan.park, (std::vector<uint32_t>{2, 3}));

    // The same back tab half a point further out shows exactly 2 points and needs nothing. Window
    // 1 is left out of the listed windows so that its absence adds no violation of its own.
    const ReconcilePlan atTwo =
        LayoutReconciler::plan(state, {{2, Rect{998, 100, 400, 300}}}, {2}, 3.0);
    EXPECT_TRUE(atTwo.isClean());
    EXPECT_TRUE(atTwo.park.empty());
}

TEST(ReconcilePlan, AHiddenTabOfAFrozenHomeIsForeignWhenThatHomeIsNotActive) {
    // D2 is frozen on W2 while W1 is the active workspace, so panes of both workspaces are wanted
    // at once: window 1 on D1 and window 2 on D2. Window 3 is the tab behind 2.
    OrvaneState state = StateBuilder()
                            .display("D1")
                            .display("D2")
                            .workspace("W1", "One")
                            .workspace("W2", "Two")
                            .tree("W1", "D1", leaf("A", {1}))
                            .tree("W2", "D2", leaf("B", {2, 3}))
                            .window(1, "W1", "D1")
                            .windows("W2", "D2", {2, 3})
                            .frozen("D2", "W2")
                            .build();
    const Rect showing{1100, 100, 400, 300};
    const ReconcilePlan plan = LayoutReconciler::plan(state, {{3, showing}}, {1, 2, 3}, 3.0);
    // 1 and 2 are wanted but off screen; 3 is a hidden tab of the frozen display's home.
    ASSERT_EQ(plan.violations.size(), 3u);
    // The kind is decided against the active workspace W1, so a back tab of W2 is reported as
    // foreign and not as inactiveTabVisible. The size check above has to be an ASSERT, because
    // index 2 would otherwise be read past the end.
    EXPECT_EQ(plan.violations[2],
              (ReconcileViolation{3, Kind::foreignWorkspaceVisible, std::nullopt, showing}));
}

TEST(ReconcilePlan, LeavesADisplayAloneWhileAWindowIsInTheUsersFullScreenThere) {
    OrvaneState state = reconcilerSample();
    // The sample minimises window 4; that is undone first so that full screen is the one special
    // condition on it.
    state.window(4)->setMinimized(false);
    state.window(4)->setInUserFullScreen(true);
    const std::map<uint32_t, Rect> onScreen{{4, Rect{0, 0, 1000, 800}},
                                            {2, Rect{50, 50, 400, 300}}};
    // Window 1 is listed but off screen and back tab 2 is showing, which in the tests above give a
    // placement and a park. The full-screen window on the same display holds back both.
    const ReconcilePlan plan = LayoutReconciler::plan(state, onScreen, {1, 2, 3, 4}, 3.0);
    EXPECT_TRUE(plan.isClean());
    EXPECT_TRUE(plan.place.empty());
    EXPECT_TRUE(plan.park.empty());
}

TEST(ReconcilePlan, AnEmptyStateIsClean) {
    // The state has no record of window 1, so the plan must neither place nor park it, even though
    // it shows.
    EXPECT_TRUE(
        LayoutReconciler::plan(OrvaneState{}, {{1, Rect{0, 0, 100, 100}}}, {1}, 3.0).isClean());
}

TEST(LooseWindows, NamesDocumentsOnATiledDisplayThatNoPaneHolds) {
    OrvaneState state = reconcilerSample();
    // The copy takes over window 1's workspace, display and kind, but no pane names the new
    // number. The record's id has to be changed along with the map key, as for 7 and 8 below.
    state.windows[6] = state.windows.at(1);
    state.window(6)->id = 6;
    state.windows[7] = state.windows.at(6);
    state.window(7)->id = 7;
    state.window(7)->kind = WindowKind::transient;
    state.windows[8] = state.windows.at(6);
    state.window(8)->id = 8;
    state.window(8)->isFloating = true;
    const Rect onDisplay{100, 100, 400, 300};
    const std::map<uint32_t, Rect> onScreen{{1, onDisplay}, {6, onDisplay}, {7, onDisplay},
                                            {8, onDisplay}, {3, onDisplay}, {9, onDisplay}};
    // Each of the others fails one condition: 1 is held by pane A, 7 is transient, 8 floats, 3
    // belongs to W2 while W1 is active, and 9 has no record in the state.
    EXPECT_EQ(LayoutReconciler::loose(state, onScreen), (std::vector<uint32_t>{6}));
    // Parked or off every display: not loose.
    EXPECT_TRUE(LayoutReconciler::loose(state, {{6, Rect{998, 100, 400, 300}}}).empty());
    EXPECT_TRUE(LayoutReconciler::loose(state, {{6, Rect{5000, 100, 400, 300}}}).empty());
}

TEST(ReconcileViolationJSON, AWindowWithoutAnOnScreenFrameHasNoActualKey) {
    EXPECT_EQ(
        *encodeJSON(ReconcileViolation{7, Kind::activeTabHidden, Rect{1, 2, 3, 4}, std::nullopt}),
        R"({"windowID":7,"kind":"activeTabHidden","expected":{"x":1.0,"y":2.0,"width":3.0,"height":4.0}})");
    // Keys may come in any order, an unknown key is ignored, and missing frames read as empty.
    // This keeps the reader in step with the writer, which leaves an empty frame out instead of
    // writing null.
    auto read =
        decodeJSON<ReconcileViolation>(R"({"kind":"inactiveTabVisible","windowID":9,"extra":1})");
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(*read, (ReconcileViolation{9, Kind::inactiveTabVisible, std::nullopt, std::nullopt}));
}

}  // namespace
}  // namespace orvane
