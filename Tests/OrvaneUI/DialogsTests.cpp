// Alerts drawn by the toolkit on the sim's window host: the panel's place and level, the
// keys and clicks that answer it, the text field and the check box in the answer.

#include <gmock/gmock.h>

#include "Dialogs.h"
#include "Sim/EventInjector.h"
#include "Sim/ManualRuntime.h"
#include "Sim/SimWindowHost.h"

namespace orvane::ui {
namespace {

struct DrawnAlerts : ::testing::Test {
    platform::ManualRuntime runtime;
    platform::SimDesktop desktop{runtime};
    platform::DisplayID display =
        desktop.addDisplay(platform::SimDisplaySpec{{0, 0, 1600, 900}, "Main", "MAIN"});
    platform::SimWindowHost host{desktop, runtime};
    platform::EventInjector input{host};
    std::unique_ptr<TextSystem> text = makeFixedAdvanceTextSystem();
    Theme theme;
    Dialogs dialogs{host, runtime, *text, theme, [] {
                        return platform::ScreenRect{0, 0, 1600, 900};
                    }};

    void key(std::uint16_t code, std::string characters = {}) {
        platform::InputEvent event;
        event.type = platform::InputEvent::Type::keyDown;
        event.keyCode = code;
        event.characters = std::move(characters);
        input.inject(event);
    }
    /// The centre of a button of the open panel, in screen space.
    platform::ScreenPoint button(double fromRight) {
        const auto frame = dialogs.window()->frame();
        return {frame.x + frame.width - Dialogs::margin - fromRight,
                frame.y + Dialogs::margin + 10};
    }
    static platform::Alert prompt() {
        platform::Alert alert;
        alert.messageText = "Rename Workspace";
        alert.informativeText = "New name for workspace 2:";
        alert.buttons = {"OK", "Cancel"};
        alert.textField = "Dev";
        return alert;
    }
};

TEST_F(DrawnAlerts, TheFieldTakesTheTypedTextAndReturnAnswersTheFirstButton) {
    platform::ScreenRect frame;
    dialogs.onShown([&] {
        auto window = dialogs.window();
        frame = window->frame();
        EXPECT_EQ(window->level(), 27);
        EXPECT_TRUE(window->isKey());
        ASSERT_TRUE(dialogs.field());
        EXPECT_EQ(dialogs.field()->text(), "Dev");
        EXPECT_EQ(dialogs.field()->frame().width, 280);
        // The initial text is selected: typing replaces it.
        key(0, "H");
        key(31, "o");
        key(KeyCode::returnKey);
    });
    const platform::AlertAnswer answer = dialogs.run(prompt());
    EXPECT_EQ(answer, (platform::AlertAnswer{1000, "Ho", false}));
    EXPECT_EQ(frame.x, (1600 - Dialogs::width) / 2);
    EXPECT_NEAR(frame.y + frame.height / 2, 450, 1);
    EXPECT_TRUE(host.ownWindows().empty());
}

TEST_F(DrawnAlerts, EscapeAnswersCancelAndClicksAnswerTheirButton) {
    dialogs.onShown([&] { key(KeyCode::escape); });
    EXPECT_EQ(dialogs.run(prompt()).response, 1001);

    // Without a "Cancel" Escape answers nothing; the buttons stand right to left.
    platform::Alert choice;
    choice.messageText = "Tindra is paused";
    choice.buttons = {"Resume Tindra", "Stay Paused"};
    choice.suppressionTitle = "Do not ask again";
    dialogs.onShown([&] {
        key(KeyCode::escape);
        EXPECT_TRUE(dialogs.window()->isVisible());
        // The check box, then the second button from the right.
        const auto frame = dialogs.window()->frame();
        input.click({frame.x + Dialogs::margin + 7,
                     frame.y + Dialogs::margin + Dialogs::buttonHeight + 12 + 9});
        input.click(button(150));
    });
    const auto answer = dialogs.run(choice);
    EXPECT_EQ(answer.response, 1001);
    EXPECT_TRUE(answer.suppressed);
    EXPECT_EQ(answer.text, "");
}

TEST_F(DrawnAlerts, TheInformativeTextWrapsAndThePanelGrowsWithIt) {
    double oneLine = 0, wrapped = 0;
    platform::Alert alert;
    alert.messageText = "Tindra couldn\u2019t pause";
    alert.informativeText = "Short.";
    dialogs.onShown([&] {
        oneLine = dialogs.window()->frame().height;
        key(KeyCode::returnKey);
    });
    EXPECT_EQ(dialogs.run(alert).response, 1000);
    alert.informativeText = std::string(200, 'x');  // 380 wide at 5.5 a character: 3 lines
    dialogs.onShown([&] {
        wrapped = dialogs.window()->frame().height;
        key(KeyCode::returnKey);
    });
    dialogs.run(alert);
    EXPECT_NEAR(wrapped - oneLine, 2 * 1.2 * 11, 0.01);
}

}  // namespace
}  // namespace orvane::ui
