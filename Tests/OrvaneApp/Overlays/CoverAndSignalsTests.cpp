#include <gtest/gtest.h>

#include "Overlays/OpeningIndicator.h"
#include "Overlays/PreparingCover.h"
#include "Overlays/WindowHighlight.h"
#include "Sim/ManualRuntime.h"
#include "Sim/SimWindow.h"
#include "Sim/SimWindowHost.h"

namespace orvane {
namespace {

// Two displays side by side, the main one 1000 points high, text at exact widths.
struct Scene {
    Scene() {
        mainDisplay = desktop.addDisplay({.bounds = {0, 0, 1600, 1000}});
        secondDisplay = desktop.addDisplay({.bounds = {1600, 0, 1280, 800}, .name = "Side"});
        runtime.drain();
    }
    OverlayContext context() { return {runtime, host, desktop, animator, *text, theme}; }
    void advance(double seconds) { runtime.advance(seconds); }

    platform::ManualRuntime runtime;
    platform::SimDesktop desktop{runtime};
    platform::SimWindowHost host{desktop, runtime};
    ui::Animator animator{runtime};
    std::unique_ptr<ui::TextSystem> text = ui::makeFixedAdvanceTextSystem();
    ui::Theme theme;
    platform::DisplayID mainDisplay = 0, secondDisplay = 0;
};

TEST(PreparingCover, CoversEveryScreenAboveEverythingAndSwallowsClicks) {
    Scene s;
    PreparingCover cover(s.context());
    cover.begin(PreparingReason::tidying);
    for (auto [display, frame] :
         {std::pair{s.mainDisplay, platform::ScreenRect{0, 0, 1600, 1000}},
          std::pair{s.secondDisplay, platform::ScreenRect{1600, 200, 1280, 800}}}) {
        auto panel = cover.panel(display);
        ASSERT_TRUE(panel) << display;
        EXPECT_EQ(panel->frame(), frame);
        EXPECT_EQ(panel->level(), 999);
        EXPECT_FALSE(panel->ignoresMouse());
        EXPECT_TRUE(panel->isVisible());
        EXPECT_EQ(cover.view(display)->label().text(), "Tidying up\u2026");
    }
    EXPECT_TRUE(cover.view(s.mainDisplay)->ring().isSpinning());

    // The backdrop dims the corners; the pill in the middle is opaque enough to read on.
    s.advance(0.2);
    auto picture = s.host.render(cover.panel(s.mainDisplay)->number());
    EXPECT_NEAR(picture.at(5, 5)[3], 0.28 * 255, 2);
    EXPECT_GT(picture.at(800, 500)[3], 0.7 * 255);

    // A screen that goes away loses its panel at the next present.
    s.desktop.removeDisplay(s.secondDisplay);
    cover.present(PreparingReason::tidying);
    EXPECT_FALSE(cover.panel(s.secondDisplay));
    EXPECT_TRUE(cover.panel(s.mainDisplay));
}

TEST(PreparingCover, SaysItIsShownOnceAFrameThatShowsHasReachedEveryScreen) {
    Scene s;
    PreparingCover cover(s.context());
    int shown = 0;
    cover.whenShown([&] { ++shown; });  // nothing to wait for while it is down
    EXPECT_EQ(shown, 1);

    cover.begin(PreparingReason::tidying);
    cover.whenShown([&] { ++shown; });
    s.runtime.drain();  // the first frames, drawn before the fade-in has begun: clear
    EXPECT_EQ(shown, 1);
    const int redraws = s.host.counters().redraws;
    s.advance(0.02);  // one step of the fade, presented on both screens
    EXPECT_EQ(shown, 2);
    EXPECT_GE(s.host.counters().redraws, redraws + 2);
    EXPECT_GT(s.host.window(cover.panel(s.mainDisplay)->number())->presented().at(5, 5)[3], 0);

    // Up already: at once.
    cover.begin(PreparingReason::arranging);
    cover.whenShown([&] { ++shown; });
    EXPECT_EQ(shown, 3);
}

TEST(PreparingCover, StaysAtLeastItsMinimumThenFadesOut) {
    Scene s;
    PreparingCover cover(s.context());
    auto token = cover.begin(PreparingReason::restoringLayout);
    s.advance(0.1);
    cover.end(token);
    s.advance(0.24);  // 0.34 s after it appeared
    ASSERT_TRUE(cover.isUp());
    EXPECT_EQ(cover.panel(s.mainDisplay)->alpha(), 1);
    EXPECT_FALSE(cover.panel(s.mainDisplay)->ignoresMouse());
    s.advance(0.11);  // fading: a click goes through to what lies below
    ASSERT_TRUE(cover.isUp());
    EXPECT_LT(cover.panel(s.mainDisplay)->alpha(), 1);
    EXPECT_TRUE(cover.panel(s.mainDisplay)->ignoresMouse());
    s.advance(0.2);
    EXPECT_FALSE(cover.isUp());
    EXPECT_TRUE(s.host.ownWindows().empty());
}

TEST(PreparingCover, OverlappingTokensShowTheNewestAndEndWithTheLast) {
    Scene s;
    PreparingCover cover(s.context());
    auto tidying = cover.begin(PreparingReason::tidying);
    auto arranging = cover.begin(PreparingReason::arranging);
    auto restoring = cover.begin(PreparingReason::restoringLayout);
    auto label = [&] { return cover.view(s.mainDisplay)->label().text(); };
    EXPECT_EQ(label(), "Restoring the layout\u2026");

    cover.end(restoring);
    EXPECT_EQ(label(), "Arranging the workspace\u2026");  // the newest left, never table order
    EXPECT_EQ(cover.currentReason(), PreparingReason::arranging);
    cover.end(tidying);
    EXPECT_EQ(label(), "Arranging the workspace\u2026");

    // Tokens never issued or already ended change nothing.
    cover.end(tidying);
    cover.end(99);
    s.advance(1);
    EXPECT_TRUE(cover.isUp());
    EXPECT_EQ(cover.activeCount(), 1u);

    cover.end(arranging);
    s.advance(0.21);
    EXPECT_FALSE(cover.isUp());
}

TEST(PreparingCover, ABeginDuringTheFadeBringsThePanelsBack) {
    Scene s;
    PreparingCover cover(s.context());
    cover.end(cover.begin(PreparingReason::tidying));
    s.advance(0.45);  // 0.1 s into the fade-out
    auto panel = cover.panel(s.mainDisplay);
    ASSERT_TRUE(panel);
    ASSERT_LT(panel->alpha(), 1);

    ASSERT_TRUE(panel->ignoresMouse());

    auto token = cover.begin(PreparingReason::startingUp);
    EXPECT_EQ(panel->alpha(), 1);
    EXPECT_FALSE(panel->ignoresMouse());
    s.advance(1);
    EXPECT_EQ(cover.panel(s.mainDisplay), panel);  // the same panel, still up
    EXPECT_EQ(panel->alpha(), 1);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(cover.view(s.mainDisplay)->label().text(), "Arranging your workspace\u2026");

    // A begin while the dismissal waits keeps the cover as well.
    cover.end(token);
    auto again = cover.begin(PreparingReason::tidying);
    s.advance(1);
    EXPECT_TRUE(cover.isUp());
    cover.end(again);
    s.advance(0.6);
    EXPECT_FALSE(cover.isUp());
}

TEST(PreparingCover, ACoverBroughtBackFromItsFadeStaysItsMinimumAgain) {
    Scene s;
    PreparingCover cover(s.context());
    cover.end(cover.begin(PreparingReason::changingDisplayMode));
    s.advance(0.45);  // 0.1 s into the fade-out
    ASSERT_LT(cover.panel(s.mainDisplay)->alpha(), 1);

    // A quick reshuffle begun now still shows its cover for the minimum.
    cover.end(cover.begin(PreparingReason::tidying));
    s.advance(0.34);
    ASSERT_TRUE(cover.isUp());
    EXPECT_EQ(cover.panel(s.mainDisplay)->alpha(), 1);
    EXPECT_EQ(cover.panel(s.secondDisplay)->alpha(), 1);
    s.advance(0.25);
    EXPECT_FALSE(cover.isUp());
}

TEST(PreparingCover, ATokenNobodyEndsExpiresAfterEightSeconds) {
    Scene s;
    std::vector<std::string> trace;
    PreparingCover cover(s.context(), [&](const std::string& line) { trace.push_back(line); });
    cover.begin(PreparingReason::displaysChanged);
    s.advance(7.9);
    EXPECT_TRUE(cover.isUp());
    s.advance(0.11);
    EXPECT_EQ(cover.activeCount(), 0u);
    s.advance(0.2);
    EXPECT_FALSE(cover.isUp());
    ASSERT_EQ(trace.size(), 2u);
    EXPECT_EQ(trace[0], "preparing cover up (Arranging for your displays\u2026) on 2 display(s)");
    EXPECT_EQ(trace[1], "preparing cover down after 8000 ms");
}

TEST(PreparingCover, TextsAndPillLayout) {
    const std::vector<std::pair<PreparingReason, std::string>> texts{
        {PreparingReason::displaysChanged, "Arranging for your displays\u2026"},
        {PreparingReason::tidying, "Tidying up\u2026"},
        {PreparingReason::restoringLayout, "Restoring the layout\u2026"},
        {PreparingReason::arranging, "Arranging the workspace\u2026"},
        {PreparingReason::changingDisplayMode, "Rearranging the display\u2026"},
        {PreparingReason::startingUp, "Arranging your workspace\u2026"},
    };
    for (const auto& [reason, text] : texts) EXPECT_EQ(PreparingCover::labelText(reason), text);

    // ceil(label) + 94 wide, 60 high, centred on whole points.
    EXPECT_EQ(PreparingCoverView::pillFrame({0, 0, 1440, 900}, 100),
              (ui::ViewRect{623, 420, 194, 60}));
    EXPECT_EQ(PreparingCoverView::pillFrame({0, 0, 1440, 900}, 100.2),
              (ui::ViewRect{623, 420, 195, 60}));  // 622.5 rounds away from zero
}

TEST(WindowHighlight, TintFallsBackToBlueForGreyOrMissingAccents) {
    const ui::Color orange{1, 0.58, 0, 1};
    EXPECT_EQ(WindowHighlight::tint(orange), orange);
    EXPECT_EQ(WindowHighlight::tint(std::nullopt), ui::Color::systemBlue());
    EXPECT_EQ(WindowHighlight::tint(ui::Color{0.55, 0.55, 0.58, 1}), ui::Color::systemBlue());
    EXPECT_EQ(WindowHighlight::tint(ui::Color{0.8, 0.6, 0.6, 1}), (ui::Color{0.8, 0.6, 0.6, 1}));
}

TEST(WindowHighlight, FlashesOverTheRectangleAndANewerFlashTakesOver) {
    Scene s;
    s.theme.setAccent(ui::Color{0.5, 0.5, 0.5, 1});  // graphite
    WindowHighlight highlight(s.context());
    highlight.flash({100, 0, 400, 100});
    auto panel = highlight.panel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->frame(), (platform::ScreenRect{100, 900, 400, 100}));  // y flipped
    EXPECT_TRUE(panel->ignoresMouse());
    EXPECT_EQ(panel->level(), platform::WindowLevel::floating + 1);
    EXPECT_EQ(highlight.plate()->layer().backgroundColor, ui::Color::systemBlue().withAlpha(0.2));
    EXPECT_EQ(panel->alpha(), 0);
    s.advance(0.17);
    EXPECT_EQ(panel->alpha(), 1);

