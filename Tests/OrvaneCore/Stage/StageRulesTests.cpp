/*
 * Checks the rules for a staged pane: which pane is centred on each display, how large it is, what
 * a click on the dim means, whether the window stack is in order, and whether a window has reached
 * its place. The state-based tests build a small workspace and compare the rules with the layout
 * engine's own frames, so staging and layout cannot drift apart. The others use tables of plain
 * values, mostly on either side of a limit.
 */
#include "Stage/StageRules.h"

#include <gtest/gtest.h>

#include "Geometry/PaneLayoutEngine.h"
#include "TestSupport/StateBuilder.h"

namespace orvane {
namespace {

using namespace orvane::testing;

// Pane A holds one window and pane B two tabs, so both shapes of container can be staged from one
// tree. The edit runs after the root is in place and can override anything in the layout. Window 5
// is registered but in no tiled pane, which leaves it free for a floating one. D2 gets no layout
// through this helper.
OrvaneState stateWith(const std::function<void(DisplayLayout&)>& edit,
                      PaneNode root = hsplit("S", 0.5, leaf("A", {1}), leaf("B", {2, 3}))) {
    DisplayLayout layout = tiledLayout(std::move(root));
    edit(layout);
    return StateBuilder()
        .display("D1")
        .display("D2")
        .workspace("W1", "Main")
        .layout("W1", "D1", layout)
        .windows("W1", "D1", {1, 2, 3, 5})
        .build();
}

TEST(StageRules, CentredFollowsTheStagedPaneOfEveryTiledDisplay) {
    EXPECT_TRUE(StageRules::centred(stateWith([](DisplayLayout&) {})).empty());
    EXPECT_TRUE(StageRules::centred(stateWith([](DisplayLayout& l) {
                    l.centeredPaneID = "A";
                    l.mode = DisplayMode::floating;
                })).empty());
    // A pane that is gone, and a staged pane with no window to show.
    EXPECT_TRUE(
        StageRules::centred(stateWith([](DisplayLayout& l) { l.centeredPaneID = "Z"; })).empty());
    EXPECT_TRUE(StageRules::centred(stateWith([](DisplayLayout& l) { l.centeredPaneID = "E"; },
                                              hsplit("S", 0.5, leaf("A", {1}), leaf("E", {}))))
                    .empty());

    const Rect visible = builderDisplay("D1", 0).visibleFrame;
    // A pane of one window has no bar: its container is the window.
    OrvaneState single = stateWith([](DisplayLayout& l) { l.centeredPaneID = "A"; });
    // Kept in a named variable because the reference taken from it below must not outlive the map.
    auto centred = StageRules::centred(single);
    ASSERT_EQ(centred.size(), 1u);
    const CentredPane& a = centred.at("D1");
    // The expected frame comes from the same state with the pane already centred, so the test
    // holds no layout numbers of its own.
    const auto resolved = PaneLayoutEngine::computeLayout(*single.activeLayouts().at("D1").rootPane,
                                                          visible, single.activeLayouts().at("D1"));
    EXPECT_EQ(a, (CentredPane{"D1", "A", 1, resolved.visibleWindowFrames.at(1), visible, false}));

    // Two tabs: the container takes the bar above the shown window.
    auto tabbed = StageRules::centred(stateWith([](DisplayLayout& l) { l.centeredPaneID = "B"; }));
    // Window 2 is the first of B's tabs and the one shown. The container height is only bounded
    // from below, as the exact split between bar and window is not the point here.
    const CentredPane& b = tabbed.at("D1");
    EXPECT_EQ(b.windowID, 2u);
    EXPECT_GT(b.containerFrame.height, 30);
    EXPECT_FALSE(b.isFloating);

    // The shown floating container is staged and says so; put away it is not.
    auto floating = StageRules::centred(
        stateWith([](DisplayLayout& l) { l.floatingPane = PaneNode::leaf("F", {5}); }));
    // The count is asserted first because at() would throw on a missing display and hide the
    // reason.
    ASSERT_EQ(floating.count("D1"), 1u);
    EXPECT_TRUE(floating.at("D1").isFloating);
    EXPECT_EQ(floating.at("D1").windowID, 5u);
    EXPECT_TRUE(StageRules::centred(stateWith([](DisplayLayout& l) {
                    l.floatingPane = PaneNode::leaf("F", {5});
                    l.setFloatingPutAway(true);
                })).empty());
}

TEST(StageRules, CentreSizePreference) {
    // Zero and NaN mean no preference and give 0.75. Every other value here is clamped to 0.5
    // through 0.95, so -1 becomes 0.5 rather than the default, and 0.96 becomes 0.95.
    const std::pair<double, double> cases[] = {
        {0, 0.75},    {0.3, 0.5},  {0.5, 0.5}, {0.6, 0.6},           {0.95, 0.95},
        {0.96, 0.95}, {1.2, 0.95}, {-1, 0.5},  {std::nan(""), 0.75},
    };
    for (auto [preference, size] : cases)
        EXPECT_EQ(StageRules::centreSize(preference), size) << preference;
    // The centred target of a typical laptop display at the default size.
    EXPECT_EQ(PaneLayoutEngine::centeredRect(Rect{0, 25, 1512, 957}, StageRules::centreSize(0)),
              (Rect{189, 145, 1134, 718}));
}

TEST(StageRules, DimClickCountsTheContainerEdgesAsInside) {
    const CentredPane staged{"D1", "A", 1, Rect{100, 200, 300, 400}, Rect{0, 25, 1000, 775}, false};
    struct Case {
        double x, y;
        StageRules::DimClick expected;
    };
    using enum StageRules::DimClick;
    // The container spans x 100 to 400 and y 200 to 600. Both far edges belong to it, unlike in a
    // half-open rectangle, so (400, 600) is inside while half a point beyond the edge at 400.5
    // dismisses.
    const Case cases[] = {
        {250, 400, container}, {100, 200, container}, {400, 600, container}, {100, 600, container},
        {99.5, 400, dismiss},  {400.5, 400, dismiss}, {250, 199, dismiss},   {250, 601, dismiss},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StageRules::dimClick(staged, c.x, c.y), c.expected) << c.x << "," << c.y;
    // The same point is inside the container above; with nothing staged it dismisses.
    EXPECT_EQ(StageRules::dimClick(std::nullopt, 250, 400), dismiss);
}

TEST(StageRules, StackingWalk) {
    const Rect display{0, 0, 1000, 800};
    const int32_t owner = 40, other = 50, us = 7;
    const uint32_t centred = 11, tray = 90;
    const std::set<uint32_t> tabs{12};
    // The default bounds lie well inside the display, so a row counts unless a case moves it or
    // changes its layer.
    auto row = [](uint32_t number, int32_t pid, Rect bounds = {100, 100, 400, 300},
                  int64_t layer = 0) {
        return StackedWindow{layer, number, pid, bounds};
    };
    struct Case {
        const char* why;
        std::vector<StackedWindow> rows;
        StageOrder expected;
    };
    // Rows run from front to back and cover what lies above the dim. Another app's window ahead of
    // the centred one is a cover and names its pid; behind it, the same window only means a wrong
    // order. Windows of the owner are accepted on either side, but the centred window itself must
    // appear. Our own windows pass only as the tray or a listed tab. A foreign window must show at
    // least 30 pt on the display to count: 1000 - 971 = 29 is ignored, 1000 - 970 = 30 covers.
    // Rows without a layer, pid or bounds are skipped.
    const std::vector<Case> cases{
        {"just the centred window", {row(centred, owner)}, StageOrder::inOrder()},
        {"with its tray, tabs and own app's windows",
         {row(21, owner), row(centred, owner), row(12, us), row(tray, us), row(22, owner)},
         StageOrder::inOrder()},
        {"nothing above the dim", {}, StageOrder::outOfOrder()},
        {"centred window below the dim", {row(31, owner)}, StageOrder::outOfOrder()},
        {"another app in front",
         {row(31, other), row(centred, owner)},
         StageOrder::coveredBy(other)},
        {"another app between window and dim",
         {row(centred, owner), row(31, other)},
         StageOrder::outOfOrder()},
        {"our own panel above the dim",
         {row(70, us), row(centred, owner)},
         StageOrder::outOfOrder()},
        {"other layers don't count",
         {row(31, other, {100, 100, 400, 300}, 3), row(centred, owner)},
         StageOrder::inOrder()},
        {"29 pt across the right edge",
         {row(31, other, {971, 100, 400, 300}), row(centred, owner)},
         StageOrder::inOrder()},
        {"29 pt across the bottom edge",
         {row(31, other, {100, 771, 400, 300}), row(centred, owner)},
         StageOrder::inOrder()},
        {"30 pt across the edge",
         {row(31, other, {970, 100, 400, 300}), row(centred, owner)},
         StageOrder::coveredBy(other)},
        {"off the display",
         {row(31, other, {1200, 100, 400, 300}), row(centred, owner)},
         StageOrder::inOrder()},
        {"rows lacking fields",
         {StackedWindow{0, 31, std::nullopt, Rect{100, 100, 400, 300}},
          StackedWindow{std::nullopt, 32, other, Rect{100, 100, 400, 300}},
          StackedWindow{0, 33, other, std::nullopt}, row(centred, owner)},
         StageOrder::inOrder()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StageRules::walk(c.rows, centred, owner, tray, tabs, display, us), c.expected)
            << c.why;
    // Without a tray our panel under its number breaks the order like any of ours.
    EXPECT_EQ(StageRules::walk({row(tray, us), row(centred, owner)}, centred, owner, std::nullopt,
                               tabs, display, us),
              StageOrder::outOfOrder());
}

}  // namespace
}  // namespace orvane

namespace orvane {
namespace {

TEST(StageRules, LandingTolerance) {
    const Rect target{100, 100, 800, 600};
    struct Case {
        const char* why;
        Rect bounds;
        bool landed;
    };
    // The target's centre is at x 500, y 400. A window counts as landed when it matches within a
    // small tolerance, or when it is smaller but centred across and either at the top or in the
    // middle. With width 797 at x 101.5 the centre is 101.5 + 398.5 = 500, while at x 96 it is
    // 494.5 and fails. At y 150 a height of 400 puts the middle at 350, neither top nor centre. A
    // larger window fails even when centred.
    const Case cases[] = {
        {"exact", target, true},
        {"1 off in x, 2 narrower", {101, 100, 798, 600}, true},
        {"3 narrower, 4 off in x", {96, 100, 797, 600}, false},
        {"3 narrower, centred and top-aligned", {101.5, 100, 797, 600}, true},
        {"smaller, centred across, pinned to the top", {200, 101, 600, 400}, true},
        {"smaller, centred both ways", {200, 200, 600, 400}, true},
        {"smaller, centred across, neither top nor middle", {200, 150, 600, 400}, false},
        {"smaller but off centre", {150, 100, 600, 400}, false},
        {"larger than the target", {50, 100, 900, 600}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StageRules::hasLanded(c.bounds, target), c.landed) << c.why;
}

TEST(StageRules, LandingTargetIsTheLaidOutFrame) {
    using namespace orvane::testing;
    DisplayLayout layout = tiledLayout(hsplit("S", 0.5, leaf("A", {1}), leaf("B", {2})));
    layout.centeredPaneID = "B";
    const OrvaneState state = StateBuilder()
                                  .display("D1")
                                  .workspace("W1", "Main")
                                  .layout("W1", "D1", layout)
                                  .windows("W1", "D1", {1, 2})
                                  .build();
    // Each pane has one window here, so the container and the window share a frame and the two
    // rules must agree.
    EXPECT_EQ(StageRules::landingTarget(state, 2, "D1"),
              StageRules::centred(state).at("D1").containerFrame);
    // An unknown window and an unknown display both give no target instead of an error.
    EXPECT_EQ(StageRules::landingTarget(state, 9, "D1"), std::nullopt);
    EXPECT_EQ(StageRules::landingTarget(state, 2, "D9"), std::nullopt);
}

}  // namespace
}  // namespace orvane
