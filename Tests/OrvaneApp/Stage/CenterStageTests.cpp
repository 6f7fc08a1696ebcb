#include "Stage/CenterStage.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "../TabBars/TabBarScene.h"
#include "Geometry/PaneLayoutEngine.h"
#include "TestSupport/StateBuilder.h"
#include "WindowList.h"
#include "Windows/ListedWindow.h"

namespace orvane {
namespace {

using namespace orvane::testing;

constexpr platform::Pid editor = 40, other = 50, us = 7;

// The tab bar scene's 1440 x 900 display, two panes of two tabs each, windows of "Editor"
// opened on the sim where the layout puts them; pane B can be centred.
struct StageScene : TabBarScene {
    StageScene() {
        desktop.setOwnPid(us);
        display.uuid = "D1";
        display.frame = {0, 0, 1440, 900};
        display.visibleFrame = {0, 25, 1440, 875};
        display.isMain = true;
        for (int i = 0; i < 4; ++i) ids.push_back(desktop.openWindow({.pid = editor}));
        runtime.drain();
    }

    OrvaneState state(bool centred) const {
        DisplayLayout layout =
            tiledLayout(hsplit("S", 0.5, leaf("A", {ids[0], ids[1]}), leaf("B", {ids[2], ids[3]})));
        if (centred) layout.centeredPaneID = "B";
        return StateBuilder()
            .display(display)
            .workspace("W1", "Main")
            .layout("W1", "D1", layout)
            .windows("W1", "D1", {ids[0], ids[1], ids[2], ids[3]})
            .build();
    }

    /// Lays the state out as the chrome pass would: windows where the engine puts them, the
    /// bars drawn, the stage updated.
    void show(const OrvaneState& s) {
        auto resolved =
            PaneLayoutEngine::computeLayout(s.activeLayouts().at("D1"), display.visibleFrame);
        for (const auto& [id, frame] : resolved->visibleWindowFrames) desktop.moveWindow(id, frame);
        for (auto id : resolved->hiddenTabWindowIDs) desktop.moveWindow(id, {5000, 5000, 400, 300});
        render(resolved->tabBars, windows({ids[0], ids[1], ids[2], ids[3]}));
        runtime.drain();
        stage.update(s, manager.get());
    }

    std::vector<platform::WindowNumber> zOrder() {
        std::vector<platform::WindowNumber> out;
        const auto rows = desktop.copyWindowInfo(platform::WindowList::optionOnScreenOnly, 0);
        for (const auto& row : *rows)
            if (auto w = ListedWindow::fromRow(row)) out.push_back(w->id);
        return out;
    }
    std::ptrdiff_t depth(platform::WindowNumber number) {
        auto z = zOrder();
        return std::find(z.begin(), z.end(), number) - z.begin();
    }
    platform::ScreenPoint screen(double x, double y) { return {x, 900 - y}; }
    CenterStage::Order order() {
        const auto& c = stage.staged().at("D1");
        auto tray = manager->framePanels().find("B");
        return stage.order(c, editor,
                           tray == manager->framePanels().end()
                               ? std::nullopt
                               : std::optional<std::uint32_t>(tray->second->number()),
                           {ids[2], ids[3]}, display.frame);
    }