    s.advance(0.03);  // 0.2 s after the first
    highlight.flash({0, 500, 200, 200});
    EXPECT_EQ(panel->frame(), (platform::ScreenRect{0, 300, 200, 200}));
    s.advance(0.47);  // 0.67 s: the first flash's fade-out did nothing
    EXPECT_EQ(panel->alpha(), 1);
    EXPECT_TRUE(panel->isVisible());
    const int orderOuts = s.host.counters().orderOuts;
    s.advance(0.3);
    EXPECT_LT(panel->alpha(), 1);
    s.advance(0.3);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(s.host.counters().orderOuts, orderOuts + 1);
}

TEST(OpeningIndicator, PillLayout) {
    auto layout = OpeningIndicator::layoutPill(400, 300, 100.3);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->pill, (ui::ViewRect{96, 124, 209, 52}));  // 95.5 rounds away from zero
    EXPECT_EQ(layout->icon, (ui::ViewRect{16, 12, 28, 28}));
    EXPECT_EQ(layout->label, (ui::ViewRect{54, 16, 109, 20}));
    EXPECT_EQ(layout->spinner, (ui::ViewRect{175, 18, 16, 16}));

    // A long name: never wider than the pane less 32 points.
    EXPECT_EQ(OpeningIndicator::layoutPill(400, 300, 1000)->pill.width, 368);
    // A pane narrower than 132 points: 32 points narrower, the label width never below 0.
    auto narrow = OpeningIndicator::layoutPill(100, 300, 50);
    ASSERT_TRUE(narrow);
    EXPECT_EQ(narrow->pill.width, 68);
    EXPECT_EQ(narrow->label.width, 0);
    // At 32 points or less there is no room for a pill: none rather than a negative size.
    EXPECT_FALSE(OpeningIndicator::layoutPill(32, 300, 50));
    EXPECT_FALSE(OpeningIndicator::layoutPill(20, 300, 50));
}

