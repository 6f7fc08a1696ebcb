/*
 * Checks how a pane tree and a rectangle become window frames, tab bars and a list of hidden
 * windows. The first tests call the tree form of computeLayout through layOut, which fixes the
 * measures, and cover splitting, tabs, zoom and centring. The PaneLayoutOfDisplay tests use the
 * form that takes a whole DisplayLayout, where a floating container joins the root tree. The last
 * test covers building a TabBarSpec and its JSON form. Expected frames are exact, so any change in
 * rounding, clamping or inset shows up here.
 */
#include <gtest/gtest.h>

#include <limits>

#include "Codec/JSONCodec.h"
#include "Geometry/PaneLayoutEngine.h"
#include "TestSupport/StateBuilder.h"

namespace orvane {
namespace {

using E = PaneLayoutEngine;

const Rect screen{0, 0, 1000, 800};

using testing::leaf;

// Uses a bar height of 30, an inset of 4, a gap of 10, and a tab bar from two windows on. A pane
// with one window therefore fills its area, while a tabbed one loses the bar and the inset.
ResolvedPaneLayout layOut(const PaneNode& root, const Rect& in,
                          std::optional<std::string> zoomed = std::nullopt,
                          std::optional<std::string> centred = std::nullopt,
                          std::optional<Rect> centredFrame = std::nullopt) {
    return E::computeLayout(root, in, 30, 4, 10, zoomed, centred, centredFrame, 2);
}

TEST(PaneLayout, SingleAndTabbedLeaves) {
    ResolvedPaneLayout single = layOut(leaf("P", {7}), screen);
    EXPECT_EQ(single, (ResolvedPaneLayout{{{7, screen}}, {}, {}, std::nullopt}));

    ResolvedPaneLayout tabbed = layOut(leaf("P", {7, 8}, 1), screen);
    // The window starts at y = 30 + 4 = 34 and is 800 - 30 - 2 * 4 = 762 high; across, 1000 - 2 *
    // 4 = 992.
    EXPECT_EQ(tabbed.visibleWindowFrames, (std::map<uint32_t, Rect>{{8, Rect{4, 34, 992, 762}}}));
    EXPECT_EQ(tabbed.hiddenTabWindowIDs, std::vector<uint32_t>{7});
    EXPECT_EQ(tabbed.tabBars,
              (std::vector<TabBarSpec>{{"P", Rect{0, 0, 1000, 30}, screen, {7, 8}, 1, false}}));

    // A short pane's bar takes a quarter of it.
    ResolvedPaneLayout shortPane = layOut(leaf("P", {7, 8}, 5), Rect{10, 20, 300, 100});
    EXPECT_EQ(shortPane.tabBars.at(0).frame, (Rect{10, 20, 300, 25}));
    // The leaf asks for index 5 with only two windows, so the index is held to the last one and
    // window 8 is shown.
    EXPECT_EQ(shortPane.tabBars.at(0).activeIndex, 1);
    // With a bar of 25 the window starts at 20 + 25 + 4 = 49 and keeps 100 - 25 - 8 = 67 of
    // height.
    EXPECT_EQ(shortPane.visibleWindowFrames.at(8), (Rect{14, 49, 292, 67}));

    // The floating threshold of 1 gives even a single window a bar.
    ResolvedPaneLayout one = E::computeLayout(leaf("P", {7}), screen, 30, 4, 10, std::nullopt,
                                              std::nullopt, std::nullopt, 1);
    EXPECT_EQ(one.tabBars.size(), 1u);
    EXPECT_EQ(one.visibleWindowFrames.at(7), (Rect{4, 34, 992, 762}));
}

TEST(PaneLayout, SplitArithmetic) {
    struct Case {
        SplitAxis axis;
        double ratio;
        Rect in;
        Rect first;
        Rect second;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The gap comes off first, the first pane is rounded and the second takes the rest: (1001 -
    // 10) * 0.5 = 495.5 gives 496 and 495. Ratios are held to 0.15 and 0.85, so 0.05 of 1000 gives
    // 150, and NaN ends at the upper bound. A width of 6 is less than the gap, so both panes get
    // zero width instead of a negative one, and the second still starts at 10.
    const Case cases[] = {
        {SplitAxis::horizontal, 0.5, {0, 0, 1001, 800}, {0, 0, 496, 800}, {506, 0, 495, 800}},
        {SplitAxis::vertical, 0.5, {0, 0, 800, 1001}, {0, 0, 800, 496}, {0, 506, 800, 495}},
        {SplitAxis::horizontal, 0.05, {0, 0, 1010, 800}, {0, 0, 150, 800}, {160, 0, 850, 800}},
        {SplitAxis::horizontal, 0.99, {0, 0, 1010, 800}, {0, 0, 850, 800}, {860, 0, 150, 800}},
        {SplitAxis::horizontal, nan, {0, 0, 1010, 800}, {0, 0, 850, 800}, {860, 0, 150, 800}},
        {SplitAxis::horizontal, 0.5, {0, 0, 6, 800}, {0, 0, 0, 800}, {10, 0, 0, 800}},
    };
    for (const Case& c : cases) {
        PaneNode tree = PaneNode::split("S", c.axis, c.ratio, leaf("A", {1}), leaf("B", {2}));
        ResolvedPaneLayout out = layOut(tree, c.in);
        EXPECT_EQ(out.visibleWindowFrames.at(1), c.first) << c.ratio;
        EXPECT_EQ(out.visibleWindowFrames.at(2), c.second) << c.ratio;
    }
}

TEST(PaneLayout, HiddenWindowsAreSortedAndBarsInTreeOrder) {
    PaneNode tree = PaneNode::split("S", SplitAxis::horizontal, 0.5, leaf("A", {9, 5, 1}, 0),
                                    leaf("B", {8, 2}, 0));
    ResolvedPaneLayout out = layOut(tree, screen);
    // The windows shown are 9 and 8. The rest are sorted across both panes, whatever their tab
    // order.
    EXPECT_EQ(out.hiddenTabWindowIDs, (std::vector<uint32_t>{1, 2, 5}));
    ASSERT_EQ(out.tabBars.size(), 2u);
    EXPECT_EQ(out.tabBars[0].paneID, "A");
    EXPECT_EQ(out.tabBars[1].paneID, "B");
}

TEST(PaneLayout, Zoom) {
    PaneNode tree =
        PaneNode::split("S", SplitAxis::horizontal, 0.5, leaf("A", {3, 1, 2}, 1), leaf("B", {4}));
    ResolvedPaneLayout tabs = layOut(tree, screen, "A");
    // The zoomed window takes the whole screen: its bar is marked autoHide and takes no room from
    // it, unlike a normal tab bar.
    EXPECT_EQ(tabs.visibleWindowFrames, (std::map<uint32_t, Rect>{{1, screen}}));
    // Zooming hides the other panes too, so window 4 is listed beside the inactive tabs 2 and 3.
    EXPECT_EQ(tabs.hiddenTabWindowIDs, (std::vector<uint32_t>{2, 3, 4}));
    EXPECT_EQ(tabs.tabBars,
              (std::vector<TabBarSpec>{{"A", Rect{0, 0, 1000, 30}, screen, {3, 1, 2}, 1, true}}));

    ResolvedPaneLayout one = layOut(tree, screen, "B");
    EXPECT_EQ(one.visibleWindowFrames, (std::map<uint32_t, Rect>{{4, screen}}));
    EXPECT_TRUE(one.tabBars.empty());
    EXPECT_EQ(one.hiddenTabWindowIDs, (std::vector<uint32_t>{1, 2, 3}));

    PaneNode withEmpty = PaneNode::split("S", SplitAxis::horizontal, 0.5, tree, leaf("E", {}));
    ResolvedPaneLayout empty = layOut(withEmpty, screen, "E");
    // Zooming an empty pane shows nothing at all, and every window in the tree counts as hidden.
    EXPECT_TRUE(empty.visibleWindowFrames.empty());
    EXPECT_EQ(empty.hiddenTabWindowIDs, (std::vector<uint32_t>{1, 2, 3, 4}));

    // An unknown pane id is ignored rather than treated as an empty zoom.
    EXPECT_EQ(layOut(tree, screen, "nothing"), layOut(tree, screen));
    // Zoom wins over centring.
    EXPECT_EQ(layOut(tree, screen, "B", "A"), one);
}

TEST(PaneLayout, Centring) {
    PaneNode tree =
        PaneNode::split("S", SplitAxis::horizontal, 0.5, leaf("A", {1, 2}), leaf("B", {3}));
    ResolvedPaneLayout single = layOut(tree, screen, std::nullopt, "B");
    // The centred pane gets three quarters of the screen each way: 750 by 600, placed at (125,
    // 100).
    EXPECT_EQ(single.visibleWindowFrames.at(3), (Rect{125, 100, 750, 600}));
    // The other pane does not spread into the freed space. It keeps its half, (1000 - 10) / 2 =
    // 495, less the inset on both sides, which leaves 487.
    EXPECT_EQ(single.visibleWindowFrames.at(1), (Rect{4, 34, 487, 762}));
    EXPECT_EQ(single.centeredPaneID, "B");

    ResolvedPaneLayout tabbed = layOut(tree, screen, std::nullopt, "A");
    EXPECT_EQ(tabbed.tabBars,
              (std::vector<TabBarSpec>{
                  {"A", Rect{125, 100, 750, 30}, Rect{125, 100, 750, 600}, {1, 2}, 0, false}}));
    EXPECT_EQ(tabbed.visibleWindowFrames.at(1), (Rect{129, 134, 742, 562}));
    EXPECT_EQ(tabbed.hiddenTabWindowIDs, std::vector<uint32_t>{2});

    // A chosen frame is kept on the rectangle.
    ResolvedPaneLayout chosen = layOut(tree, screen, std::nullopt, "B", Rect{-50, 900, 300, 200});
    // The size 300 by 200 is raised to 480 by 320, then x = -50 moves to 0 and y = 900 to 800 -
    // 320 = 480. The size has to be settled first, since the lowest allowed y depends on it.
    EXPECT_EQ(chosen.visibleWindowFrames.at(3), (Rect{0, 480, 480, 320}));

    EXPECT_EQ(layOut(tree, screen, std::nullopt, "nothing"), layOut(tree, screen));
}

// Has a floating container with two tabs but no root pane; tests that need one set it themselves.
DisplayLayout floatingLayout() {
    DisplayLayout layout;
    layout.floatingPane = leaf("floating-F", {20, 21}, 0);
    return layout;
}

TEST(PaneLayoutOfDisplay, TreesPresent) {
    // With neither a root nor a floating pane there is no layout, which differs from a layout
    // without windows.
    EXPECT_EQ(E::computeLayout(DisplayLayout{}, screen), std::nullopt);

    ResolvedPaneLayout onlyFloating = *E::computeLayout(floatingLayout(), screen);
    // Container (200, 160, 600, 480).
    EXPECT_EQ(onlyFloating.visibleWindowFrames,
              (std::map<uint32_t, Rect>{{20, Rect{204, 194, 592, 442}}}));
    EXPECT_EQ(onlyFloating.hiddenTabWindowIDs, std::vector<uint32_t>{21});
    ASSERT_EQ(onlyFloating.tabBars.size(), 1u);
    // The container takes three fifths of the screen each way and is centred: 600 by 480 at (200,
    // 160).
    EXPECT_EQ(onlyFloating.tabBars[0].containerFrame, (Rect{200, 160, 600, 480}));

    DisplayLayout single;
    single.floatingPane = leaf("floating-F", {20});
    // In the floating container even a single window gets a tab bar, unlike in the root tree.
    EXPECT_EQ(E::computeLayout(single, screen)->tabBars.size(), 1u);
}

TEST(PaneLayoutOfDisplay, PutAwayOrCentredHidesTheContainer) {
    DisplayLayout away = floatingLayout();
    away.rootPane = leaf("P", {30});
    away.setFloatingPutAway(true);
    ResolvedPaneLayout out = *E::computeLayout(away, screen);
    EXPECT_EQ(out.visibleWindowFrames, (std::map<uint32_t, Rect>{{30, screen}}));
    // Putting the container away hides its windows instead of dropping them from the result, so
    // both still appear here.
    EXPECT_EQ(out.hiddenTabWindowIDs, (std::vector<uint32_t>{20, 21}));
    EXPECT_TRUE(out.tabBars.empty());

    DisplayLayout centred = floatingLayout();
    centred.rootPane = leaf("P", {30, 1});
    centred.centeredPaneID = "gone";  // even a pane that does not exist
    out = *E::computeLayout(centred, screen);
    // Window 1 is hidden as the inactive tab of P, 20 and 21 because a centred pane is set. The
    // missing pane is not reported as centred, yet its id alone is enough to hide the container.
    EXPECT_EQ(out.hiddenTabWindowIDs, (std::vector<uint32_t>{1, 20, 21}));
    EXPECT_EQ(out.centeredPaneID, std::nullopt);
    centred.centeredPaneID = "P";
    EXPECT_EQ(E::computeLayout(centred, screen)->centeredPaneID, "P");
}

TEST(PaneLayoutOfDisplay, RememberedFitsShrinkWithinTheirSlot) {
    // A split container keeps its default rectangle, so the slots are known.
    DisplayLayout layout;
    layout.floatingPane = PaneNode::split("FS", SplitAxis::horizontal, 0.5,
                                          leaf("floating-A", {20}), leaf("floating-B", {21}));
    layout.floatingFits = std::map<uint32_t, FloatingFit>{{20, FloatingFit{300, 200}},
                                                          {21, FloatingFit{5000, 100.4}}};
    ResolvedPaneLayout out = *E::computeLayout(layout, Rect{0, 0, 1250, 900});
    // Container (250, 180, 750, 540); panes 370 wide at 250 and 630; slots 362 wide, 4 in.
    EXPECT_EQ(out.visibleWindowFrames.at(20), (Rect{285, 214, 300, 200}));
    // A remembered width of 5000 is cut to the slot's 362, and the height 100.4 is rounded to 100.
    EXPECT_EQ(out.visibleWindowFrames.at(21), (Rect{634, 214, 362, 100}));
}

TEST(TabBarSpec, MakeDefaultsTheContainerAndJSONKeepsFieldOrder) {
    TabBarSpec bar = TabBarSpec::make("P", Rect{1, 2, 3, 4}, std::nullopt, {5, 6}, 1, true);
    EXPECT_EQ(bar.containerFrame, bar.frame);
    auto text = encodeJSON(bar);
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(*text,
              R"({"paneID":"P","frame":{"x":1.0,"y":2.0,"width":3.0,"height":4.0},)"
              R"("containerFrame":{"x":1.0,"y":2.0,"width":3.0,"height":4.0},"windowIDs":[5,6],)"
              R"("activeIndex":1,"autoHide":true})");
    auto back = decodeJSON<TabBarSpec>(*text);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(*back, bar);
    // This text leaves out containerFrame. Decoding has to fail here and not fall back to frame
    // the way make does.
    EXPECT_FALSE(
        decodeJSON<TabBarSpec>(R"({"paneID":"P","frame":{"x":1,"y":2,"width":3,"height":4},)"
                               R"("windowIDs":[],"activeIndex":0,"autoHide":false})")
            .ok());
}

}  // namespace
}  // namespace orvane
