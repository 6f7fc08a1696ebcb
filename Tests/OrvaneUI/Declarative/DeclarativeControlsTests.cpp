// The declarative host's controls beyond buttons and texts: the switch, popovers, the
// confirmation dialog, labels with a symbol and selectable text.

#include <gtest/gtest.h>

#include "Declarative/DeclarativeHost.h"
#include "InputEvent.h"
#include "Sim/ManualRuntime.h"
#include "Sim/MemoryPasteboard.h"

namespace orvane::ui {
namespace {

// Supplies the services that each host is built on. They are fixture members, so they outlive the
// hosts, which are locals of the test bodies. The fixed-advance text system gives text a
// predictable size, which lets tests work out positions within it.
class DeclarativeControlsTest : public testing::Test {
  protected:
    platform::ManualRuntime runtime;
    Theme theme;
    std::unique_ptr<TextSystem> text = makeFixedAdvanceTextSystem();
    Animator animator{runtime};

    // The size is set before the host is handed over, so a test can look up frames and click at
    // once.
    std::unique_ptr<DeclarativeHost> host(DeclarativeHost::Body body, double width = 300,
                                          double height = 200) {
        auto made = std::make_unique<DeclarativeHost>(
            DeclarativeHost::Services{runtime, theme, *text, &animator}, std::move(body));
        made->setSize(width, height);
        return made;
    }
    static ViewPoint centre(const ViewRect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }
    // The event carries no characters, so a shortcut has to be recognised by its key code and
    // modifiers.
    static KeyEvent key(std::uint16_t code, std::uint32_t modifiers = 0) {
        return {true, code, "", modifiers};
    }
    // Sends one raw event to the host's view, so that a press, a drag and a release can be checked
    // as separate steps.
    static bool mouse(DeclarativeHost& host, MouseEvent::Kind kind, ViewPoint at) {
        MouseEvent event;
        event.kind = kind;
        event.location = at;
        return host.view()->mouse(event);
    }
};

TEST_F(DeclarativeControlsTest, ASwitchAsksForTheOtherValueAndShowsItsOwn) {
    // The body captures these by reference, so a rebuild builds the switch from their current
    // values.
    bool on = false;
    bool locked = false;
    std::vector<bool> asked;
    auto shown = host([&](BuildContext&) {
        return Node::hstack({Node::text("Save"), Node::spacer(),
                             Node::toggle(on,
                                          [&](bool value) {
                                              asked.push_back(value);
                                              on = value;
                                          })
                                 .disabled(locked)
                                 .identifier("switch")});
    });
    const auto found = shown->find("switch");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->frame.width, 38);
    EXPECT_EQ(found->accessibilityValue, "0");
    // While the switch is off its knob sits at the left, so 6 points in from the right end shows
    // bare track.
    const Pixel offTrack = shown->render(1).pixel(int(found->frame.maxX() - 6),
                                                  int(found->frame.y + found->frame.height / 2));

    EXPECT_TRUE(shown->click(centre(found->frame)));
    EXPECT_EQ(asked, (std::vector<bool>{true}));
    // The callback changed only the test's variable; the rebuild is what makes the switch show it.
    shown->rebuild();
    EXPECT_EQ(shown->find("switch")->accessibilityValue, "1");
    // On: the accent fills the track where the knob was.
    const Pixel onTrack = shown->render(1).pixel(int(found->frame.x + 6),
                                                 int(found->frame.y + found->frame.height / 2));
    EXPECT_GT(onTrack.blue, 200);
    EXPECT_LT(onTrack.red, 60);
    EXPECT_NE(onTrack, offTrack);

    EXPECT_TRUE(shown->press("switch"));
    EXPECT_TRUE(shown->set("switch", true)) << "a set value is handed on as it is";
    EXPECT_TRUE(shown->set("switch", 2.0)) << "not a Bool: taken and ignored";
    // The click asked for true, the press for the opposite of that, false, and set passed true on.
    // The 2.0 added nothing.
    EXPECT_EQ(asked, (std::vector<bool>{true, false, true}));

