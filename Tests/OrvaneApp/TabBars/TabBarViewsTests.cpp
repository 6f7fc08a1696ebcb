/*
 * Drives a tab bar's tabs, scrolling strip and button with hand-made mouse and scroll events, then
 * checks the lines their callbacks record and the colours, alphas and mask they show. The tab
 * tests render one pane through the overlay manager and take the tab views from its panel, so a
 * click or a drop runs from the view to the manager's callback. The simulated pointer and the
 * event are separate: the pointer moves first, then the event goes straight to the view. Fades
 * need the virtual clock and button clicks the main queue before their result can be read.
 */
#include <gtest/gtest.h>

#include "TabBarScene.h"
#include "TabBars/ContainerTabView.h"
#include "TabBars/HorizontalTabScrollView.h"
#include "TabBars/TabBarButton.h"

namespace orvane {
namespace {

using testing::TabBarScene;
using Kind = ui::MouseEvent::Kind;

std::vector<ContainerTabView*> tabsOf(ui::View& root) {
    return testing::viewsOf<ContainerTabView>(root);
}

// Member initialisers run before the constructor body, so `table` is already filled when render()
// reads it. The pointers in `tabs` are borrowed from the panel's view tree, in bar order:
// `tabs[1]` is index 1 and shows window 2.
struct TabScene : TabBarScene {
    TabScene() {
        render({bar("P", {1, 2, 3})}, table);
        tabs = tabsOf(*TabBarOverlayManager::rootView(manager->panels().at("P")));
    }
    // The event's own point stays at {20, 18}, so the travel of a drag can come only from the
    // pointer, which must be in place before the event is sent.
    void press(ContainerTabView& tab, double x, double y, std::uint32_t modifiers = 0) {
        host.setModifierFlags(modifiers);
        movePointer(x, y);
        tab.mouse({Kind::down, {20, 18}, 1, modifiers, 0});
    }
    void dragTo(ContainerTabView& tab, double x, double y) {
        movePointer(x, y);
        tab.mouse({Kind::dragged, {20, 18}, 1, 0, 0});
    }
    WindowTable table = windows({1, 2, 3});
    std::vector<ContainerTabView*> tabs;
};

TEST(ContainerTabView, ClickSelectsAndFivePointsStartADrag) {
    TabScene s;
    auto& tab = *s.tabs[1];
    s.press(tab, 300, 300);
    tab.mouseUp();
    s.press(tab, 300, 300);
    s.dragTo(tab, 304, 300);  // 4 pt: still a click
    EXPECT_FALSE(s.manager->isDragGhostVisible());
    tab.mouseUp();
    EXPECT_EQ(s.sent, (std::vector<std::string>{"select P 1", "select P 1"}));

    s.press(tab, 300, 300);
    // The distance is the straight line: 3 across and 4 up give √(9 + 16) = 5, which starts the
    // drag although neither axis reaches 5 alone.
    s.dragTo(tab, 303, 304);  // 5 pt
    EXPECT_TRUE(tab.isDraggingTab);
    EXPECT_EQ(tab.alpha(), 0.35);
    EXPECT_TRUE(s.manager->isDragGhostVisible());
    // The pane covers screen y 375 to 875 (900 - 525 to 900 - 25), so y = 10 lies below it.
    s.dragTo(tab, 10, 10);  // over nothing
    tab.mouseUp();
    EXPECT_FALSE(s.manager->isDragGhostVisible());
    EXPECT_EQ(tab.alpha(), 1);
    EXPECT_EQ(s.sent.size(), 2u);  // a drop on no target sends nothing
}

TEST(ContainerTabView, DropsInItsOwnBarReorder) {
    TabScene s;
    const platform::ScreenRect bar = s.manager->panels().at("P")->frame();
    const double y = bar.y + 10;
    // The strip starts 44 pt into the bar and the press is at 60. The shortest drag here, to
    // stripX 10, ends at 54: 6 pt of travel, just enough to count as a drag.
    auto drop = [&](ContainerTabView& tab, double stripX) {
        s.press(tab, bar.x + 60, y);
        s.dragTo(tab, bar.x + 44 + stripX, y);
        tab.mouseUp();
    };
    drop(*s.tabs[1], 200);  // its own slot (170...340): nothing
    drop(*s.tabs[0], 505);  // past the last tab's centre: to the last place
    drop(*s.tabs[2], 10);   // to the front
    // The second number is the tab's final index, not a gap between tabs: the last place of three
    // is 2. The callbacks only record, so the bar keeps its order 1, 2, 3 and the third tab still
    // starts from index 2.
    EXPECT_EQ(s.sent, (std::vector<std::string>{"reorder P 0 2", "reorder P 2 0"}));
}

TEST(ContainerTabView, ContextMenuCloseAndHover) {
    TabScene s;
    auto& tab = *s.tabs[1];
    // Control-click and right click both open the menu of the tab's window.
    s.press(tab, 100, 860, platform::ModifierFlag::control);
    tab.mouse({Kind::down, {20, 18}, 1, 0, 1});
    ASSERT_EQ(s.menus.shown.size(), 2u);
    EXPECT_TRUE(s.menus.shown[0].menu->item("Close Tab"));

    // The close button answers only once it shows (on hover), within 3 pt around it.
    const ui::ViewRect close = tab.closeButton->frame();
    tab.mouseDown({Kind::down, {close.x - 2, close.y + 8}});
    EXPECT_TRUE(s.sent.empty());
    tab.mouseEntered();
    // The hover fill is there at once, while the close button is read only after 0.2 s of virtual
    // time, when its fade is over.
    EXPECT_EQ(*tab.layer().backgroundColor, s.services.color("labelColor", 0.055));
    s.runtime.advance(0.2);
    EXPECT_EQ(tab.closeButton->alpha(), 1);
    tab.mouseDown({Kind::down, {close.x - 2, close.y + 8}});
    tab.closeButton->performClick();
    // Closing passes the window id (2), where selecting passes the index (1). The press in the
    // margin and performClick() each send one line.
    EXPECT_EQ(s.sent, (std::vector<std::string>{"close 2", "close 2"}));
    tab.mouseUp();  // the release after a close selects nothing
    s.tabs[0]->rightMouseDown();
    s.tabs[0]->mouseUp();  // nor the one after a context menu
    EXPECT_EQ(s.sent.size(), 2u);
    tab.mouseExited();
    s.runtime.advance(0.2);
    EXPECT_EQ(tab.closeButton->alpha(), 0);
    EXPECT_EQ(*tab.layer().backgroundColor, ui::Color::clear());
    s.tabs[0]->mouseEntered();  // the active tab keeps its look
    EXPECT_EQ(*s.tabs[0]->layer().backgroundColor, s.services.color("labelColor", 0.09));
}

TEST(HorizontalTabScrollView, EdgeFadeFollowsTheOffset) {
    struct Case {
        double width, document, offset;
        std::vector<std::pair<double, double>> stops;  // empty: no mask
    };
    // The fade is 26 pt wide, given as a fraction of the strip: 26 / 400 = 0.065. On the 200-pt
    // strip 26 / 200 = 0.13 is capped at 0.12, and the 50-pt strip gets no mask even with content
    // hidden on both sides.
    const double f400 = 26.0 / 400;
    const std::vector<Case> cases = {
        {400, 400, 0, {}},
        {400, 1000, 0, {{0, 1}, {1 - f400, 1}, {1, 0}}},
        {400, 1000, 600, {{0, 0}, {f400, 1}, {1, 1}}},
        {400, 1000, 300, {{0, 0}, {f400, 1}, {1 - f400, 1}, {1, 0}}},
        {200, 1000, 300, {{0, 0}, {0.12, 1}, {0.88, 1}, {1, 0}}},
        {50, 1000, 300, {}},
    };
    for (const auto& c : cases) {
        HorizontalTabScrollView strip({0, 0, c.width, 36}, {});
        strip.setDocumentView(std::make_shared<ui::View>(ui::ViewRect{0, 0, c.document, 36}));
        strip.scrollTo(c.offset);
        if (c.stops.empty()) {
            EXPECT_FALSE(strip.layer().mask) << c.width << " " << c.offset;
        } else {
            ASSERT_TRUE(strip.layer().mask) << c.width << " " << c.offset;
            EXPECT_EQ(strip.layer().mask->stops, c.stops) << c.width << " " << c.offset;
        }
    }
}

TEST(HorizontalTabScrollView, OnlyHorizontalScrollsMoveTheRow) {
    std::vector<double> offsets;
    HorizontalTabScrollView strip({0, 0, 400, 36}, [&](double x) { offsets.push_back(x); });
    strip.setDocumentView(std::make_shared<ui::View>(ui::ViewRect{0, 0, 1000, 36}));
    EXPECT_FALSE(strip.scrollWheel({0, -10}));  // a plain vertical turn
    EXPECT_TRUE(offsets.empty());
    EXPECT_TRUE(strip.scrollWheel({-250, 3}));
    EXPECT_TRUE(strip.scrollWheel({-900, 0}));
    // A negative delta raises the offset: 0 + 250 = 250, then 250 + 900 = 1150 is held at 1000 -
    // 400 = 600.
    EXPECT_EQ(offsets, (std::vector<double>{250, 600}));
    EXPECT_EQ(strip.documentView()->frame().x, -600);

    HorizontalTabScrollView fits({0, 0, 400, 36}, [&](double x) { offsets.push_back(x); });
    fits.setDocumentView(std::make_shared<ui::View>(ui::ViewRect{0, 0, 400.4, 36}));
    // The row is 0.4 pt wider than the strip, which still counts as fitting: the scroll is
    // declined and no offset is reported.
    EXPECT_FALSE(fits.scrollWheel({-50, 0}));
    EXPECT_EQ(offsets.size(), 2u);
}

TEST(TabBarButton, FiresOnReleaseInsideAndShowsItsTint) {
    TabBarScene s;
    int clicks = 0;
    TabBarButton button({0, 0, 44, 36}, s.services, [&] { ++clicks; });
    button.hoverTint = s.services.color("systemRedColor");
    button.mouse({Kind::down, {20, 18}});
    EXPECT_EQ(*button.plate().layer().backgroundColor, s.services.color("systemRedColor", 1));
    button.mouse({Kind::up, {60, 18}});  // released outside
    button.mouseEntered();
    EXPECT_EQ(*button.plate().layer().backgroundColor, s.services.color("systemRedColor", 0.85));
    EXPECT_EQ(*button.image().tint(), ui::Color::white());
    button.mouse({Kind::down, {20, 18}});
    button.mouse({Kind::up, {20, 18}});
    EXPECT_EQ(clicks, 0);  // one main-queue turn later
    s.runtime.drain();
    // The drain would also run a click queued by the release at x = 60, outside the 44-pt button,
    // so a count of 1 covers both releases.
    EXPECT_EQ(clicks, 1);

    TabBarButton plain({0, 0, 44, 36}, s.services, {});
    // Paints the idle look before any event has reached the button.
    plain.updateLook();
    EXPECT_EQ(*plain.plate().layer().backgroundColor, s.services.color("labelColor", 0.05));
    plain.mouseEntered();
    EXPECT_EQ(*plain.plate().layer().backgroundColor, s.services.color("labelColor", 0.12));
    plain.mouse({Kind::down, {20, 18}});
    EXPECT_EQ(*plain.plate().layer().backgroundColor, s.services.color("labelColor", 0.2));
}

}  // namespace
}  // namespace orvane
