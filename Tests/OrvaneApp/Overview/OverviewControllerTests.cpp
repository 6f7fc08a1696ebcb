// The Overview in the program as its entry assembles it, over the simulated desktop on
// virtual time: opened through the request handler, driven with the sim's pointer and keys,
// and read back from the published model and the panels.

#include <gmock/gmock.h>

#include <cmath>

#include "Capture/BackdropCapture.h"
#include "Daemon/OverviewSurface.h"
#include "Overlays/TextLabel.h"
#include "Overview/OverviewController.h"
#include "Sim/EventInjector.h"
#include "Sim/SimCaptureService.h"
#include "Sim/SimMemoryPressure.h"
#include "TestSupport/SimProgram.h"

namespace orvane::testing {
namespace {

using platform::InputEvent;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

/// One 1600 × 900 display (a 25-point menu band) with two editor windows, the program with its
/// interface and pictures from the sim's capture service.
struct OverviewOnScreen : ::testing::Test, SimProgram {
    platform::DisplayID display =
        desktop.addDisplay(platform::SimDisplaySpec{{0, 0, 1600, 900}, "Main", "MAIN"});
    platform::Pid editor = launchApp();
    platform::WindowNumber first = openWindow(editor, {100, 100, 600, 400}, "First");
    platform::WindowNumber second = openWindow(editor, {800, 100, 600, 400}, "Second");
    platform::EventInjector input{host};

    OverviewOnScreen() = default;

    void start(bool headless = false) {
        SimProgram::start({.headless = headless});
        if (headless) return;
        controller->handle(
            IPCRequest{"tile", commands::SetDisplayMode{"MAIN", DisplayMode::tiled}});
        runtime.advance(1);
    }
    OverviewController& overview() { return *controller->overviewController(); }
    void request(OrvaneCommand command) {
        EXPECT_TRUE(controller->handle(IPCRequest{"r", std::move(command)}).ok);
        runtime.drain();
    }
    void toggle() { request(commands::ToggleOverview{}); }
    OverviewPanel& panel() { return *overview().panels().at("MAIN"); }
    const OverviewStage& stage() { return overview().stages().at("MAIN"); }
    OverviewTileView& tile(platform::WindowNumber window) {
        for (const auto& card : stage().cards)
            for (const auto& tile : card->tiles())
                if (tile->windowID == window) return *tile;
        ADD_FAILURE() << "no tile of " << window;
        return *stage().cards.front()->tiles().front();
    }
    /// Where a view's centre is on screen (y up).
    platform::ScreenPoint centre(const ui::View& view) {
        const ui::ViewPoint p = panel().content()->root().convert(
            {view.frame().width / 2, view.frame().height / 2}, &view);
        const auto frame = panel().window()->frame();
        return {frame.x + p.x, frame.y + p.y};
    }
    void key(std::uint16_t code, std::uint32_t modifiers = 0) {
        InputEvent e;
        e.type = InputEvent::Type::keyDown;
        e.keyCode = code;
        e.modifiers = modifiers;
        input.inject(e);
        runtime.drain();
    }
    void moveMouse(platform::ScreenPoint at) {
        InputEvent e;
        e.type = InputEvent::Type::mouseMoved;
        e.location = at;
        input.inject(e);
        runtime.drain();
    }
    bool panelShown() { return panel().window()->isVisible(); }
};

TEST_F(OverviewOnScreen, TheToggleCoversTheDisplayWithItsWorkspaceAndClosesWithTheFade) {
    start();
    toggle();
    ASSERT_TRUE(overview().isVisible());
    const auto& window = *panel().window();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.frame(), (platform::ScreenRect{0, 0, 1600, 900}));
    EXPECT_EQ(window.level(), platform::WindowLevel::popUpMenu);
    EXPECT_EQ(window.collectionBehavior(), 257u);
    EXPECT_FALSE(window.hasShadow());
    EXPECT_TRUE(window.isKey());
    EXPECT_EQ(stage().workspaceID, "1");
    EXPECT_EQ(stage().cards.size(), 2u);
    // The strip 22 points below the 25-point menu band, the fade in over 0.18 s.
    const auto strip = overview().strips().at("MAIN")->frame();
    EXPECT_DOUBLE_EQ(strip.y, 900 - 25 - 22 - strip.height);
    runtime.advance(0.2);
    EXPECT_DOUBLE_EQ(window.alpha(), 1);