    locked = true;
    shown->rebuild();
    EXPECT_FALSE(shown->press("switch"));
    // A disabled switch does not take the click at all, so the result is false and nothing more is
    // asked.
    EXPECT_FALSE(shown->click(centre(found->frame)));
    EXPECT_EQ(asked.size(), 3u);
}

TEST_F(DeclarativeControlsTest, APopoverTakesItsSideAndTheClicksWhileShown) {
    struct Case {
        const char* name;
        ViewRect anchorAt;  // where the anchor button sits (a frame in a zstack)
        // Empty leaves the side to the popover's default, which is below the anchor, or above it
        // when there is no room below.
        std::optional<Edge> arrowEdge;
        const char* side;  // where the panel lies of the anchor
    };
    // The content is 120 × 80 in a 600 × 400 host. An anchor ending at x = 580 leaves 20 points on
    // its right, too few for 120, so the panel flips to the left. One ending at y = 380 leaves 20
    // below, so the panel goes above.
    const Case cases[] = {
        {"trailing with room", {20, 80, 40, 20}, Edge::trailing, "right"},
        {"trailing at the right edge flips", {540, 80, 40, 20}, Edge::trailing, "left"},
        {"default below", {280, 20, 40, 20}, std::nullopt, "below"},
        {"default above near the bottom", {280, 360, 40, 20}, std::nullopt, "above"},
    };
    for (const auto& c : cases) {
        bool presented = true;
        int dismissed = 0, pressedBehind = 0, pressedInside = 0;
        auto shown = host(
            [&](BuildContext&) {
                Node content =
                    Node::vstack({Node::text("Inside"), Node::button("OK", [&] { ++pressedInside; })
                                                            .keyboardShortcutDefault()
                                                            .identifier("ok")})
                        .padding(10)
                        .frame(120, 80);
                // The popover is shown while its content is present and gone when the optional is
                // empty. The padding at the end moves the anchor to its place, as the zstack
                // aligns its children to the top left.
                Node anchor = Node::button("Edit", [] {})
                                  .frame(c.anchorAt.width, c.anchorAt.height)
                                  .identifier("anchor")
                                  .popover(
                                      presented ? std::optional(content) : std::nullopt,
                                      [&] {
                                          ++dismissed;
                                          presented = false;
                                      },
                                      c.arrowEdge)
                                  .padding({c.anchorAt.y, c.anchorAt.x, 0, 0});
                // This button fills the whole window and also answers the cancel key, so a click
                // or an Escape that got past the popover would be counted.
                Node behind = Node::button(
                                  Node::rectangle().frame(600, 400), [&] { ++pressedBehind; },
                                  ButtonStyle::plain)
                                  .keyboardShortcutCancel()
                                  .identifier("behind");
                return Node::zstack({behind, anchor}, Alignment::topLeading());
            },
            600, 400);
        const auto anchor = shown->find("anchor")->frame;
        // The OK button stands in for the panel: its frame tells which side of the anchor the
        // content lies on.
        const auto panel = shown->find("ok");
        ASSERT_TRUE(panel) << c.name;
        const ViewRect ok = panel->frame;
        const std::string side = ok.x >= anchor.maxX()   ? "right"
                                 : ok.maxX() <= anchor.x ? "left"
                                 : ok.y >= anchor.maxY() ? "below"
                                 : ok.maxY() <= anchor.y ? "above"
                                                         : "over";
        EXPECT_EQ(side, c.side) << c.name;
        EXPECT_GE(ok.x, 0) << c.name;
        EXPECT_LE(ok.maxX(), 600) << c.name;

        // The keys reach only the popover: Escape, without a cancel button there, closes it
        // and never presses the cancel button behind; a click inside presses there.
        EXPECT_TRUE(shown->key(key(KeyCode::escape))) << c.name;
        // The dismissal sets presented to false, but without a rebuild the popover is still up, so
        // the next key and click still go to it.
        EXPECT_EQ(dismissed, 1) << c.name;
        EXPECT_EQ(pressedBehind, 0) << c.name;
        EXPECT_TRUE(shown->key(key(KeyCode::returnKey))) << c.name;
        EXPECT_TRUE(shown->click(centre(ok))) << c.name;
        // Return presses OK through its default shortcut and the click presses it directly.
        // Neither dismisses the popover, so the count below stays at 1.
        EXPECT_EQ(pressedInside, 2) << c.name;
        EXPECT_EQ(dismissed, 1) << c.name;

        // Outside: it closes, and what lies under the click is not pressed.
        EXPECT_TRUE(shown->click({2, 398})) << c.name;
        EXPECT_EQ(dismissed, 2) << c.name;
        EXPECT_EQ(pressedBehind, 0) << c.name;
        // The body now reads presented as false and leaves the popover out, so the very same click
        // reaches the button behind.
        shown->rebuild();
        EXPECT_FALSE(shown->find("ok")) << c.name;
        EXPECT_TRUE(shown->click({2, 398})) << c.name;
        EXPECT_EQ(pressedBehind, 1) << c.name;
    }
}

TEST_F(DeclarativeControlsTest, APopoverIsDrawnOverAScrollViewsClip) {
    auto shown = host(
        [&](BuildContext&) {
            Node content = Node::rectangle()
                               .fill(Paint::fixed({1, 0, 0, 1}))
                               .frame(100, 100)
                               .identifier("red");
            Node row = Node::button("Open", [] {})
                           .frame(60, 20)
                           .popover(content, [] {})
                           .identifier("open");
            // The scroll view is only 30 points high while the popover content is 100, so a panel
            // clipped to it would lose most of its area.
            return Node::vstack({Node::scroll(Node::vstack({row}, HorizontalAlignment::centre, 0))
                                     .frame(std::nullopt, 30),
                                 Node::spacer()},
                                HorizontalAlignment::centre, 0);
        },
        300, 200);
    const auto red = shown->find("red");
    ASSERT_TRUE(red);
    EXPECT_GT(red->frame.maxY(), 60) << "below the anchor, past the 30-point scroll view";
    // The sample lies 80 points down the red square, well past the scroll view's lower edge.
    const Pixel inside = shown->render(1).pixel(int(red->frame.x + 50), int(red->frame.y + 80));
    // Pixel lists blue, green, red, alpha, so this is opaque red.
    EXPECT_EQ(inside, (Pixel{0, 0, 255, 255}));
}

TEST_F(DeclarativeControlsTest, AConfirmationDialogOrdersItsButtonsAndAnswersTheKeys) {
    // The button sets this flag and the dismiss callback clears it; the dialog appears or goes at
    // the next rebuild.
    bool presented = false;
    std::vector<std::string> heard;
    auto shown = host(
        [&](BuildContext&) {
            return Node::button("Restore…", [&] { presented = true; })
                .identifier("restore")
                .confirmationDialog(
                    "Restore everything?", presented,
                    {{"Restore", [&] { heard.push_back("restore"); }, false, "dialog.restore"},
                     {"Cancel", [&] { heard.push_back("cancel"); }, true, "dialog.cancel"}},
                    [&] {
                        heard.push_back("dismiss");
                        presented = false;
                    });
        },
        400, 300);
    EXPECT_FALSE(shown->find("dialog.restore"));
    EXPECT_TRUE(shown->press("restore"));
    shown->rebuild();
    const auto restore = shown->find("dialog.restore"), cancel = shown->find("dialog.cancel");
    ASSERT_TRUE(restore && cancel);
    EXPECT_LT(cancel->frame.x, restore->frame.x) << "Cancel first, the default last";
    // This click lands on the button beneath the dialog. It counts as handled, yet it neither
    // presses that button nor dismisses the dialog, unlike a click outside a popover.
    const auto button = shown->find("restore")->frame;
    EXPECT_TRUE(shown->click(centre(button))) << "taken by the dialog";
    EXPECT_TRUE(heard.empty()) << "a dialog stays until a button is chosen";

    EXPECT_TRUE(shown->key(key(KeyCode::escape)));
    // The dialog reports its dismissal first and runs the chosen button's action after it, so an
    // action already finds presented set to false.
    EXPECT_EQ(heard, (std::vector<std::string>{"dismiss", "cancel"}));
    shown->rebuild();
    EXPECT_FALSE(shown->find("dialog.cancel"));

    presented = true;
    shown->rebuild();
    // Return chooses Restore, the button not marked as cancel, and follows the same order of
    // dismissal and then action.
    EXPECT_TRUE(shown->key(key(KeyCode::returnKey)));
    EXPECT_EQ(heard, (std::vector<std::string>{"dismiss", "cancel", "dismiss", "restore"}));
}

TEST_F(DeclarativeControlsTest, ALabelPutsItsSymbolBeforeAWrappingTitle) {
    auto shown = host([&](BuildContext&) {
        return Node::label("A warning long enough to wrap onto two lines",
                           "exclamationmark.triangle")
            .frame(160, std::nullopt)
            .identifier("label");
    });
    const auto found = shown->find("label");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->text, "A warning long enough to wrap onto two lines");
    // One line is 15.6 points high in the fixed-advance text system, so a height above 20 needs a
    // second line.
    EXPECT_GT(found->frame.height, 20) << "two lines";
}

