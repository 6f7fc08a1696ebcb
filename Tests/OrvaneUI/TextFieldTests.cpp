// The text field's editing: whole characters in UTF-16 positions, the command hook by
// selector name with the field's own handling as the fallback, the clipboard, and keys
// through the window's responder chain.

#include "TextField.h"

#include <gtest/gtest.h>

#include "InputEvent.h"
#include "Sim/MemoryPasteboard.h"
#include "ViewWindowContent.h"

namespace orvane::ui {
namespace {

using platform::ModifierFlag::control;
using platform::ModifierFlag::shift;

// Puts a focused field in a window, with a pasteboard held in memory and a log of the text after
// each change. Keys enter through the window, so they reach the field only because the constructor
// made it first responder.
struct Field : ::testing::Test {
    Field() {
        field->setFont({"DejaVu Sans", 10, 400});  // 5 points a character
        field->setPasteboard(&pasteboard);
        field->setOnTextChange([this] { changes.push_back(field->text()); });
        window.root().addSubview(field);
        EXPECT_TRUE(window.makeFirstResponder(field.get()));
    }
    void key(std::uint16_t code, std::uint32_t modifiers = 0, std::string characters = {}) {
        platform::InputEvent e;
        e.type = platform::InputEvent::Type::keyDown;
        e.keyCode = code;
        e.modifiers = modifiers;
        e.characters = std::move(characters);
        window.handle(e);
    }
    // Sends the whole string as the characters of one key-down event, however long it is.
    void type(const std::string& text) { key(0, 0, text); }