    toggle();
    EXPECT_FALSE(overview().isVisible());
    // Both windows' cards fly back: the longer fade.
    EXPECT_DOUBLE_EQ(overview().lastFadeOut(), OverviewController::fadeOutWithFlights);
    runtime.advance(0.1);
    EXPECT_TRUE(panelShown());
    runtime.advance(0.3);
    EXPECT_FALSE(panelShown());
    EXPECT_EQ(panel().content(), nullptr);
    EXPECT_THAT(overview().stages(), IsEmpty());
}

TEST_F(OverviewOnScreen, ASecondOpeningDuringTheFadeStaysShownWithFreshContent) {
    start();
    toggle();
    runtime.advance(0.2);
    toggle();
    runtime.advance(0.05);
    toggle();
    ASSERT_TRUE(overview().isVisible());
    runtime.advance(1);
    EXPECT_TRUE(panelShown());
    EXPECT_NE(panel().content(), nullptr);
    EXPECT_EQ(stage().cards.size(), 2u);
    EXPECT_DOUBLE_EQ(panel().window()->alpha(), 1);
}

TEST_F(OverviewOnScreen, AClickOnATileClosesAtOnceAndFocusesItsWindow) {
    start();
    toggle();
    runtime.advance(0.5);
    input.click(centre(tile(second)));
    runtime.advance(0.5);
    EXPECT_FALSE(overview().isVisible());
    EXPECT_FALSE(panelShown());
    EXPECT_EQ(desktop.mainWindow(editor), second);
}

TEST_F(OverviewOnScreen, KeysMoveTheSelectionActivateAndClose) {
    start();
    toggle();
    runtime.advance(0.5);
    // With a modifier the arrow is not the Overview's; plain it selects.
    key(ui::KeyCode::right, platform::ModifierFlag::shift);
    EXPECT_EQ(panel().focusedTile(), nullptr);
    key(ui::KeyCode::right);
    OverviewTileView* selected = panel().focusedTile();
    ASSERT_NE(selected, nullptr);
    EXPECT_TRUE(selected->keyboardFocused);
    // The selection survives a reload of the same workspace, on the rebuilt tile.
    const uint32_t window = selected->windowID;
    const ui::ViewWindowContent* before = panel().content();
    controller->overview()->reload(controller->lockedState(), false);
    EXPECT_NE(panel().content(), before);
    ASSERT_NE(panel().focusedTile(), nullptr);
    EXPECT_EQ(panel().focusedTile()->windowID, window);
    EXPECT_TRUE(panel().focusedTile()->keyboardFocused);
    // The pointer's least move drops it.
    moveMouse({3, 3});
    moveMouse({4, 3});
    EXPECT_FALSE(panel().focusedTile() && panel().focusedTile()->keyboardFocused);

    key(ui::KeyCode::right);
    const uint32_t chosen = panel().focusedTile()->windowID;
    key(ui::KeyCode::returnKey);
    EXPECT_FALSE(overview().isVisible());
    runtime.advance(0.5);
    EXPECT_EQ(desktop.mainWindow(editor), chosen);

    for (std::uint16_t closing : {ui::KeyCode::escape, ui::KeyCode::space}) {
        SCOPED_TRACE(closing);
        toggle();
        runtime.advance(0.5);
        key(closing, platform::ModifierFlag::command);
        EXPECT_TRUE(overview().isVisible());
        key(closing);
        EXPECT_FALSE(overview().isVisible());
        // The closing fade, not the immediate close.
        EXPECT_TRUE(panelShown());
        runtime.advance(0.5);
        EXPECT_FALSE(panelShown());
    }
}

TEST_F(OverviewOnScreen, APillSwitchesTheDesktopWithTheOverviewOpen) {
    start();
    toggle();
    runtime.advance(0.5);
    const auto& pills = overview().strips().at("MAIN")->pills();
    ASSERT_GE(pills.size(), 2u);
    input.click(centre(*pills[1].view));
    runtime.advance(0.5);
    EXPECT_EQ(controller->publishedState().activeWorkspaceID, "2");
    EXPECT_TRUE(overview().isVisible());
    EXPECT_EQ(stage().workspaceID, "2");
    EXPECT_THAT(stage().cards, IsEmpty());
}

TEST_F(OverviewOnScreen, AnEmptyWorkspaceOffersItsPaletteWhereTheArrowsSelectNothing) {
    start();
    request(commands::SwitchWorkspace{"2"});
    runtime.advance(1);
    toggle();
    runtime.advance(0.5);
    const OverviewStage& page = stage();
    ASSERT_TRUE(page.palette);
    std::vector<std::pair<std::string, double>> labels;
    for (const auto& view : page.view->subviews())
        if (auto* label = dynamic_cast<TextLabel*>(view.get()))
            labels.emplace_back(label->text(), label->frame().y);
    // c = nearest(900 × 0.64) = 576.
    EXPECT_THAT(labels, ElementsAre(std::pair<std::string, double>{"Dev is empty", 622},
                                    std::pair<std::string, double>{
                                        "Open an app here, or drag a window onto a workspace "
                                        "above",
                                        596}));
    EXPECT_DOUBLE_EQ(page.palette->topY, 576);
    EXPECT_DOUBLE_EQ(page.palette->frame().x, 520);
    EXPECT_DOUBLE_EQ(page.palette->frame().y + page.palette->frame().height, 576);
    EXPECT_EQ(page.palette->omnibox().field().placeholder(), "Open an app on Dev\u2026");
    // Its card takes the dark appearance's colours while the theme is light.
    ui::Theme theme;
    ASSERT_EQ(theme.appearance(), ui::Appearance::light);
    const auto dark = theme.color("windowBackgroundColor", ui::Appearance::dark);
    const auto light = theme.color("windowBackgroundColor", ui::Appearance::light);
    ASSERT_TRUE(dark && light && *dark != *light);
    ASSERT_FALSE(page.palette->subviews().empty());
    EXPECT_EQ(page.palette->subviews().front()->layer().backgroundColor, dark->withAlpha(0.94));
    key(ui::KeyCode::right);
    EXPECT_EQ(panel().focusedTile(), nullptr);
    EXPECT_TRUE(overview().isVisible());
}

TEST_F(OverviewOnScreen, OtherWindowsAndSwipesMeetTheShownOverview) {
    start();
    toggle();
    runtime.advance(0.5);
    // An untracked swipe switches under the open Overview.
    request(commands::SwipeWorkspace{true, false});
    runtime.advance(0.5);
    EXPECT_EQ(controller->publishedState().activeWorkspaceID, "2");
    EXPECT_TRUE(overview().isVisible());
    EXPECT_EQ(stage().workspaceID, "2");
    // The App Pins window comes up over a closed one.
    EXPECT_TRUE(ui.chooseStatusMenuItem("App Pins\u2026"));
    runtime.drain();
    EXPECT_FALSE(overview().isVisible());
}

TEST_F(OverviewOnScreen, CachedPicturesGoAfterFiveMinutesClosedOrUnderPressure) {
    start();
    toggle();
    runtime.advance(1);
    ASSERT_EQ(overview().thumbnails().frames().size(), 2u);
    // Under pressure while shown only the windows on screen keep theirs (all of them here).
    // The sim's source reaches the controller as the program assembles it.
    pressure.fire(platform::MemoryPressureLevel::warning);
    runtime.drain();
    EXPECT_EQ(overview().thumbnails().frames().size(), 2u);
    pressure.fire(platform::MemoryPressureLevel::normal);
    runtime.drain();
    toggle();
    runtime.advance(200);
    EXPECT_EQ(overview().thumbnails().frames().size(), 2u);
    // Opening before the 300 s keeps the cache and the expiry does nothing.
    toggle();
    runtime.advance(0.5);
    toggle();
    runtime.advance(299);
    EXPECT_EQ(overview().thumbnails().frames().size(), 2u);
    runtime.advance(2);
    EXPECT_THAT(overview().thumbnails().frames(), IsEmpty());

    toggle();
    runtime.advance(1);
    toggle();
    runtime.advance(1);
    ASSERT_EQ(overview().thumbnails().frames().size(), 2u);
    pressure.fire(platform::MemoryPressureLevel::critical);
    runtime.drain();
    EXPECT_THAT(overview().thumbnails().frames(), IsEmpty());
}

/// Marks a window see-through for the capture passes, as a picture with a clear share does.
struct SeeThrough {
    explicit SeeThrough(platform::WindowNumber window) : window(window) {
        std::lock_guard guard(BackdropCapture::lock());
        BackdropCapture::seeThrough().insert(window);
    }
    ~SeeThrough() {
        std::lock_guard guard(BackdropCapture::lock());
        BackdropCapture::seeThrough().erase(window);
    }
    platform::WindowNumber window;
};

TEST_F(OverviewOnScreen, ASeeThroughTargetIsRetakenTwiceAndClosingStopsTheRetakes) {
    start();
    auto captured = [&] { return captures.requests().size(); };
    // Without a see-through target one pass is all.
    toggle();
    runtime.advance(0.1);
    const std::size_t onePass = captured();
    ASSERT_GT(onePass, 0u);
    runtime.advance(3);
    EXPECT_EQ(captured(), onePass);
    toggle();
    runtime.advance(1);

    SeeThrough clear(first);
    std::size_t before = captured();
    toggle();
    runtime.advance(0.1);
    const std::size_t pass = captured() - before;
    ASSERT_GT(pass, 0u);
    runtime.advance(0.1);
    EXPECT_EQ(captured() - before, pass);  // the first retake waits 0.3 s
    runtime.advance(0.3);
    const std::size_t afterFirst = captured();
    EXPECT_GT(afterFirst, before + pass);
    runtime.advance(1);  // the second, 0.9 s after the first
    const std::size_t afterSecond = captured();
    EXPECT_GT(afterSecond, afterFirst);
    runtime.advance(5);  // and no third
    EXPECT_EQ(captured(), afterSecond);
    toggle();
    runtime.advance(1);

    // Closed while a retake waits: nothing more is captured.
    before = captured();
    toggle();
    runtime.advance(0.1);
    toggle();
    runtime.advance(5);
    EXPECT_EQ(captured() - before, pass);
}

TEST_F(OverviewOnScreen, ASecondRequestLeavesNothingOfTheFirstToDeliver) {
    start();
    // Pictures take 0.5 s: the first request's are still on their way when the second starts.
    captures.setCompletion(platform::SimCaptureService::Completion::deferred, 0.5);
    toggle();
    runtime.advance(0.2);
    overview().startThumbnailCapture({second}, false);
    runtime.advance(0.35);  // the first request's pictures come back now
    EXPECT_THAT(overview().thumbnails().frames(), IsEmpty());
    runtime.advance(0.3);
    EXPECT_EQ(overview().thumbnails().frames().size(), 1u);
    EXPECT_EQ(overview().thumbnails().frames().count(second), 1u);
}

TEST_F(OverviewOnScreen, HoverFollowsThePointerFromTileToTileAndNothingWhileClosed) {
    start();
    toggle();
    runtime.advance(1);
    moveMouse(centre(tile(first)));
    EXPECT_EQ(overview().live().hovered(), std::optional<platform::WindowNumber>(first));
    moveMouse(centre(tile(second)));
    EXPECT_EQ(overview().live().hovered(), std::optional<platform::WindowNumber>(second));
    overview().hoverChanged(std::nullopt);
    EXPECT_EQ(overview().live().hovered(), std::nullopt);
    toggle();
    runtime.advance(1);
    overview().hoverChanged(first);
    EXPECT_EQ(overview().live().hovered(), std::nullopt);
}

TEST_F(OverviewOnScreen, TilesAskForPicturesAtTheirScreensScale) {
    OverviewDisplay display;
    display.screen = {0, 0, 1440, 900};
    OverviewCard card;
    card.tiles = {{7, 0, {10, 10, 300, 200}}};
    display.cards = {card};
    platform::Screen doubled;
    doubled.frame = {0, 0, 1440, 900};
    doubled.backingScaleFactor = 2;
    platform::Screen single = doubled;
    single.backingScaleFactor = 1;
    platform::Screen elsewhere = single;
    elsewhere.frame.x = 1;
    const struct {
        std::vector<platform::Screen> screens;
        platform::Size size;
    } cases[] = {{{doubled}, {660, 440}}, {{single}, {330, 220}}, {{elsewhere}, {660, 440}}};
    for (const auto& c : cases) {
        const auto sizes = OverviewController::tilePixelSizes({display}, c.screens);
        ASSERT_EQ(sizes.count(7), 1u);
        EXPECT_NEAR(sizes.at(7).width, c.size.width, 1e-9);
        EXPECT_NEAR(sizes.at(7).height, c.size.height, 1e-9);
    }
}

TEST_F(OverviewOnScreen, ReloadsRebuildUnlessThePageIsAlreadyShownAndFollowTheDisplays) {
    start();
    toggle();
    runtime.advance(0.5);
    // A workspace a page already switched to keeps the shown stage: the pager's commit
    // asks for the switch, whose reload adopts the sliding page.
    const ui::ViewWindowContent* shown = panel().content();
    overview().beginPaging(true, controller->publishedState());
    overview().endPaging(-0.3f, -2);
    EXPECT_EQ(controller->publishedState().activeWorkspaceID, "2");
    EXPECT_EQ(panel().content(), shown);
    EXPECT_FALSE(overview().adoptedWorkspaceID);
    runtime.advance(1);
    EXPECT_EQ(stage().workspaceID, "2");
    EXPECT_EQ(panel().content(), shown);
    // Otherwise the same workspace is rebuilt.
    controller->overview()->reload(controller->lockedState(), false);
    EXPECT_NE(panel().content(), shown);

    // A display plugged in gains a panel at the next reload, and loses it once unplugged.
    const auto other =
        desktop.addDisplay(platform::SimDisplaySpec{{1600, 0, 1280, 800}, "Side", "SIDE"});
    runtime.advance(3);
    controller->overview()->reload(controller->lockedState(), false);
    ASSERT_EQ(overview().panels().count("SIDE"), 1u);
    const auto side = overview().panels().at("SIDE")->window();
    EXPECT_EQ(side->frame(), (platform::ScreenRect{1600, 100, 1280, 800}));
    desktop.removeDisplay(other);
    runtime.advance(3);
    controller->overview()->reload(controller->lockedState(), false);
    EXPECT_EQ(overview().panels().count("SIDE"), 0u);
    EXPECT_FALSE(side->isVisible());
}

TEST_F(OverviewOnScreen, AHeadlessDaemonAnswersTheToggleWithoutAnOverview) {
    start(true);
    EXPECT_EQ(controller->overviewController(), nullptr);
    toggle();
}

}  // namespace
}  // namespace orvane::testing