TEST_F(DeclarativeControlsTest, SelectableTextIsSelectedByDraggingAndCopied) {
    // Declared before the host, whose text node keeps a pointer to it, so it is destroyed after
    // the host.
    platform::MemoryPasteboard pasteboard;
    auto shown = host([&](BuildContext&) {
        return Node::vstack({Node::text("Tindra: 0.1.0\nLinux: 6.1.0")
                                 .identifier("report")
                                 .textSelection(&pasteboard),
                             Node::text("Plain").identifier("plain")},
                            HorizontalAlignment::leading, 10);
    });
    const ViewRect report = shown->find("report")->frame;
    // 6.5 points a character and 15.6 a line in the fixed-advance text system.
    const ViewPoint start{report.x + 1, report.y + 4},
        afterLinux{report.x + 6.5 * 5 + 1, report.y + 20};
    EXPECT_TRUE(mouse(*shown, MouseEvent::Kind::down, start));
    // The drag ends at x = 6.5 · 5 + 1 = 33.5, just past the fifth character, and y = 20 falls in
    // the second line, which runs from 15.6 to 31.2. The selection therefore ends after "Linux"
    // and includes the line break.
    mouse(*shown, MouseEvent::Kind::dragged, afterLinux);
    EXPECT_TRUE(mouse(*shown, MouseEvent::Kind::up, afterLinux));
    EXPECT_EQ(shown->selectedText(), "Tindra: 0.1.0\nLinux");
    // The selection is marked in the accent colour.
    const Pixel marked = shown->render(1).pixel(int(report.x + 2), int(report.y + 20));
    // The sampled point is in the first character of the second line, which the drag has covered.
    EXPECT_GT(marked.blue, marked.red);

    // Copying works with control as well as with command, as the two halves of this check show.
    EXPECT_TRUE(shown->key(key(KeyCode::c, platform::ModifierFlag::control)));
    EXPECT_EQ(pasteboard.string(), "Tindra: 0.1.0\nLinux");
    // Selecting all extends the selection to the whole text, so the next copy replaces the
    // pasteboard's shorter string.
    EXPECT_TRUE(shown->key(key(KeyCode::a, platform::ModifierFlag::command)));
    EXPECT_TRUE(shown->key(key(KeyCode::c, platform::ModifierFlag::command)));
    EXPECT_EQ(pasteboard.string(), "Tindra: 0.1.0\nLinux: 6.1.0");

    // A press elsewhere ends it; plain text cannot be selected.
    const ViewRect plain = shown->find("plain")->frame;
    // The press is not taken, as plain text has no use for it, but it still clears the selection
    // in the other text.
    EXPECT_FALSE(shown->mouseDown(centre(plain)));
    EXPECT_EQ(shown->selectedText(), std::nullopt);
    // With nothing selected the copy shortcut is left unhandled.
    EXPECT_FALSE(shown->key(key(KeyCode::c, platform::ModifierFlag::control)));
}

}  // namespace
}  // namespace orvane::ui