    // The field keeps using this text system, so it is declared first: it is built before the
    // field and destroyed after it.
    std::unique_ptr<TextSystem> text = makeFixedAdvanceTextSystem(0.5);
    std::shared_ptr<TextField> field = std::make_shared<TextField>(ViewRect{0, 0, 40, 20}, *text);
    ViewWindowContent window{std::make_shared<View>(ViewRect{0, 0, 200, 20})};
    platform::MemoryPasteboard pasteboard;
    std::vector<std::string> changes;
};

// The characters start at 0, 1, 3 and 5 and the text ends at 6, so 2 and 4 lie inside a character
// and the caret may not rest there.
TEST_F(Field, EditsWholeCharactersCountedInUTF16Units) {
    // "a", a face (two units), "e" with a combining accent (two units), "b".
    type("a");
    type("\U0001F600");
    type("e\u0301");
    type("b");
    EXPECT_EQ(field->text(), "a\U0001F600e\u0301b");
    EXPECT_EQ(field->length(), 6);
    EXPECT_EQ(field->selection(), (TextRange{6, 0}));
    // Each step starts from the selection the last one left, so the order matters. From 6 the
    // caret goes to 5, then 3, and shift extends back over the face to {1, 2}. A plain arrow
    // collapses a selection to its end on that side, so right gives 3 and, later, left gives 0.
    struct Step {
        std::uint16_t key;
        std::uint32_t modifiers;
        TextRange expected;
    } steps[] = {
        {KeyCode::left, 0, {5, 0}},  {KeyCode::left, 0, {3, 0}},  {KeyCode::left, shift, {1, 2}},
        {KeyCode::right, 0, {3, 0}}, {KeyCode::home, 0, {0, 0}},  {KeyCode::end, shift, {0, 6}},
        {KeyCode::left, 0, {0, 0}},  {KeyCode::right, 0, {1, 0}}, {KeyCode::a, control, {0, 6}},
    };
    for (const auto& s : steps) {
        key(s.key, s.modifiers);
        EXPECT_EQ(field->selection(), s.expected) << s.key;
    }
    field->setSelection({2, 0});  // inside the face: widened to whole characters
    EXPECT_EQ(field->selection(), (TextRange{1, 0}));
    // Units 2 to 4 begin inside the face and end inside the accented e, so both ends move
    // outwards, to 1 and 5.
    field->setSelection({2, 2});
    EXPECT_EQ(field->selection(), (TextRange{1, 4}));

    field->setSelection({3, 0});
    // One backspace removes both units of the face, and the forward delete below takes the e
    // together with its accent.
    key(KeyCode::backspace);
    EXPECT_EQ(field->text(), "ae\u0301b");
    EXPECT_EQ(field->selection(), (TextRange{1, 0}));
    key(KeyCode::forwardDelete);
    EXPECT_EQ(field->text(), "ab");
    key(KeyCode::a, control);
    type("\u00E4");
    EXPECT_EQ(field->text(), "\u00E4");
    EXPECT_EQ(changes.back(), "\u00E4");
    key(KeyCode::home);
    key(KeyCode::backspace);
    EXPECT_EQ(field->text(), "\u00E4") << "nothing before the caret";
}

TEST_F(Field, CommandsReachTheHookByNameAndFallBackToTheField) {
    std::vector<std::string> seen;
    // Returning true marks the command as handled and keeps the field from acting on it. False
    // hands it back to the field.
    field->setCommandHook([&](const std::string& selector) {
        seen.push_back(selector);
        return selector == "moveDown:" || selector == "insertNewline:";
    });
    type("ab");
    // The caret starts at 2, stays there for down, goes to 0 for up, cannot go further left, and
    // ends at 1 after right.
    for (auto code : {KeyCode::down, KeyCode::up, KeyCode::tab, KeyCode::left, KeyCode::right,
                      KeyCode::returnKey, KeyCode::escape})
        key(code);
    EXPECT_EQ(seen, (std::vector<std::string>{"moveDown:", "moveUp:", "insertTab:", "moveLeft:",
                                              "moveRight:", "insertNewline:", "cancelOperation:"}));
    // moveDown: was handled (the caret stayed); moveUp: fell back (to the start), then the
    // unhandled moveLeft: and moveRight: moved the caret.
    EXPECT_EQ(field->selection(), (TextRange{1, 0}));
    // The field's own handling of insertTab: and cancelOperation: leaves the text alone, and the
    // hook took insertNewline: before it could act.
    EXPECT_EQ(field->text(), "ab");
}

TEST_F(Field, CopyCutAndPasteThroughThePasteboard) {
    type("hello");
    key(KeyCode::left, shift);
    key(KeyCode::left, shift);
    key(KeyCode::c, control);
    EXPECT_EQ(pasteboard.string(), "lo");
    // Copying left "lo" selected, so the cut removes it and the caret stands at 3, where the paste
    // goes in. Shortcuts work with control and with command.
    key(KeyCode::x, platform::ModifierFlag::command);
    EXPECT_EQ(field->text(), "hel");
    pasteboard.setString("p one\nline two");
    key(KeyCode::v, control);
    EXPECT_EQ(field->text(), "help one") << "cut at the first line break";
    // Pasting from an empty pasteboard changes nothing.
    pasteboard.clear();
    key(KeyCode::v, control);
    EXPECT_EQ(field->text(), "help one");
}

TEST_F(Field, LongTextScrollsToKeepTheCaretInView) {
    type("abcdefghijklmnop");  // 80 points in a 40-point field
    EXPECT_GT(field->scrollOffset(), 0);
    // Without scrolling the caret would stand at 80, so caretX must already take the scroll offset
    // into account.
    EXPECT_LE(field->caretX(), 40);
    key(KeyCode::home);
    EXPECT_EQ(field->scrollOffset(), 0);
}

TEST(Responders, KeysGoUpFromTheFirstResponderThenToTheHook) {
    // Logs its name for each key it is offered and returns takes. With false the key goes on to
    // the superview.
    struct Recorder : View {
        Recorder(std::vector<std::string>& log, std::string name, bool takes)
            : log(log), name(std::move(name)), takes(takes) {
            setAcceptsFirstResponder(true);
        }
        bool key(const KeyEvent&) override {
            log.push_back(name);
            return takes;
        }
        std::vector<std::string>& log;
        std::string name;
        bool takes;
    };
    // The recorders hold a reference to this log, so it must outlive them.
    std::vector<std::string> log;
    auto root = std::make_shared<Recorder>(log, "root", false);
    auto parent = std::make_shared<Recorder>(log, "parent", false);
    auto child = std::make_shared<Recorder>(log, "child", false);
    auto refusing = std::make_shared<View>();
    root->addSubview(parent);
    parent->addSubview(child);
    root->addSubview(refusing);
    ViewWindowContent window(root);
    window.setKeyHook([&](const KeyEvent&) {
        log.push_back("hook");
        return true;
    });
    // A plain View does not accept first responder status unless told to, and the refused request
    // leaves the window without one.
    EXPECT_FALSE(window.makeFirstResponder(refusing.get()));
    EXPECT_EQ(window.firstResponder(), nullptr);
    EXPECT_TRUE(window.makeFirstResponder(child.get()));
    EXPECT_EQ(child->windowContent(), &window);
    platform::InputEvent e;
    e.type = platform::InputEvent::Type::keyDown;
    // All three views decline the key, so the result is true only because the hook, asked last,
    // takes it.
    EXPECT_TRUE(window.handle(e));
    EXPECT_EQ(log, (std::vector<std::string>{"child", "parent", "root", "hook"}));
    // Taking the first responder out of the tree also clears it in the window, which would
    // otherwise send keys to a detached view.
    child->removeFromSuperview();
    EXPECT_EQ(window.firstResponder(), nullptr);
}

}  // namespace
}  // namespace orvane::ui
