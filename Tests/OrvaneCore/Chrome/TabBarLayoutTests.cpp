/*
 * Pins the geometry and texts that TabBarLayout computes for a tab bar: tab widths, scrolling,
 * labels, panel frames and drop positions. bar and windows supply a spec and a window table, which
 * compute takes along with a width and height of its own; the other helpers are called directly on
 * records, rects and edges. The expected numbers are literals, so a changed layout constant shows
 * up here.
 */
#include "Chrome/TabBarLayout.h"

#include <gtest/gtest.h>

#include "TestSupport/SampleStates.h"

namespace orvane {
namespace {

using testing::sampleWindow;

// active is a position in ids, not a window ID: with ids {1, 2, 3, 99} and active 1, the active
// tab is window 2. Tests also pass positions outside the list.
TabBarSpec bar(std::vector<uint32_t> ids, int64_t active = 0, bool autoHide = false) {
    return TabBarSpec{"P", {0, 0, 600, 36}, {0, 0, 600, 400}, std::move(ids), active, autoHide};
}

WindowTable windows(std::initializer_list<uint32_t> ids, std::set<uint32_t> minimized = {}) {
    WindowTable table;
    for (uint32_t id : ids) {
        WindowRecord record = sampleWindow(id, "U", "W");
        record.setMinimized(minimized.count(id) > 0);
        table.insert_or_assign(id, record);
    }
    return table;
}

TEST(TabBarLayout, TabWidthsShareTheStripWithinTheirLimits) {
    struct Case {
        double width;
        std::vector<uint32_t> ids;
        std::set<uint32_t> minimized;
        std::vector<double> widths;
    };
    // The strip is the width less 88, shared evenly and rounded down among the tabs that are not
    // minimized: 600 gives 512, and 512 / 3 gives 170. A minimized tab takes a fixed 36 first, so
    // one in four leaves (512 - 36) / 3 = 158 for the others. The limits are 220, reached by a
    // lone tab in 312, and 112, where ten tabs would otherwise get 51.
    const std::vector<Case> cases = {
        {600, {1, 2, 3}, {}, {170, 170, 170}},
        {400, {1}, {}, {220}},
        {600, {1, 2, 3, 4}, {2}, {158, 36, 158, 158}},
        {600, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {}, std::vector<double>(10, 112)},
        {600, {1, 2}, {1, 2}, {36, 36}},
    };
    for (const auto& c : cases) {
        WindowTable table;
        for (uint32_t id : c.ids) {
            WindowRecord record = sampleWindow(id, "U", "W");
            record.setMinimized(c.minimized.count(id) > 0);
            table.insert_or_assign(id, record);
        }
        auto layout = TabBarLayout::compute(bar(c.ids), table, c.width, 36);
        EXPECT_EQ(layout.strip.width, c.width - 88);
        ASSERT_EQ(layout.tabs.size(), c.widths.size());
        ASSERT_EQ(layout.edges.size(), c.widths.size() + 1);
        double x = 0;
        for (std::size_t i = 0; i < c.widths.size(); ++i) {
            EXPECT_EQ(layout.tabs[i].frame.width, c.widths[i]) << c.width << " tab " << i;
            EXPECT_EQ(layout.edges[i], x);
            x += c.widths[i];
        }
        // The document is at least as wide as the strip: three tabs end at 510 but the document is
        // 512 wide, while ten end at 1120 and overflow.
        EXPECT_EQ(layout.documentWidth, std::max(x, c.width - 88));
    }
}

TEST(TabBarLayout, ScrollOffsetIsClampedToTheOverflow) {
    auto table = windows({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    auto ten = bar({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    EXPECT_EQ(TabBarLayout::compute(ten, table, 600, 36, 5000).scrollOffset, 1120 - 512);
    EXPECT_EQ(TabBarLayout::compute(ten, table, 600, 36, -4).scrollOffset, 0);
    EXPECT_EQ(TabBarLayout::compute(bar({1, 2}), table, 600, 36, 80).scrollOffset, 0);
}

TEST(TabBarLayout, Parts29PointsHighSitOnWholePoints) {
    auto layout = TabBarLayout::compute(bar({1, 2}), windows({1, 2}), 600, 29);
    EXPECT_EQ(layout.tabs[0].title->y, 8);
    EXPECT_EQ(layout.tabs[0].closeButton.y, 7);
    EXPECT_EQ(layout.closeGroupPlate.y, 5);
    EXPECT_EQ(layout.newTabPlate->y, 5);
    EXPECT_EQ(layout.newTabPlate->x, 13);
    EXPECT_EQ(layout.closeGroupPlate.x, 11);
}

TEST(TabBarLayout, TabsButtonsAndLooks) {
    auto table = windows({1, 2, 3}, {3});
    auto layout = TabBarLayout::compute(bar({1, 2, 3, 99}, 1), table, 600, 36);
    // A record gives an icon and the text starts after it; none gives "Window <n>" at 8.
    EXPECT_EQ(layout.tabs[0].title->x, 25);
    EXPECT_EQ(layout.tabs[3].label, "Window 99");
    EXPECT_EQ(layout.tabs[3].title->x, 8);
    EXPECT_FALSE(layout.tabs[3].icon);
    EXPECT_FALSE(layout.tabs[3].separator);  // the last tab has none
    EXPECT_TRUE(layout.tabs[1].isActive);
    // The minimised tab: icon and dot, no title, a tool tip.
    const auto& min = layout.tabs[2];
    EXPECT_FALSE(min.title);
    // Positions count from the tab's own left edge, although this is the third tab: (36 - 16) / 2
    // = 10 centres the icon and (36 - 4) / 2 = 16 the dot.
    EXPECT_EQ(*min.icon, (Rect{10, 10, 16, 16}));
    EXPECT_EQ(*min.dot, (Rect{16, 2, 4, 4}));
    EXPECT_EQ(*min.toolTip, "Editor \u2014 Window 3 \u2014 minimized");
    EXPECT_EQ(layout.closeGroupTitle, "Close Group");
    EXPECT_EQ(layout.cornerRadius, 17);
    EXPECT_TRUE(layout.hairline);

    auto one = TabBarLayout::compute(bar({1}, 0, true), table, 400, 36);
    EXPECT_EQ(one.closeGroupTitle, "Close Window");
    EXPECT_EQ(one.cornerRadius, 0);  // auto-hidden: square, no hairline
    EXPECT_FALSE(one.hairline);
    EXPECT_FALSE(TabBarLayout::compute(bar({1}, 3), table, 400, 36).newTabButton);
    EXPECT_FALSE(TabBarLayout::compute(bar({1}, -1), table, 400, 36).newTabButton);
}

TEST(TabBarLayout, LabelsAndChangeTitles) {
    WindowRecord record = sampleWindow(5, "U", "W");
    record.appName = "Notes";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"  Shopping \n", "Notes \u2014 Shopping"},
        {"", "Notes"},
        {"Notes", "Notes"},
        {" \t", "Notes"}};
    for (const auto& [title, label] : cases) {
        record.title = title;
        EXPECT_EQ(TabBarLayout::label(&record, 5), label);
    }
    record.setMinimized(true);
    EXPECT_EQ(TabBarLayout::changeTitle(&record, 5), "Notes (minimized)");
    EXPECT_EQ(TabBarLayout::changeTitle(nullptr, 7), "Window 7");
}

TEST(TabBarLayout, PanelFramesAreInsetAndHaveMinimums) {
    TabBarSpec small{"P", {10, 50, 100, 20}, {10, 50, 100, 40}, {1}, 0, false};
    // The y axis is flipped with the rect's own height, before the minimums apply: 900 - 50 - 20 =
    // 830 for the bar and 900 - 50 - 40 = 810 for the tray, which then grows from 100 by 40 to 160
    // by 60. The bar is inset by a point at both sides, 160 - 2 = 158.
    EXPECT_EQ(TabBarLayout::barPanelFrame(small, 900), (Rect{11, 830, 158, 26}));
    EXPECT_EQ(TabBarLayout::trayFrame(small, 900), (Rect{10, 810, 160, 60}));
    TabBarSpec big{"P", {0, 25, 800, 36}, {0, 25, 800, 575}, {1}, 0, false};
    EXPECT_EQ(TabBarLayout::barPanelFrame(big, 600), (Rect{1, 539, 798, 35}));
    EXPECT_EQ(TabBarLayout::trayFrame(big, 600), (Rect{0, 0, 800, 575}));
    // Each component may differ by less than 0.5; exactly 0.5 counts as a change.
    EXPECT_TRUE(TabBarLayout::same({0, 0, 10, 10}, {0.49, -0.49, 10.4, 9.6}));
    EXPECT_FALSE(TabBarLayout::same({0, 0, 10, 10}, {0.5, 0, 10, 10}));
}

TEST(TabBarLayout, InsertIndexAndSlots) {
    const std::vector<double> edges{0, 150, 300, 450};
    // A tab's midpoint decides: 74 lies before the first one at 75, and 75 itself already counts
    // as past it. 400 is past the third midpoint, 375, but the last argument caps the index.
    EXPECT_EQ(TabBarLayout::insertIndex(edges, 74, 3), 0);
    EXPECT_EQ(TabBarLayout::insertIndex(edges, 75, 3), 1);
    EXPECT_EQ(TabBarLayout::insertIndex(edges, 400, 3), 3);
    EXPECT_EQ(TabBarLayout::insertIndex(edges, 400, 2), 2);
    EXPECT_EQ(TabBarLayout::insertIndex({}, 400, 2), 0);
    EXPECT_EQ(TabBarLayout::slotX(edges, 9), 450);
    EXPECT_EQ(TabBarLayout::slotX(edges, -1), 0);
    EXPECT_EQ(TabBarLayout::slotX({}, 1), 0);
}

}  // namespace
}  // namespace orvane