    DisplayInfo display;
    std::vector<platform::WindowNumber> ids;
    CenterStage stage{
        OverlayContext{runtime, host, desktop, services.animator, *services.text, services.theme},
        desktop, host, us};
};

TEST(CenterStage, StagesBelowTheCentredWindowAndPutsEverythingBack) {
    StageScene s;
    s.show(s.state(true));
    const platform::WindowNumber centred = s.ids[2];
    ASSERT_EQ(s.stage.staged().count("D1"), 1u);
    auto dim = s.stage.dim("D1");
    ASSERT_TRUE(dim);
    EXPECT_EQ(dim->frame(), (platform::ScreenRect{0, 0, 1440, 875}));
    EXPECT_EQ(dim->level(), 0);
    EXPECT_EQ(dim->alpha(), 0);
    s.runtime.advance(CenterStage::fadeDuration + 0.05);
    EXPECT_EQ(dim->alpha(), 1);

    // Front to back at level 0: the centred window, its tray, the dim, the lowered bar.
    auto trayB = s.manager->framePanels().at("B");
    auto barA = s.manager->panels().at("A");
    auto barB = s.manager->panels().at("B");
    EXPECT_EQ(s.depth(trayB->number()), s.depth(centred) + 1);
    EXPECT_EQ(s.depth(dim->number()), s.depth(centred) + 2);
    EXPECT_EQ(s.depth(barA->number()), s.depth(centred) + 3);
    EXPECT_EQ(barA->level(), 0);
    EXPECT_EQ(barB->level(), platform::WindowLevel::floating);
    EXPECT_EQ(trayB->level(), 0);
    EXPECT_TRUE(trayB->ignoresMouse());
    EXPECT_EQ(s.stage.lowered().at("D1"), (std::set<std::string>{"A"}));
    EXPECT_EQ(s.order(), CenterStage::Order::inOrder());

    // Staging again changes nothing on screen.
    const auto before = s.zOrder();
    s.stage.update(s.state(true), s.manager.get());
    EXPECT_EQ(s.zOrder(), before);

    // Put back: the dim fades out, the bar and the tray return to their levels.
    s.show(s.state(false));
    EXPECT_TRUE(s.stage.staged().empty());
    EXPECT_EQ(barA->level(), platform::WindowLevel::floating);
    EXPECT_EQ(trayB->level(), TabBarOverlayManager::trayLevel());
    EXPECT_FALSE(trayB->ignoresMouse());
    EXPECT_TRUE(dim->isVisible());
    s.runtime.advance(CenterStage::fadeDuration + 0.01);
    EXPECT_FALSE(dim->isVisible());
    EXPECT_EQ(s.stage.dim("D1"), dim);  // kept for the next staging
}

TEST(CenterStage, RestagingDuringTheFadeOutKeepsTheDim) {
    StageScene s;
    s.show(s.state(true));
    s.runtime.advance(CenterStage::fadeDuration + 0.05);
    auto dim = s.stage.dim("D1");
    s.show(s.state(false));
    s.runtime.advance(0.1);
    s.show(s.state(true));
    EXPECT_EQ(dim->alpha(), 1);
    s.runtime.advance(0.3);
    EXPECT_TRUE(dim->isVisible());
    EXPECT_EQ(dim->alpha(), 1);
}

TEST(CenterStage, OrderCheckReadsTheWindowsAboveTheDim) {
    StageScene s;
    s.show(s.state(true));
    const platform::WindowNumber centred = s.ids[2];

    // The editor's own window above the centred one is fine; another application's is not.
    s.desktop.bringToFront(s.ids[0]);
    EXPECT_EQ(s.order(), CenterStage::Order::inOrder());
    auto intruder = s.desktop.openWindow({.pid = other, .frame = {300, 300, 400, 300}});
    s.desktop.bringToFront(intruder);
    EXPECT_EQ(s.order(), CenterStage::Order::coveredBy(other));
    // Between the centred window and the dim: a restack mends it.
    s.desktop.orderWindow(intruder, centred, false);
    EXPECT_EQ(s.order(), CenterStage::Order::outOfOrder());
    // Only 29 pt of it on the display: ignored.
    s.desktop.moveWindow(intruder, {1411, 300, 400, 300});
    EXPECT_EQ(s.order(), CenterStage::Order::inOrder());

    // Our own panel at level 0 above the dim breaks the order; so does a hidden dim.
    auto panel = s.host.makeWindow({100, 100, 300, 300}, 0);
    panel->orderFront();
    EXPECT_EQ(s.order(), CenterStage::Order::outOfOrder());
    panel->orderOut();
    EXPECT_EQ(s.order(), CenterStage::Order::inOrder());
    s.stage.dim("D1")->orderOut();
    EXPECT_EQ(s.order(), CenterStage::Order::outOfOrder());
}

TEST(CenterStage, DimClicksFocusInsideTheContainerAndDismissOutside) {
    StageScene s;
    s.show(s.state(true));
    s.runtime.advance(CenterStage::fadeDuration + 0.05);
    std::vector<std::string> calls;
    s.stage.onDismiss = [&](const std::string& uuid) { calls.push_back("dismiss " + uuid); };
    s.stage.onContainerClick = [&](const std::string& uuid) {
        calls.push_back("container " + uuid);
    };
    const Rect c = s.stage.staged().at("D1").containerFrame;
    const Rect window = *s.desktop.frame(s.ids[2]);
    // The container's inset around the window lies over the dim; so do its far edges.
    ASSERT_LT(c.x, window.x);
    s.input.click(s.screen(c.x + 1, c.midY()));
    s.input.click(s.screen(c.maxX(), c.maxY()));
    s.input.click(s.screen(c.maxX() + 1, c.midY()));
    s.input.click(s.screen(20, 850));
    EXPECT_EQ(calls, (std::vector<std::string>{"container D1", "container D1", "dismiss D1",
                                               "dismiss D1"}));
}

}  // namespace
}  // namespace orvane
