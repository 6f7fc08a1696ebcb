// The search control as its owners use it: typed keys through its window's responder chain,
// the inline completion, selection moves with wrap-around, Escape, kept selections, the
// wanted heights, hover and Return, and what it leaves behind when it goes.

#include "Omnibox/OmniboxView.h"

#include <gtest/gtest.h>

#include "InputEvent.h"
#include "OrvaneApp/Omnibox/OmniboxFixture.h"
#include "Support/UnicodeText.h"
#include "ViewWindowContent.h"

namespace orvane {
namespace {

using platform::InputEvent;
using testing::OmniboxFixture;

// A control in a window with its owner's side played by the fixture: ranking reads titles, so a
// test changes titles and reloads to make new results arrive, while queries, choices and cancels
// are recorded for checking.
struct Omnibox : ::testing::Test, OmniboxFixture {
    // The callbacks are set before the first reload, which already ranks and may ask for a new
    // height. The view joins the window before it takes focus, so that keys handed to the window
    // reach it.
    explicit Omnibox(OmniboxStyle style = OmniboxStyle::palette()) {
        view = std::make_shared<OmniboxView>(style, context);
        view->maxListHeight = 568;
        view->rank = [this](const std::string& query) {
            ranked.push_back(query);
            // Titles that begin with the query, folded; "*" ranks "Zebra" first, then all.
            std::vector<PaletteSection> out;
            PaletteSection apps{"Apps", {}};
            if (query == "*") apps.results.push_back(row(item("Zebra")));
            for (const auto& title : titles)
                if (query == "*" ||
                    UnicodeText::folded(title).rfind(UnicodeText::folded(query), 0) == 0)
                    apps.results.push_back(row(item(title)));
            // An empty section is left out, so a query without matches gives no results and no
            // lone header either.
            if (!apps.results.empty()) out.push_back(apps);
            return out;
        };
        view->onChoose = [this](const PaletteItem& i) { chosen.push_back(i.title); };
        view->onCancel = [this] { ++cancels; };
        // The control only asks for a height; its owner has to apply it, which is why the frame
        // follows contentHeight() in these tests.
        view->onHeightChange = [this](double h) { view->setFrameSize(view->frame().width, h); };
        view->setFrameSize(660, style.fieldHeight);
        window.root().addSubview(view);
        view->reload(std::nullopt, false);
        view->focus();
    }

    void press(std::uint16_t keyCode, std::string characters = {}, std::uint32_t modifiers = 0) {
        InputEvent e;
        e.type = InputEvent::Type::keyDown;
        e.keyCode = keyCode;
        e.characters = std::move(characters);
        e.modifiers = modifiers;
        window.handle(e);
    }
    // Sends one key press per whole character, so an accented letter is not split into bytes. Key
    // code 0 is passed because the characters carry the text.
    void type(const std::string& text) {
        for (const std::string& c : UnicodeText::characters(text)) press(0, c);
    }
    // The ghost holds the typed part in a transparent run followed by the visible rest. Any other
    // arrangement counts as no completion and gives an empty string.
    std::string ghostShown() const {
        const auto& runs = view->ghost().text().runs();
        return runs.size() == 2 && runs[0].color.alpha == 0 ? runs[1].text : "";
    }

