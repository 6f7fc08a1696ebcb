// The voice status panel: what each phase shows and for how long, Undo, and where the panel
// goes (a pure layout from measured text, then on the sim's screens).

#include <gtest/gtest.h>

#include "Sim/EventInjector.h"
#include "Sim/ManualRuntime.h"
#include "Sim/SimDesktop.h"
#include "Sim/SimWindowHost.h"
#include "TextSystem.h"
#include "Voice/VoiceHUD.h"

namespace orvane {
namespace {

using Phase = VoiceHUD::Phase;

// The delay of a done phase depends on undo: 6 s when it is offered, 2.5 s when not. Listening and
// working have no delay and stay until something else replaces them.
TEST(VoiceHUDLook, EveryPhaseShowsItsStatusColourUndoAndDelay) {
    struct Case {
        Phase phase;
        const char* status;
        const char* colour;
        const char* message;
        bool undo;
        std::optional<double> hide;
    };
    const std::vector<Case> cases = {
        {Phase::listening(""), "\u25CF Listening", "systemRedColor", "Say what you want\u2026",
         false, std::nullopt},
        {Phase::listening("switch to"), "\u25CF Listening", "systemRedColor", "switch to", false,
         std::nullopt},
        {Phase::working("tidy"), "Working\u2026", "secondaryLabelColor", "tidy", false,
         std::nullopt},
        {Phase::done("Tidied", true), "Done", "systemGreenColor", "Tidied", true, 6.0},
        {Phase::done("Switched to Dev", false), "Done", "systemGreenColor", "Switched to Dev",
         false, 2.5},
        {Phase::tested("\u201Chi\u201D"), "Microphone test \u00B7 Nothing executed",
         "secondaryLabelColor", "\u201Chi\u201D", false, 8.0},
        {Phase::failed("No sound from the microphone"), "Couldn't do that", "systemOrangeColor",
         "No sound from the microphone", false, 4.0},
    };
    for (const auto& c : cases) {
        const auto look = VoiceHUD::look(c.phase);
        SCOPED_TRACE(c.message);
        EXPECT_EQ(look.status, c.status);
        EXPECT_EQ(look.colourName, c.colour);
        EXPECT_EQ(look.message, c.message);
        EXPECT_EQ(look.showsUndo, c.undo);
        EXPECT_EQ(look.hideAfter, c.hide);
    }
}

TEST(VoiceHUDLayout, WidthIsTheFitClampedAndTheTopSitsUnderTheVisibleTop) {
    // The visible frames end below the full ones, at 875 of 900 and at 1150 of 1180. The panel has
    // to be placed from the visible top.
    const platform::Screen main{1, "Main", {0, 0, 1440, 900}, {0, 0, 1440, 875}, 1};
    const platform::Screen second{2, "Side", {1440, 100, 1920, 1080}, {1440, 100, 1920, 1050}, 1};
    const std::vector<platform::Screen> screens{main, second};
    const ui::TextSize status{80, 14}, shortMessage{60, 18}, longMessage{400, 54};

    auto small = VoiceHUD::layout(status, shortMessage, std::nullopt, screens, {10, 10});
    ASSERT_TRUE(small);
    EXPECT_EQ(small->frame.width, 360);
    // Centred on the main screen: (1440 - 360) / 2 = 540.
    EXPECT_EQ(small->frame.x, 540);
    // Screen coordinates grow upwards, so the top edge is y plus height: 863 here. With a height
    // of 59 the panel's y is 804.
    EXPECT_EQ(small->frame.y + small->frame.height, 875 - 12);
    EXPECT_EQ(small->frame.height, 12 + 14 + 3 + 18 + 12);
    // Inside the panel y grows downwards, the other way round from the screen: the message lies
    // below the status and has the larger y.
    EXPECT_EQ(small->message.y, small->status.y + 14 + 3);

    auto withUndo = VoiceHUD::layout(status, longMessage, ui::TextSize{58, 28}, screens, {10, 10});
    ASSERT_TRUE(withUndo);
    // The sum is 502, between the least width of 360 and the greatest of 560, so the panel takes
    // exactly what its contents need.
    EXPECT_EQ(withUndo->frame.width, 18 + 400 + 12 + 58 + 14);
    EXPECT_EQ(withUndo->undo.x + 58, withUndo->frame.width - 14);
    EXPECT_EQ(withUndo->message.width, 400);

    auto widest = VoiceHUD::layout(status, longMessage, ui::TextSize{200, 28}, screens, {10, 10});
    ASSERT_TRUE(widest);
    // The contents would need 18 + 400 + 12 + 200 + 14 = 644, which is cut to the greatest width.
    EXPECT_EQ(widest->frame.width, 560);

    // The pointer on the second display puts the panel at the top of that one; off every
    // screen it goes to the main one.
    auto side = VoiceHUD::layout(status, shortMessage, std::nullopt, screens, {2000, 500});
    ASSERT_TRUE(side);
    EXPECT_EQ(side->frame.x, 1440 + (1920 - 360) / 2);
    EXPECT_EQ(side->frame.y + side->frame.height, 100 + 1050 - 12);
    auto nowhere = VoiceHUD::layout(status, shortMessage, std::nullopt, screens, {-500, -500});
    ASSERT_TRUE(nowhere);
    EXPECT_EQ(nowhere->frame.x, 540);
    EXPECT_FALSE(VoiceHUD::layout(status, shortMessage, std::nullopt, {}, {0, 0}));
}

// Members are built before the constructor's body runs, so the panel exists before there is any
// display. It therefore has to find its screen when it is shown; the main height is likewise a
// callback that is read on use.
struct VoicePanel : ::testing::Test {
    platform::ManualRuntime runtime;
    platform::SimDesktop desktop{runtime};
    platform::SimWindowHost host{desktop, runtime};
    platform::EventInjector input{host};
    OverlayServices services{host, host, runtime, ui::makeFixedAdvanceTextSystem(),
                             [this] { return host.mainHeight(); }};
    VoicePanel() {
        desktop.addDisplay(platform::SimDisplaySpec{{0, 0, 1440, 900}, "Main", "MAIN"});
    }
    VoiceHUD hud{services, desktop};
};

TEST_F(VoicePanel, PhasesHideOnTheirDelaysAndANewPhaseCancelsAPendingHide) {
    struct Case {
        Phase phase;
        double delay;
    };
    for (const auto& c : std::vector<Case>{{Phase::done("a", true), 6},
                                           {Phase::done("b", false), 2.5},
                                           {Phase::tested("c"), 8},
                                           {Phase::failed("d"), 4}}) {
        SCOPED_TRACE(c.phase.text);
        hud.show(c.phase);
        ASSERT_TRUE(hud.isShown());
        EXPECT_EQ(hud.showsUndo(), c.phase.undoable);
        // The two checks fall 0.05 s before and 0.05 s after the delay, so a delay that is off by
        // more than that fails.
        runtime.advance(c.delay - 0.05);
        EXPECT_TRUE(hud.isShown());
        runtime.advance(0.1);
        EXPECT_FALSE(hud.isShown());
    }
    hud.show(Phase::done("Tidied", true));
    // Half of the 6 s have passed. If the old hide were still pending, it would fire 3 s into the
    // long wait below.
    runtime.advance(3);
    hud.show(Phase::listening(""));
    EXPECT_FALSE(hud.showsUndo());
    runtime.advance(100);
    EXPECT_TRUE(hud.isShown()) << "listening never hides, and the done phase's hide was cancelled";
    EXPECT_EQ(hud.message()->text(), "Say what you want\u2026");
    EXPECT_EQ(hud.panel()->level(), platform::WindowLevel::statusBar);
    // The panel must not take the keyboard from the application the user is working in.
    EXPECT_FALSE(hud.panel()->isKey());
    const auto frame = hud.panel()->frame();
    EXPECT_EQ(frame.width, 360);
    // The simulated display keeps 25 free at its top, as in the layout test, so the panel's top
    // edge is again at 863.
    EXPECT_EQ(frame.y + frame.height, 900 - 25 - 12);
}

TEST_F(VoicePanel, UndoHidesAtOnceBeforeItRunsAndALongMessageWrapsOnThreeLines) {
    bool shownDuringUndo = true;
    int undos = 0;
    hud.onUndo = [&] {
        // The callback records whether the panel is still up while it runs; a check after the
        // click could not tell which came first.
        shownDuringUndo = hud.isShown();
        ++undos;
    };
    std::string words;
    // At 300 characters the text is far too long for one line, so both the greatest message width
    // and the limit of three lines come into play.
    for (int i = 0; i < 60; ++i) words += "word ";
    hud.show(Phase::done(words, true));
    const auto frame = hud.panel()->frame();
    // The button's frame is relative to the panel, with y counted from the panel's top, while a
    // click is given in screen coordinates that grow upwards. The click's y is therefore flipped:
    // with a panel at y 800 and height 80, a button at y 26 and height 28 has its centre at 800 +
    // 80 - 40 = 840.
    const auto button = hud.undoButton()->frame();
    EXPECT_GT(frame.width, 360);
    EXPECT_LE(frame.width, 560);
    EXPECT_LE(hud.message()->frame().width, 400);
    EXPECT_NEAR(hud.message()->frame().height, hud.message()->lineHeight() * 3, 0.5);
    // A first click on the button, as on another application's desktop.
    input.click({frame.x + button.x + button.width / 2,
                 frame.y + frame.height - (button.y + button.height / 2)});
    EXPECT_EQ(undos, 1);
    EXPECT_FALSE(shownDuringUndo);
    EXPECT_FALSE(hud.isShown());
}

}  // namespace
}  // namespace orvane
