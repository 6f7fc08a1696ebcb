#include <gtest/gtest.h>

#include "Overlays/TextLabel.h"
#include "Sim/SimWindow.h"
#include "TabBarScene.h"
#include "TabBars/ContainerTabView.h"
#include "TabBars/ContainerTrayView.h"
#include "TabBars/DropCompassTilesView.h"

namespace orvane {
namespace {

using Kind = ui::MouseEvent::Kind;

// P (three tabs) and Q (two) side by side on the 1440 × 900 display.
struct DragScene : testing::TabBarScene {
    DragScene() { render({bar("P", {1, 2, 3}), bar("Q", {4, 5}, 0, 700)}, table); }
    /// A display-bounds point on screen.
    static platform::ScreenPoint at(double x, double y) { return {x, 900 - y}; }
    void hover(double x, double y) { manager->moveDragGhost("P", at(x, y)); }
    void drop(ContainerTabView& tab, double x, double y) {
        movePointer(60, 900 - 40);
        tab.mouse({Kind::down, {20, 18}, 1, 0, 0});
        movePointer(at(x, y).x, at(x, y).y);
        tab.mouse({Kind::dragged, {20, 18}, 1, 0, 0});
        tab.mouseUp();
    }
    ContainerTrayView* tray(const std::string& pane) {
        return dynamic_cast<ContainerTrayView*>(
            TabBarOverlayManager::rootView(manager->framePanels().at(pane)));
    }
    std::string caption() {
        ui::View* root = TabBarOverlayManager::rootView(manager->groupDropHighlightPanel());
        for (const auto& child : root->subviews())
            if (auto* label = dynamic_cast<TextLabel*>(child.get()))
                return label->isHidden() ? "(hidden)" : label->text();
        return "(none)";
    }
    WindowTable table = windows({1, 2, 3, 4, 5});
};

TEST(DropCompass, ThePanelShowsTheTilesOfThePaneUnderThePointerWithTheChosenOneLit) {
    DragScene s;
    const platform::WindowNumber panel = [&] {
        s.hover(50, 300);  // the source's left band: four side tiles, the left one lit
        return s.manager->dropCompassPanel()->number();
    }();
    s.runtime.drain();
    // The presented picture (y down), read at the middle of a tile: the lit one is blue.
    auto blue = [&](double x, double yUp) {
        const platform::PixelBuffer& shown = s.host.window(panel)->presented();
        const std::uint8_t* p = shown.at(static_cast<int>(x), static_cast<int>(168 - yUp));
        return p[3] > 0 && p[0] > p[2] + 60;
    };
    EXPECT_TRUE(blue(32, 84));    // left
    EXPECT_FALSE(blue(84, 136));  // top
    EXPECT_FALSE(blue(84, 84));   // no centre tile on the source pane

    // Over another pane's centre the drop joins, and the panel shows so the next turn.
    s.hover(1000, 275);
    EXPECT_EQ(s.caption(), "Add to Group");
    EXPECT_TRUE(s.host.isMarkedForDisplay(panel));
    s.runtime.drain();
    EXPECT_TRUE(blue(84, 84));
    EXPECT_FALSE(blue(32, 84));
    EXPECT_FALSE(blue(84, 136));
    s.manager->endDragVisuals();
}

TEST(DropCompass, RebuildsOnlyForAnotherPaneAndRedrawsOnlyForAnotherZone) {
    DragScene s;
    s.hover(1000, 275);  // the centre of Q
    DropCompassTilesView* tiles = s.manager->dropCompassTiles();
    ASSERT_NE(tiles, nullptr);
    EXPECT_EQ(tiles->paneID(), "Q");
    ASSERT_EQ(tiles->tiles().size(), 5u);
    // 148 × 148 of tiles and a 10-pt margin, centred on the pane; tiles kept y up.
    EXPECT_EQ(s.manager->dropCompassPanel()->frame(), (platform::ScreenRect{916, 541, 168, 168}));
    EXPECT_EQ(tiles->tiles()[0].rect, (ui::ViewRect{10, 62, 44, 44}));   // left
    EXPECT_EQ(tiles->tiles()[2].rect, (ui::ViewRect{62, 114, 44, 44}));  // top
    EXPECT_EQ(tiles->tiles()[4].rect, (ui::ViewRect{62, 62, 44, 44}));   // join
    EXPECT_EQ(tiles->activeZone(), TabDropZone::join());
    EXPECT_EQ(s.caption(), "Add to Group");
    EXPECT_TRUE(s.manager->dropCompassPanel()->isVisible());

    s.host.render(s.manager->dropCompassPanel()->number());
    s.hover(1003, 278);  // the same tile
    EXPECT_EQ(s.manager->dropCompassTiles(), tiles);
    EXPECT_FALSE(tiles->needsDisplay());
    s.hover(948, 275);  // the left tile: relit in place
    EXPECT_EQ(s.manager->dropCompassTiles(), tiles);
    EXPECT_EQ(tiles->activeZone(), TabDropZone::split(SplitEdge::left));
    EXPECT_TRUE(tiles->needsDisplay());
    EXPECT_EQ(s.caption(), "Split Left");
    EXPECT_EQ(s.manager->dropCompassBuilds(), 1);

    s.hover(50, 300);  // the source's left band: its four side tiles
    ASSERT_NE(s.manager->dropCompassTiles(), nullptr);
    EXPECT_EQ(s.manager->dropCompassTiles()->paneID(), "P");
    EXPECT_EQ(s.manager->dropCompassTiles()->tiles().size(), 4u);
    EXPECT_EQ(s.manager->dropCompassBuilds(), 2);

    s.hover(300, 275);  // the source's centre resolves to nothing
    EXPECT_EQ(s.manager->dropCompassTiles(), nullptr);
    EXPECT_FALSE(s.manager->dropCompassPanel()->isVisible());
    EXPECT_FALSE(s.manager->groupDropHighlightPanel()->isVisible());
    s.hover(1000, 275);
    EXPECT_EQ(s.manager->dropCompassBuilds(), 3);
    s.manager->endDragVisuals();
    EXPECT_FALSE(s.manager->dropCompassPanel()->isVisible());
}

TEST(TabDragFeedback, CaretHighlightsAndTheSmallestGroupHighlight) {
    DragScene s;
    s.hover(1000, 40);  // Q's bar
    ASSERT_TRUE(s.manager->dropCaretPanel());
    EXPECT_TRUE(s.manager->dropCaretPanel()->isVisible());
    EXPECT_EQ(s.manager->highlightedPaneID, "Q");
    EXPECT_TRUE(s.tray("Q")->isHighlighted());
    s.hover(100, 40);  // back onto the source bar: Q's border goes
    EXPECT_EQ(s.manager->highlightedPaneID, std::nullopt);
    EXPECT_FALSE(s.tray("Q")->isHighlighted());
    // The caret runs from 3 pt above the bar's bottom, 6 pt shorter than the bar.
    EXPECT_EQ(s.manager->dropCaretPanel()->frame().y, 900 - 61 + 3);
    EXPECT_EQ(s.manager->dropCaretPanel()->frame().height, 30);

    s.manager->showGroupDropHighlight({10, 10, 20, 20}, std::nullopt);
    EXPECT_EQ(s.manager->groupDropHighlightPanel()->frame(),
              (platform::ScreenRect{12, 872, 80, 60}));
    EXPECT_EQ(s.caption(), "(hidden)");
    s.manager->endDragVisuals();
    EXPECT_FALSE(s.manager->dropCaretPanel()->isVisible());
    EXPECT_FALSE(s.manager->groupDropHighlightPanel()->isVisible());
}

TEST(TabDragDrop, DropsSplitJoinAndMoveIntoAnotherBar) {
    DragScene s;
    auto tabs = testing::viewsOf<ContainerTabView>(
        *TabBarOverlayManager::rootView(s.manager->panels().at("P")));
    ASSERT_EQ(tabs.size(), 3u);
    s.drop(*tabs[0], 720, 300);   // Q's left band
    s.drop(*tabs[0], 1000, 275);  // Q's centre tile
    s.drop(*tabs[0], 1290, 40);   // past Q's last tab
    s.drop(*tabs[0], 300, 275);   // the middle of its own pane: nothing
    EXPECT_EQ(s.sent,
              (std::vector<std::string>{"split 1 Q", "moveToPane 1 Q -", "moveToPane 1 Q 2"}));
    EXPECT_FALSE(s.manager->dropCompassPanel()->isVisible());
}

}  // namespace
}  // namespace orvane
