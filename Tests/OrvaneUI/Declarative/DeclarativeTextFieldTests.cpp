// The declarative host's text fields: focus, typing, selection, the pasteboard, Return, Tab
// and Esc, through the host and through a window of the sim.

#include <gtest/gtest.h>

#include "Declarative/DeclarativeHost.h"
#include "InputEvent.h"
#include "Sim/EventInjector.h"
#include "Sim/ManualRuntime.h"
#include "Sim/MemoryPasteboard.h"
#include "Sim/SimWindowHost.h"
#include "TextField.h"

namespace orvane::ui {
namespace {

namespace M = platform::ModifierFlag;

class DeclarativeTextFieldTest : public testing::Test {
  protected:
    platform::ManualRuntime runtime;
    Theme theme;
    std::unique_ptr<TextSystem> text = makeFixedAdvanceTextSystem();
    platform::MemoryPasteboard pasteboard;
    int defaults = 0, submits = 0;
    bool disabled = false;

    /// Two fields bound to view state ("name" without a submit, "other" with one), a third
    /// that may be disabled, and a default button.
    std::unique_ptr<DeclarativeHost> form() {
        auto host = std::make_unique<DeclarativeHost>(
            DeclarativeHost::Services{runtime, theme, *text, nullptr, &pasteboard},
            [this](BuildContext& context) {
                auto name = context.state<std::string>("name", "");
                auto other = context.state<std::string>("other", "start");
                auto set = [](ViewState<std::string> state) {
                    return [state](const std::string& value) { state.set(value); };
                };
                return Node::vstack(
                    {Node::textField("Name", name.get(), set(name)).identifier("name"),
                     Node::textField("Other", other.get(), set(other), [this] { ++submits; })
                         .identifier("other"),
                     Node::textField("Off", "", {}).disabled(disabled).identifier("off"),
                     Node::button("OK", [this] { ++defaults; })
                         .keyboardShortcutDefault()
                         .identifier("ok")});
            });
        host->setSize(200, 120);
        return host;
    }
    static KeyEvent press(std::uint16_t code, std::string characters = "",
                          std::uint32_t modifiers = 0) {
        return KeyEvent{true, code, std::move(characters), modifiers};
    }
    static void type(DeclarativeHost& host, const std::string& typed) {
        for (char c : typed) ASSERT_TRUE(host.key(press(0, std::string(1, c))));
    }
};

TEST_F(DeclarativeTextFieldTest, TypingSelectingCopyingAndPastingEditTheBoundValue) {
    auto host = form();
    EXPECT_FALSE(host->key(press(0, "x"))) << "no field has the focus";
    ASSERT_TRUE(host->focusField("name"));
    EXPECT_EQ(host->focusedField(), "name");
    type(*host, "abc");
    EXPECT_EQ(host->find("name")->text, "abc");
    EXPECT_EQ(host->textFieldEditor("name")->placeholder(), "Name");

    // Shift+Left twice selects "bc"; the copy key puts it on the pasteboard.
    host->key(press(KeyCode::left, "", M::shift));
    host->key(press(KeyCode::left, "", M::shift));
    EXPECT_EQ(host->textFieldEditor("name")->selection(), (TextRange{1, 2}));
    ASSERT_TRUE(host->key(press(KeyCode::c, "c", M::control)));
    EXPECT_EQ(pasteboard.string(), "bc");
    host->key(press(KeyCode::end));
    ASSERT_TRUE(host->key(press(KeyCode::v, "v", M::command)));
    EXPECT_EQ(host->find("name")->text, "abcbc");
    host->key(press(KeyCode::a, "a", M::control));
    ASSERT_TRUE(host->key(press(KeyCode::x, "x", M::control)));
    EXPECT_EQ(host->find("name")->text, "");
    EXPECT_EQ(pasteboard.string(), "abcbc");

    // A pasted line break ends the paste; the model's value shows in the field.
    pasteboard.setString("one\ntwo");
    host->key(press(KeyCode::v, "v", M::control));
    EXPECT_EQ(host->find("name")->text, "one");
    ASSERT_TRUE(host->set("name", "set by a test"));
    EXPECT_EQ(host->textFieldEditor("name")->text(), "set by a test");
    type(*host, "!");
    EXPECT_EQ(host->find("name")->text, "set by a test!") << "the caret goes to the end";
}

TEST_F(DeclarativeTextFieldTest, ReturnTabAndEscapeAndADisabledField) {
    disabled = true;
    auto host = form();
    ASSERT_TRUE(host->focusField("name"));
    // Return without a submit goes to the default button; with one, to the submit only.
    EXPECT_TRUE(host->key(press(KeyCode::returnKey)));
    EXPECT_EQ(defaults, 1);
    ASSERT_TRUE(host->key(press(KeyCode::tab)));
    EXPECT_EQ(host->focusedField(), "other");
    EXPECT_EQ(host->textFieldEditor("other")->selection(), (TextRange{0, 5})) << "Tab selects all";
    EXPECT_TRUE(host->key(press(KeyCode::returnKey)));
    EXPECT_EQ(submits, 1);
    EXPECT_EQ(defaults, 1);
    // Tab skips the disabled field and wraps round; Shift+Tab goes back.
    ASSERT_TRUE(host->key(press(KeyCode::tab)));
    EXPECT_EQ(host->focusedField(), "name");
    ASSERT_TRUE(host->key(press(KeyCode::tab, "", M::shift)));
    EXPECT_EQ(host->focusedField(), "other");
    ASSERT_TRUE(host->key(press(KeyCode::escape)));
    EXPECT_EQ(host->focusedField(), std::nullopt);
    EXPECT_FALSE(host->textFieldEditor("other")->isEditing());

    EXPECT_FALSE(host->focusField("off"));
    EXPECT_FALSE(host->set("off", "x"));
    EXPECT_FALSE(host->focusField("ok")) << "a button is no field";
    // A focused field disabled by a later build gives up the focus.
    disabled = false;
    host->rebuild();
    ASSERT_TRUE(host->focusField("off"));
    disabled = true;
    host->rebuild();
    EXPECT_EQ(host->focusedField(), std::nullopt);
}

// In a window: a click gives the field the focus and its caret, a drag selects, the window's
// keys reach the field, and the focused field shows its ring.
TEST_F(DeclarativeTextFieldTest, InAWindowAClickFocusesADragSelectsAndKeysType) {
    platform::SimDesktop desktop(runtime);
    desktop.addDisplay({});
    platform::SimWindowHost windows(desktop, runtime);
    platform::EventInjector input(windows);
    auto host = form();
    auto window = windows.makeWindow({100, 100, 200, 120}, platform::WindowLevel::floating);
    host->mount(*window);
    window->orderFront();
    window->makeKey();
    ASSERT_TRUE(host->set("other", "abcdef"));
    const auto field = host->find("other")->frame;
    // The fixed-advance text system gives every character the same width.
    TextField& editor = *host->textFieldEditor("other");
    const double unit = editor.xOf(1);
    ASSERT_GT(unit, 0);
    const double textX = 100 + field.x + Element::textFieldInsets.leading + 1;
    // Screen points are y up.
    const double y = 100 + 120 - (field.y + field.height / 2);
    input.click({textX + 2 * unit, y});
    EXPECT_EQ(host->focusedField(), "other");
    EXPECT_EQ(editor.selection(), (TextRange{2, 0}));

    auto mouse = [&](platform::InputEvent::Type type, double x) {
        platform::InputEvent e;
        e.type = type;
        e.location = {x, y};
        input.inject(e);
    };
    mouse(platform::InputEvent::Type::leftMouseDown, textX + 1 * unit);
    mouse(platform::InputEvent::Type::leftMouseDragged, textX + 4 * unit);
    mouse(platform::InputEvent::Type::leftMouseUp, textX + 4 * unit);
    EXPECT_EQ(editor.selection(), (TextRange{1, 3}));

    platform::InputEvent typed;
    typed.type = platform::InputEvent::Type::keyDown;
    typed.characters = "Z";
    input.inject(typed);
    EXPECT_EQ(host->find("other")->text, "aZef");

    window->display();
    const platform::PixelBuffer picture = windows.render(window->number(), 1);
    const auto ring =
        picture.at(static_cast<int>(field.x + field.width / 2), static_cast<int>(field.y + 0.5));
    EXPECT_GT(ring[0], ring[2] + 80) << "a blue ring round the focused field (BGRA)";

    // A click on a button keeps the editing; one on nothing ends it.
    const auto ok = host->find("ok")->frame;
    input.click({100 + ok.x + ok.width / 2, 100 + 120 - (ok.y + ok.height / 2)});
    EXPECT_EQ(defaults, 1);
    EXPECT_EQ(host->focusedField(), "other");
    input.click({100 + 195, 100 + 2});
    EXPECT_EQ(host->focusedField(), std::nullopt);
}

}  // namespace
}  // namespace orvane::ui
