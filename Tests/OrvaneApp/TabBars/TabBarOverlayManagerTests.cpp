/*
 * Exercises the manager that builds tab bars and keeps their panels in step with the model. A
 * render call passes the full set of bars, and the manager compares it with the last one to choose
 * the cheapest change: leave alone, retitle, restyle or rebuild. Panels that drop out are shelved
 * with their views or returned to a pool, and may fade on the way. Tests therefore compare object
 * identity and counters as well as looks, and advance the manual clock to step through fades. The
 * counts add up over a scene's life.
 */
#include "TabBars/TabBarOverlayManager.h"

#include <gtest/gtest.h>

#include "TabBarScene.h"
#include "TabBars/AutoHideController.h"
#include "TabBars/ContainerTabView.h"
#include "TabBars/ContainerTrayView.h"
#include "TabBars/HorizontalTabScrollView.h"
#include "TabBars/TabBarButton.h"

namespace orvane {
namespace {

using testing::TabBarScene;
using testing::viewsOf;

// The reference is good only until the bar is rebuilt or its panel goes, so tests fetch it again
// after a render that may replace the view.
ui::View& rootOf(TabBarScene& s, const std::string& pane) {
    return *TabBarOverlayManager::rootView(s.manager->panels().at(pane));
}

TEST(TabBarLayoutView, BuildsTheStripTabsAndButtonsFromTheLayout) {
    TabBarScene s;
    auto table = TabBarScene::windows({1, 2, 3});
    auto view = s.manager->buildTabBarView(TabBarScene::bar("P", {1, 2, 3}, 1), table, 600, 36);
    auto strips = viewsOf<HorizontalTabScrollView>(*view);
    ASSERT_EQ(strips.size(), 1u);
    // The strip gets 600 - 88 = 512 points, the rest being left for the buttons and margins. Three
    // tabs sharing it would have 170.67 each and are 170 wide.
    EXPECT_EQ(strips[0]->frame().width, 512);
    auto tabs = viewsOf<ContainerTabView>(*view);
    ASSERT_EQ(tabs.size(), 3u);
    for (auto* tab : tabs) EXPECT_EQ(tab->frame().width, 170);
    EXPECT_TRUE(tabs[1]->isActive);
    EXPECT_EQ(tabs[1]->titleLabel->font().weight, 500);
    EXPECT_EQ(tabs[0]->titleLabel->font().weight, 400);
    EXPECT_EQ(tabs[0]->titleLabel->text(), "Editor \u2014 Window 1");
    // One edge more than there are tabs: the last, 3 x 170 = 510, is where the third tab ends.
    EXPECT_EQ(s.manager->slotEdges().at("P"), (std::vector<double>{0, 170, 340, 510}));
    auto buttons = viewsOf<TabBarButton>(*view);
    ASSERT_EQ(buttons.size(), 2u);  // new tab, close group
    EXPECT_EQ(buttons[0]->toolTip(), "New Tab");
    EXPECT_EQ(buttons[1]->toolTip(), "Close Group");
    EXPECT_EQ(view->layer().cornerRadius, 17);

    // Ten tabs overflow the strip and are 112 wide each; a saved offset beyond the end is
    // clamped when the bar is rebuilt.
    auto ten = TabBarScene::windows({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    auto tenView = s.manager->buildTabBarView(
        TabBarScene::bar("Q", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), ten, 600, 36);
    EXPECT_EQ(viewsOf<ContainerTabView>(*tenView)[9]->frame().width, 112);
    auto* strip = viewsOf<HorizontalTabScrollView>(*tenView)[0];
    // Ten tabs at 112 make 1120, so the strip can scroll by 608 at most. The jump to 5000 below
    // stops there, and the manager saves 608 for the pane.
    EXPECT_EQ(strip->overflow(), 1120 - 512);
    strip->scrollTo(5000);
    EXPECT_EQ(s.manager->scrollOffsets().at("Q"), 608);
    // The returned view is dropped at once. Only the offset matters, which the manager keeps by
    // pane and not in the view.
    s.manager->buildTabBarView(TabBarScene::bar("Q", {1, 2, 3}), ten, 600, 36);
    EXPECT_EQ(s.manager->scrollOffsets().at("Q"), 0);  // three tabs fit: clamped

    // Clicking the buttons reaches the manager's callbacks a main-queue turn later.
    std::vector<std::string> clicks;
    s.manager->onNewTab = [&](uint32_t w) { clicks.push_back("new " + std::to_string(w)); };
    s.manager->onCloseGroup = [&](const std::string& p) { clicks.push_back("group " + p); };
    for (auto* button : buttons) {
        button->mouse({ui::MouseEvent::Kind::down, {20, 18}});
        button->mouse({ui::MouseEvent::Kind::up, {20, 18}});
    }
    // Nothing may be reported before the queue runs. "new 2" then names the window of the active
    // tab, index 1, and "group P" names the pane.
    EXPECT_TRUE(clicks.empty());
    s.runtime.drain();
    EXPECT_EQ(clicks, (std::vector<std::string>{"new 2", "group P"}));

    // A lone window in an auto-hidden bar: the last button closes the window and not a group, and
    // the bar has square corners.
    auto one = s.manager->buildTabBarView(TabBarScene::bar("R", {1}, 0, 0, true), table, 400, 36);
    EXPECT_EQ(viewsOf<TabBarButton>(*one).back()->toolTip(), "Close Window");
    EXPECT_EQ(one->layer().cornerRadius, 0);
    EXPECT_EQ(one->subviews().size(), 3u);  // strip and two buttons: no hairline
}

TEST(TabBarOverlayManager, RenderDiffsDoTheLeastWork) {
    TabBarScene s;
    auto table = TabBarScene::windows({1, 2, 3});
    s.render({TabBarScene::bar("P", {1, 2, 3})}, table);
    EXPECT_EQ(s.manager->counts().rebuilt, 1);
    ui::View* first = &rootOf(s, "P");
    // Taken after the first render, so the comparison below covers only what the second, identical
    // render does to the host.
    const auto before = s.host.counters();

    // The same bars again: nothing rebuilt, no frame set.
    s.render({TabBarScene::bar("P", {1, 2, 3})}, table);
    EXPECT_EQ(s.manager->counts().unchanged, 1);
    EXPECT_EQ(&rootOf(s, "P"), first);
    EXPECT_EQ(s.host.counters().frameSets, before.frameSets);
    EXPECT_EQ(s.host.counters().contentSets, before.contentSets);

    // A new title: retitled in place.
    table.mutableRecord(2)->title = "Notes";
    s.render({TabBarScene::bar("P", {1, 2, 3})}, table);
    EXPECT_EQ(s.manager->counts().retitled, 1);
    EXPECT_EQ(&rootOf(s, "P"), first);
    auto tabs = viewsOf<ContainerTabView>(*first);
    EXPECT_EQ(tabs[1]->titleLabel->text(), "Editor \u2014 Notes");
    EXPECT_EQ(tabs[1]->tabTitle, "Editor \u2014 Notes");

    // Another active tab: restyled in place, the tab views kept.
    s.render({TabBarScene::bar("P", {1, 2, 3}, 2)}, table);
    EXPECT_EQ(s.manager->counts().restyled, 1);
    // Compares pointers, so it holds only if the very same tab views were kept in the same order.
    EXPECT_EQ(viewsOf<ContainerTabView>(rootOf(s, "P")), tabs);
    EXPECT_FALSE(tabs[0]->isActive);
    EXPECT_TRUE(tabs[2]->isActive);
    EXPECT_EQ(tabs[2]->titleLabel->font().weight, 500);
    EXPECT_EQ(tabs[0]->titleLabel->font().weight, 400);

    // With a minimised window a title change rebuilds.
    table.mutableRecord(3)->setMinimized(true);
    s.render({TabBarScene::bar("P", {1, 2, 3}, 2)}, table);
    // The minimised state alone forces a rebuild, and the title change after it forces another,
    // which is why retitled stays at 1.
    EXPECT_EQ(s.manager->counts().rebuilt, 2);
    table.mutableRecord(1)->title = "Other";
    s.render({TabBarScene::bar("P", {1, 2, 3}, 2)}, table);
    EXPECT_EQ(s.manager->counts().rebuilt, 3);
    EXPECT_EQ(s.manager->counts().retitled, 1);
    // Three builds but only two windows made: a rebuild puts a new view into the panel that is
    // already there.
    EXPECT_EQ(s.host.counters().makes, 2);  // one bar panel, one tray
}

TEST(TabBarOverlayManager, EmptyRenderShelvesAndUnshelvingGivesTheSamePanelsBack) {
    TabBarScene s;
    auto table = TabBarScene::windows({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    // Two bars that part ways later: P overflows and has a tray, while Z is auto-hidden.
    s.render({TabBarScene::bar("P", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}),
              TabBarScene::bar("Z", {11, 12}, 0, 700, true)},
             table);
    auto panel = s.manager->panels().at("P");
    auto tray = s.manager->framePanels().at("P");
    auto* strip = viewsOf<HorizontalTabScrollView>(rootOf(s, "P"))[0];
    // An offset away from zero, so that the check after unshelving can tell a kept offset from a
    // fresh one.
    strip->scrollTo(200);
    ui::View* root = &rootOf(s, "P");
    s.runtime.advance(1);  // the fade-ins end

    // With fading off, panels are ordered out within the render call, so the visibility checks
    // need no clock step.
    s.manager->fadesChrome = false;  // as after a workspace switch
    s.render({}, table);
    EXPECT_TRUE(s.manager->panels().empty());
    ASSERT_EQ(s.manager->shelved().count("P"), 1u);
    EXPECT_EQ(s.manager->shelved().count("Z"), 0u);  // auto-hidden: back to the pool
    // The spare is Z's panel. P's panel isn't counted, as the shelf still holds it for its pane.
    EXPECT_EQ(s.manager->panelPool().spareCount(), 1u);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(tray->isVisible());

    s.render({TabBarScene::bar("P", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10})}, table);
    EXPECT_EQ(s.manager->panels().at("P"), panel);
    EXPECT_EQ(s.manager->framePanels().at("P"), tray);
    EXPECT_EQ(&rootOf(s, "P"), root);  // nothing rebuilt
    EXPECT_EQ(s.manager->scrollOffsets().at("P"), 200);
    EXPECT_TRUE(panel->isVisible());  // at once, without fading
    EXPECT_EQ(panel->alpha(), 1);
    EXPECT_TRUE(tray->isVisible());

    // A pane deleted while shelved loses its chrome at eviction.
    s.render({}, table);
    // The argument lists the panes that still exist. P isn't among them, so its panel joins Z's in
    // the pool, making two, and its tray becomes the one spare tray.
    s.manager->evictShelved({"Other"});
    EXPECT_TRUE(s.manager->shelved().empty());
    EXPECT_EQ(s.manager->panelPool().spareCount(), 2u);
    EXPECT_EQ(s.manager->trayPool().spareCount(), 1u);
}

TEST(TabBarOverlayManager, APanelPresentedAgainDuringItsFadeOutStays) {
    TabBarScene s;
    auto table = TabBarScene::windows({1, 2});
    s.render({TabBarScene::bar("P", {1, 2})}, table);
    auto panel = s.manager->panels().at("P");
    EXPECT_EQ(panel->alpha(), 0);  // fading in
    s.runtime.advance(0.5);
    EXPECT_EQ(panel->alpha(), 1);

    s.render({}, table);  // fades out
    // Stops part way through the fade-out, when the panel is less than opaque but not yet ordered
    // out.
    s.runtime.advance(0.09);
    EXPECT_TRUE(s.manager->fadingOut().count(panel));
    EXPECT_LT(panel->alpha(), 1);
    s.render({TabBarScene::bar("P", {1, 2})}, table);  // back before the fade ends
    EXPECT_FALSE(s.manager->fadingOut().count(panel));
    // Long enough for the interrupted fade to have reached its end. If that end still took effect,
    // it would order out a panel that is in use.
    s.runtime.advance(1);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->alpha(), 1);

    // A fade that runs to its end orders the panel out and resets its alpha.
    s.render({}, table);
    s.runtime.advance(1);
    EXPECT_FALSE(panel->isVisible());
    // Alpha goes back to 1 once the panel is hidden, so a later showing without a fade doesn't
    // bring up a transparent panel.
    EXPECT_EQ(panel->alpha(), 1);
    EXPECT_TRUE(s.manager->fadingOut().empty());
}

TEST(TabBarOverlayManager, PanelFramesAndAutoHideSwitches) {
    TabBarScene s;
    auto table = TabBarScene::windows({1, 2});
    const double H = s.host.mainHeight();
    // Smaller than the chrome allows, so the minimum sizes apply. Both frames keep their bottom
    // edges, at 50 + 20 = 70 and 50 + 40 = 90 from the top, and grow upwards and to the right. The
    // bar panel is inset by 1 on each side of the tray's 160, which leaves 158.
    TabBarSpec small{"P", {10, 50, 100, 20}, {10, 50, 100, 40}, {1, 2}, 0, false};
    s.render({small}, table);
    EXPECT_EQ(s.manager->panels().at("P")->frame(), (platform::ScreenRect{11, H - 70, 158, 26}));
    EXPECT_EQ(s.manager->framePanels().at("P")->frame(),
              (platform::ScreenRect{10, H - 90, 160, 60}));
    // The tray lies just beneath normal windows and the bar above them, so the pane's windows sit
    // between the two.
    EXPECT_EQ(s.manager->framePanels().at("P")->level(), platform::WindowLevel::normal - 1);
    EXPECT_EQ(s.manager->panels().at("P")->level(), platform::WindowLevel::floating);

    // Auto-hidden: the tray goes, the bar waits for its strip.
    small.autoHide = true;
    // Lets the first fade-in finish, so that the checks below see the effect of the switch alone.
    s.runtime.advance(1);
    auto tray = s.manager->framePanels().at("P");
    s.render({small}, table);
    EXPECT_FALSE(s.manager->framePanels().count("P"));
    EXPECT_FALSE(tray->isVisible());
    EXPECT_FALSE(s.manager->panels().at("P")->isVisible());
    ASSERT_TRUE(s.manager->autoHide());
    EXPECT_EQ(s.manager->autoHide()->entries().count("P"), 1u);

    // Shown again: a tray fades in, the existing bar panel shows at once.
    small.autoHide = false;
    s.render({small}, table);
    ASSERT_TRUE(s.manager->framePanels().count("P"));
    // The tray was given up when the bar became auto-hidden, so it starts a fade from 0. The bar
    // panel was kept all along and has nothing to fade.
    EXPECT_EQ(s.manager->framePanels().at("P")->alpha(), 0);
    EXPECT_TRUE(s.manager->panels().at("P")->isVisible());
    EXPECT_EQ(s.manager->panels().at("P")->alpha(), 1);
    EXPECT_FALSE(s.manager->autoHide()->entries().count("P"));

    // Moving the screens re-places the latest bars.
    EXPECT_EQ(s.manager->insertIndex("P", 10, 2), 0);
    // A pane without a bar gives 0 and no error.
    EXPECT_EQ(s.manager->slotX("Nope", 1), 0);
}

TEST(TabBarOverlayManager, TraysTakeTheDragHighlight) {
    TabBarScene s;
    // Set before the render, so the tray must pick up the highlight as it is created and not only
    // on a later change.
    s.manager->highlightedPaneID = "P";
    s.render({TabBarScene::bar("P", {1, 2})}, TabBarScene::windows({1, 2}));
    auto* tray = dynamic_cast<ContainerTrayView*>(
        TabBarOverlayManager::rootView(s.manager->framePanels().at("P")));
    ASSERT_TRUE(tray);
    EXPECT_TRUE(tray->isHighlighted());
    EXPECT_EQ(tray->glass().layer().borderWidth, 2);
    tray->setHighlighted(false);
    EXPECT_EQ(tray->glass().layer().borderWidth, 1);
    EXPECT_EQ(tray->glass().layer().borderColor, s.services.color("labelColor", 0.14));
}

TEST(TabBarOverlayManager, ARenderedBarShowsItsActiveTabTitlesAndHairline) {
    TabBarScene s;
    s.render({TabBarScene::bar("P", {1, 2, 3})}, TabBarScene::windows({1, 2, 3}));
    // The bar starts at alpha 0, so the fade-in has to end before its pixels are worth reading.
    s.runtime.advance(1);
    const auto pixels = s.host.render(s.manager->panels().at("P")->number(), 1);
    // The bar is 600 by 36, and its panel is 2 narrower and 1 lower.
    ASSERT_EQ(pixels.width, 598);
    ASSERT_EQ(pixels.height, 35);
    auto alpha = [&](int x, int y) { return static_cast<int>(pixels.at(x, y)[3]); };
    // Reads the alpha channel, 0 to 255, so 23 is about 9 percent. x = 100 falls in the first tab,
    // which is active by default, and x = 300 in the second. Rows count from the top, so row 34 is
    // the last one.
    EXPECT_NEAR(alpha(100, 3), 23, 3);   // the active tab's background
    EXPECT_LE(alpha(300, 3), 1);         // an inactive tab is clear
    EXPECT_NEAR(alpha(300, 34), 10, 5);  // the hairline: half a pixel at 1x
    int inked = 0;
    // Counts strongly inked pixels in a box of 130 by 13 around the first title. The low bar of 50
    // out of 1690 proves that text was drawn without depending on the exact glyph shapes.
    for (int x = 70; x < 200; ++x)
        for (int y = 11; y < 24; ++y) inked += alpha(x, y) > 100;
    EXPECT_GT(inked, 50);  // the title
}

}  // namespace
}  // namespace orvane