    std::vector<std::string> titles{"Safari", "Safe Notes", "Slack", "Terminal"};
    std::shared_ptr<OmniboxView> view;
    ui::ViewWindowContent window{std::make_shared<ui::View>(ui::ViewRect{0, 0, 660, 700})};
    std::vector<std::string> ranked, chosen;
    int cancels = 0;
};

TEST_F(Omnibox, TypingShowsTheRestOfTheTopTitleAndTabOrRightTakesIt) {
    type("Sa");
    EXPECT_EQ(view->field().text(), "Sa");
    EXPECT_EQ(ghostShown(), "fari");
    EXPECT_EQ(view->ghost().text().runs()[0].text, "Sa")
        << "the typed part pushes it behind the caret";
    EXPECT_EQ(view->ghost().frame(), view->field().frame());

    press(ui::KeyCode::tab);
    EXPECT_EQ(view->field().text(), "Safari");
    EXPECT_EQ(ranked.back(), "Safari");
    EXPECT_EQ(view->field().selection(), (ui::TextRange{6, 0}));

    // The query is in lower case, so completing must replace the text with the title itself and
    // not just append "fari".
    view->reload("sa", false);
    press(ui::KeyCode::right);
    EXPECT_EQ(view->field().text(), "Safari") << "Right at the end completes";

    view->reload("Sa", false);
    press(ui::KeyCode::left);
    // Remembered to show that a plain caret move does not rank again.
    const auto ranks = ranked.size();
    press(ui::KeyCode::right);
    EXPECT_EQ(view->field().text(), "Sa") << "Right inside the text only moves the caret";
    EXPECT_EQ(view->field().selection(), (ui::TextRange{2, 0}));
    EXPECT_EQ(ranked.size(), ranks);

    view->reload("*", false);
    EXPECT_EQ(ghostShown(), "");
    press(ui::KeyCode::tab);
    EXPECT_EQ(view->field().text(), "Zebra") << "Tab takes a top title that does not match";
}

TEST_F(Omnibox, ArrowsWrapAroundAndScrollTheRowIntoView) {
    titles.clear();
    for (int i = 0; i < 40; ++i) titles.push_back("Item " + std::to_string(100 + i));
    view->reload("", false);
    ASSERT_EQ(view->results().size(), 40u);
    press(ui::KeyCode::up);
    EXPECT_EQ(view->selected(), 39);
    EXPECT_EQ(view->list().selected(), 39);
    const auto& clip = view->scroll().contentView();
    // Scrolling to the last row also brings in the 6-point bottom inset, so the list ends flush
    // with the viewport.
    EXPECT_EQ(clip.origin().y + clip.frame().height, view->list().rowFrames()[39].maxY() + 6);
    press(ui::KeyCode::down);
    EXPECT_EQ(view->selected(), 0);
    // Coming from below, the list scrolls no further than it must: it stops at 26, and most of the
    // header, which spans 6 to 32, stays out of view.
    EXPECT_EQ(clip.origin().y, 32 - 6) << "the first row and its inset just in view";
    EXPECT_TRUE(view->list().rowsInUse().count(0));
}

TEST_F(Omnibox, EscapeClearsThenCancels) {
    type("Sl");
    press(ui::KeyCode::escape);
    EXPECT_EQ(view->field().text(), "");
    // Clearing ranks the empty query at once, so the list does not keep the results for "Sl".
    EXPECT_EQ(ranked.back(), "");
    EXPECT_EQ(cancels, 0);
    press(ui::KeyCode::escape);
    EXPECT_EQ(cancels, 1);
}

TEST_F(Omnibox, KeepingTheSelectionFollowsTheItemOrFallsBackToTheFirst) {
    view->reload("S", false);
    press(ui::KeyCode::down);
    press(ui::KeyCode::down);
    ASSERT_EQ(view->results()[2].item.title, "Slack");
    titles = {"Safari", "Slack"};
    // No query is given, so "S" stays in force and only the titles have changed.
    view->reload(std::nullopt, true);
    EXPECT_EQ(view->selected(), 1) << "Slack at its new row";
    EXPECT_EQ(view->list().selected(), 1);
    titles = {"Sun", "Seal"};
    view->reload(std::nullopt, true);
    EXPECT_EQ(view->selected(), 0) << "Slack is gone";
    EXPECT_EQ(view->scroll().contentView().origin().y, 0);
}

TEST_F(Omnibox, AHighlightTheUserDidNotMoveStaysOnTheTopHit) {
    view->reload("Sa", false);
    ASSERT_EQ(view->results()[0].item.title, "Safari");
    // A new top row arrives (the focused window's commands): the highlight, its completion
    // and Return all follow it.
    titles = {"Salt", "Safari", "Safe Notes"};
    view->reload(std::nullopt, true);
    EXPECT_EQ(view->selected(), 0);
    EXPECT_EQ(view->list().selected(), 0);
    EXPECT_EQ(ghostShown(), "lt");
    press(ui::KeyCode::returnKey, "\r");
    EXPECT_EQ(chosen, std::vector<std::string>{"Salt"});
    // Moved by the user, it stays on the item it was moved to.
    press(ui::KeyCode::down);
    titles = {"Sage", "Salt", "Safari", "Safe Notes"};
    view->reload(std::nullopt, true);
    // Safari was moved to at row 1 and is now at row 2, so the selection followed the item and not
    // its number.
    EXPECT_EQ(view->results()[view->selected()].item.title, "Safari");
    // Typing ranks afresh: the top row again.
    type("f");
    EXPECT_EQ(view->selected(), 0);
}

TEST_F(Omnibox, WantedHeights) {
    titles = {};
    view->reload("", false);
    // With no rows there is just the 58-point field and the 34-point footer, without the divider's
    // extra point.
    EXPECT_EQ(view->contentHeight(), 92);
    EXPECT_TRUE(view->divider().isHidden());
    EXPECT_EQ(view->frame().height, 92);
    titles.clear();
    for (int i = 0; i < 25; ++i) titles.push_back("Row " + std::to_string(i));  // 12 + 26 + 1000
    view->reload("", false);
    // The 25 rows need 1038 points, so the list is capped at maxListHeight, 568; with the
    // divider's 1 the total is 661.
    EXPECT_EQ(view->contentHeight(), 58 + 568 + 1 + 34);
    EXPECT_EQ(view->scroll().frame(), (ui::ViewRect{0, 34, 660, 568}));
    EXPECT_EQ(view->header().frame(), (ui::ViewRect{0, 661 - 58, 660, 58}));
    EXPECT_FALSE(view->divider().isHidden());
}

TEST_F(Omnibox, HoverThenReturnChoosesTheHoveredRow) {
    view->reload("S", false);
    // Row 1 of the list, in window space (y up): the list starts below the header.
    const auto& row = view->list().rowFrames()[1];
    const double listTop = view->frame().height - 58 - 1;
    InputEvent moved;
    moved.type = InputEvent::Type::mouseMoved;
    // Window y grows upward and list y downward, so the row's offset is subtracted from the list's
    // top; the extra 10 points land inside the row.
    moved.location = {100, listTop - (row.y + 10)};
    window.handle(moved);
    EXPECT_EQ(view->selected(), 1);
    EXPECT_EQ(view->scroll().contentView().origin().y, 0);
    press(ui::KeyCode::returnKey);
    EXPECT_EQ(chosen, std::vector<std::string>{"Safe Notes"});
}

TEST_F(Omnibox, ReturnWithoutRowsIsConsumedAndChoosesNothing) {
    view->reload("qqq", false);
    press(ui::KeyCode::returnKey);
    EXPECT_TRUE(chosen.empty());
    EXPECT_EQ(view->field().text(), "qqq");
}

TEST_F(Omnibox, TheIconListenerGoesWithTheView) {
    EXPECT_EQ(icons.listenerCount(), 1u);
    // Both owners have to let go, the window's root here and the fixture's pointer next, or the
    // view would live on and its listener with it.
    window.root().subviews().front()->removeFromSuperview();
    view.reset();
    EXPECT_EQ(icons.listenerCount(), 0u);
}

// Runs the same setup with the other style, whose own field height sets the first frame.
struct AppPickerOmnibox : Omnibox {
    AppPickerOmnibox() : Omnibox(OmniboxStyle::appPicker()) {}
};

TEST_F(AppPickerOmnibox, WithoutFooterTheListReachesTheBottom) {
    view->maxListHeight = 230;
    view->reload("S", false);
    // Insets of 4 above and below, a 22-point header and three 32-point rows make 126, well under
    // the 230 allowed.
    const double list = 8 + 22 + 3 * 32;
    EXPECT_EQ(view->contentHeight(), 38 + list + 1);
    EXPECT_EQ(view->scroll().frame(), (ui::ViewRect{0, 0, 660, list}));
    EXPECT_EQ(view->footer(), nullptr);
    titles.clear();
    for (int i = 0; i < 20; ++i) titles.push_back("Row " + std::to_string(i));
    view->reload("", false);
    // Twenty rows would need 8 + 22 + 640 = 670 points, so the cap of 230 applies; nothing is
    // added for a footer.
    EXPECT_EQ(view->contentHeight(), 38 + 230 + 1);
}

}  // namespace
}  // namespace orvane
