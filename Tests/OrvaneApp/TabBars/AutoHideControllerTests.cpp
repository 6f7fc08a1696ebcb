#include "TabBars/AutoHideController.h"

#include <gtest/gtest.h>

#include "TabBarScene.h"

namespace orvane {
namespace {

using testing::TabBarScene;

struct AutoHideScene : TabBarScene {
    AutoHideScene() {
        render({bar("P", {1, 2}, 0, 0, true)}, table);
        autoHide = manager->autoHide();
        panel = manager->panels().at("P");
        barFrame = autoHide->entries().at("P").barFrame;
    }
    void pointerAt(double x, double y) { movePointer(x, y); }
    void pointerOnBar() { pointerAt(barFrame.x + 50, barFrame.y + 10); }
    void pointerAway() { pointerAt(barFrame.x + 50, barFrame.y - 200); }
    bool revealed() { return autoHide->entries().at("P").revealed; }

    WindowTable table = windows({1, 2});
    AutoHideController* autoHide = nullptr;
    std::shared_ptr<platform::Window> panel;
    platform::ScreenRect barFrame;
};

TEST(AutoHideController, TheStripRevealsAndLeavingHidesAfterTheDelay) {
    AutoHideScene s;
    const auto& entry = s.autoHide->entries().at("P");
    EXPECT_FALSE(s.panel->isVisible());
    EXPECT_TRUE(entry.hotZone->isVisible());
    EXPECT_EQ(entry.hotZone->frame(),
              (platform::ScreenRect{s.barFrame.x, s.barFrame.y + s.barFrame.height - 3,
                                    s.barFrame.width, 3}));
    s.pointerOnBar();
    s.autoHide->reveal("P");
    EXPECT_TRUE(s.panel->isVisible());
    EXPECT_EQ(s.panel->frame().y, s.barFrame.y + s.barFrame.height);  // starts above its place
    s.runtime.advance(0.2);
    EXPECT_EQ(s.panel->frame(), s.barFrame);
    EXPECT_EQ(s.panel->alpha(), 1);

    // Within 12 pt below the bar it stays, however long.
    s.pointerAt(s.barFrame.x + 50, s.barFrame.y - 11);
    s.runtime.advance(2.98);
    EXPECT_TRUE(s.revealed());

    // Away: the watcher schedules the hide; 0.45 s later it slides off and is ordered out.
    s.pointerAway();  // at 3.18 s; the watcher looks at 3.2 s
    s.runtime.advance(0.1);
    EXPECT_TRUE(s.autoHide->hasPendingHide("P"));
    s.runtime.advance(0.3);
    EXPECT_TRUE(s.revealed());
    s.runtime.advance(0.1);  // 3.2 + 0.45 has passed
    EXPECT_FALSE(s.revealed());
    EXPECT_TRUE(s.panel->isVisible());  // sliding
    s.runtime.advance(0.2);
    EXPECT_FALSE(s.panel->isVisible());
    EXPECT_FALSE(s.autoHide->isWatching("P"));
}

TEST(AutoHideController, ComingBackInTimeKeepsTheBar) {
    AutoHideScene s;
    s.pointerOnBar();
    s.autoHide->reveal("P");
    s.runtime.advance(0.3);
    s.autoHide->scheduleHide("P");  // the pointer left the bar
    s.runtime.advance(0.3);
    s.autoHide->cancelHide("P");  // and came back
    s.runtime.advance(2);
    EXPECT_TRUE(s.revealed());
    EXPECT_EQ(s.panel->alpha(), 1);
    // Touching the strip of a shown bar only cancels a pending hide.
    s.autoHide->scheduleHide("P");
    s.autoHide->reveal("P");
    EXPECT_FALSE(s.autoHide->hasPendingHide("P"));
    EXPECT_EQ(s.panel->frame(), s.barFrame);
}

TEST(AutoHideController, ADraggedTabHoldsEveryBar) {
    AutoHideScene s;
    s.autoHide->reveal("P");
    s.runtime.advance(0.3);
    s.manager->beginDragGhost("Editor", nullptr, {10, 10});
    s.pointerAway();
    s.runtime.advance(5);
    EXPECT_TRUE(s.revealed());
    s.manager->endDragVisuals();
    s.runtime.advance(0.2 + 0.45 + 0.2);
    EXPECT_FALSE(s.revealed());
}

TEST(AutoHideController, ARevealDuringTheHideSlideKeepsTheBar) {
    AutoHideScene s;
    s.autoHide->reveal("P");
    s.runtime.advance(0.3);
    s.pointerAway();
    s.runtime.advance(0.2 + 0.45 + 0.05);  // hide slide under way
    ASSERT_FALSE(s.revealed());
    s.pointerOnBar();
    s.autoHide->reveal("P");
    s.runtime.advance(1);
    EXPECT_TRUE(s.panel->isVisible());
    EXPECT_EQ(s.panel->frame(), s.barFrame);
}

TEST(AutoHideController, ARenderThatMovesTheBarPlacesItWithoutAnimation) {
    AutoHideScene s;
    s.render({TabBarScene::bar("P", {1, 2}, 0, 100, true)}, s.table);
    const auto& entry = s.autoHide->entries().at("P");
    EXPECT_EQ(entry.barFrame.x, s.barFrame.x + 100);
    EXPECT_FALSE(s.panel->isVisible());  // hidden stays hidden
    s.autoHide->reveal("P");
    s.runtime.advance(0.3);
    s.render({TabBarScene::bar("P", {1, 2}, 0, 200, true)}, s.table);
    EXPECT_EQ(s.panel->frame().x, s.barFrame.x + 200);  // at once
    EXPECT_TRUE(s.panel->isVisible());

    // A bar no longer auto-hidden leaves the controller and its strip goes.
    auto strip = entry.hotZone;
    s.render({TabBarScene::bar("P", {1, 2}, 0, 200, false)}, s.table);
    EXPECT_FALSE(s.autoHide->entries().count("P"));
    EXPECT_FALSE(strip->isVisible());
}

}  // namespace
}  // namespace orvane