TEST(OpeningIndicator, ShowsOverThePaneAndTimesOutPerShowing) {
    Scene s;
    OpeningIndicator indicator(s.context());
    indicator.show({0, 0, 800, 600}, "Notes", std::string("/usr/share/applications/notes.desktop"));
    auto panel = indicator.panel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->frame(), (platform::ScreenRect{0, 400, 800, 600}));
    EXPECT_TRUE(panel->ignoresMouse());
    EXPECT_EQ(indicator.label()->text(), "Opening Notes\u2026");
    ASSERT_TRUE(indicator.icon()->layer().contents);
    EXPECT_EQ(indicator.icon()->layer().contents->bitmap()->width(), 56);  // 28 pt at scale 2
    EXPECT_TRUE(indicator.spinner()->isSpinning());

    s.advance(10);
    indicator.show({0, 0, 400, 300}, "Mail", std::nullopt);
    EXPECT_FALSE(indicator.icon()->layer().contents);
    s.advance(3.2);  // 13.2 s after the first: its time-out did nothing
    EXPECT_TRUE(panel->isVisible());
    s.advance(10);  // 13.2 s after the second
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(indicator.spinner()->isSpinning());
}

TEST(OpeningIndicator, ShowRightAfterDismissStaysAndDismissWhenHiddenDoesNothing) {
    Scene s;
    OpeningIndicator indicator(s.context());
    indicator.dismiss();  // nothing shown yet
    EXPECT_FALSE(indicator.panel());

    indicator.show({0, 0, 800, 600}, "Notes", std::nullopt);
    s.advance(0.2);
    indicator.dismiss();
    indicator.show({0, 0, 800, 600}, "Notes", std::nullopt);
    s.advance(1);
    EXPECT_TRUE(indicator.panel()->isVisible());
    EXPECT_EQ(indicator.panel()->alpha(), 1);

    // A very long name is cut at its tail within the label.
    indicator.show({0, 0, 300, 200}, std::string(200, 'x'), std::nullopt);
    EXPECT_LE(indicator.pill()->frame().width, 268);
    const std::string shown = indicator.label()->shownText();
    EXPECT_EQ(shown.substr(shown.size() - 3), "\u2026");

    // A sliver of a pane gets the dimmed panel without a pill.
    indicator.show({0, 0, 20, 200}, "Notes", std::nullopt);
    EXPECT_TRUE(indicator.pill()->isHidden());
    s.advance(14);
    const int orderOuts = s.host.counters().orderOuts;
    indicator.dismiss();
    s.advance(1);
    EXPECT_EQ(s.host.counters().orderOuts, orderOuts);
}

}  // namespace
}  // namespace orvane
