// The floating palette on the simulated desktop, on virtual time: where the panel goes for
// each mode, Escape, the open-centred pick, losing the keyboard, the focused window's
// commands arriving late, the card's heights and a second opening during a fade-out.

#include "Palette/CommandPalette.h"

#include <gmock/gmock.h>

#include "OrvaneApp/Palette/PaletteFixture.h"
#include "Sim/EventInjector.h"
#include "Sim/SimDesktop.h"
#include "Sim/SimWindowHost.h"
#include "Support/UnicodeText.h"

namespace orvane::testing {
namespace {

using platform::InputEvent;
using Mode = CommandPalette::Mode;

// Drives one CommandPalette on two simulated displays with injected key presses and clicks, then
// reads back its panel, omnibox and card. The base fixture supplies the daemon, runtime, desktop
// and host; the constructor fills the daemon's apps and workspaces before it makes the palette.
// Time moves when a test advances the runtime, so a test opens the palette, advances past the
// fade, acts, and advances again before it looks. What an action did is read from the calls the
// daemon recorded.
struct Palette : ::testing::Test, PaletteFixture {
    // MAIN is added before SIDE, and members are initialised in this order; the placement test
    // relies on it when it takes screens()[0] as MAIN and [1] as SIDE.
    platform::DisplayID main =
        desktop.addDisplay(platform::SimDisplaySpec{{0, 0, 1600, 900}, "Main", "MAIN"});
    platform::DisplayID side =
        desktop.addDisplay(platform::SimDisplaySpec{{1600, 0, 1000, 800}, "Side", "SIDE"});
    platform::EventInjector input{host};
    std::shared_ptr<CommandPalette> palette;

    // Workspace 1 is active, so the query "dev" in the tests below aims at a switch to the other
    // one, "Dev".
    Palette() {
        daemon.apps = {{"Editor", "/apps/editor.desktop"}, {"Notes", "/apps/notes.desktop"}};
        daemon.state.workspaces = {Workspace{"1", "Main", {}}, Workspace{"2", "Dev", {}}};
        daemon.state.activeWorkspaceID = "1";
        palette = CommandPalette::make(daemon, environment);
    }
    // The palette goes first, while the runtime, desktop and host of the base are still alive. The
    // extra second then runs work it left queued, which must happen before those are destroyed.
    ~Palette() override {
        palette.reset();
        runtime.advance(1);
    }

    void press(std::uint16_t keyCode, std::string characters = {}) {
        InputEvent e;
        e.type = InputEvent::Type::keyDown;
        e.keyCode = keyCode;
        e.characters = std::move(characters);
        input.inject(e);
    }
    // Each character becomes a key-down of its own with key code 0, so "de" is two presses and the
    // text travels in `characters` alone. No key-up is sent.
    void type(const std::string& text) {
        for (const std::string& c : UnicodeText::characters(text)) press(0, c);
    }
    std::string field() { return palette->omnibox().field().text(); }
    bool onScreen() { return palette->panel()->isVisible(); }
    std::vector<platform::Screen> screens() { return desktop.screens(); }
    /// The card's top-left in the screens' space (y up), for a panel at `origin`.
    static platform::ScreenPoint cardTopLeft(platform::ScreenPoint origin) {
        // The card sits inside the panel with a margin around it. As y grows upward, the panel's
        // top is origin.y + panelHeight and the card's top lies one margin below that.
        return {origin.x + CommandPalette::margin,
                origin.y + CommandPalette::panelHeight - CommandPalette::margin};
    }
    // The frame is in the model's space, where y grows downward from the top of the main display,
    // unlike the y-up screens. A y of -50 therefore starts 50 points above that top.
    WindowRecord window(uint32_t id, Rect frame) {
        return WindowRecord::make(id, 40, "com.example.editor", "Editor", "Doc", std::nullopt,
                                  frame, "MAIN", "1", false, false, std::nullopt, std::nullopt);
    }
};

TEST_F(Palette, ThePanelGoesUnderThePointerOrOverTheTabsWindow) {
    const auto all = screens();
    ASSERT_EQ(all.size(), 2u);
    // The expectations are built from the visible frames instead of fixed numbers, so they hold
    // whatever height the sim keeps free for a menu bar.
    const platform::ScreenRect mainV = all[0].visibleFrame, sideV = all[1].visibleFrame;
    OrvaneState state;
    state.windows.insert_or_assign(7, window(7, {1100, 100, 400, 400}));  // near MAIN's right
    state.windows.insert_or_assign(8, window(8, {300, -50, 600, 400}));   // above the top
    const platform::ScreenPoint onSide{2000, 400};

    // The pointer on the secondary display: centred on its visible frame, a fifth down.
    auto at = CommandPalette::placement({Mode::Kind::commands, 0}, state, all, 900, onSide);
    ASSERT_TRUE(at);
    // 330 is half the card's width, so this compares the card's centre with the centre of the
    // visible frame. On the next line, 0.8 of the height up from the bottom is a fifth down from
    // the top.
    EXPECT_DOUBLE_EQ(cardTopLeft(*at).x + 330, sideV.x + sideV.width / 2);
    EXPECT_DOUBLE_EQ(cardTopLeft(*at).y, sideV.y + sideV.height * 0.8);

    // Beside window 7: the card's right edge at the visible frame's, the panel overhanging.
    at = CommandPalette::placement({Mode::Kind::newTab, 7}, state, all, 900, onSide);
    // Window 7 starts at x 1100, and a 660-wide card placed there would reach 1760, past MAIN's
    // right edge at 1600. It is pushed back until its right edge meets the visible frame's.
    EXPECT_DOUBLE_EQ(cardTopLeft(*at).x + CommandPalette::cardWidth, mainV.x + mainV.width);
    // The limit applies to the card and not to the panel, whose 40-point margin may hang over the
    // edge of the screen.
    EXPECT_DOUBLE_EQ(at->x + CommandPalette::panelWidth, mainV.x + mainV.width + 40);
    // The window's top, 100 down on a 900-high display, is 800 with y up; the card's top goes 24
    // below it, at 776.
    EXPECT_DOUBLE_EQ(cardTopLeft(*at).y, 900 - 100 - 24);

    // Beside window 8, whose top is above the visible frame: the card's top at its top.
    at = CommandPalette::placement({Mode::Kind::newTab, 8}, state, all, 900, onSide);
    // Without a limit the card's top would be at 900 + 50 - 24 = 926, above the display.
    EXPECT_DOUBLE_EQ(cardTopLeft(*at).y, mainV.y + mainV.height);

    // A window the state lacks: the pointer's screen; no screen at all: nowhere.
    EXPECT_EQ(CommandPalette::placement({Mode::Kind::newTab, 99}, state, all, 900, onSide),
              CommandPalette::placement({Mode::Kind::commands, 0}, state, all, 900, onSide));
    EXPECT_FALSE(CommandPalette::placement({Mode::Kind::commands, 0}, state, {}, 900, onSide));
}

TEST_F(Palette, ANewTabBesideAWindowTheStateLacksSaysThisWindow) {
    palette->showNewTab(99);
    runtime.advance(0.2);
    EXPECT_EQ(palette->omnibox().field().placeholder(), "New tab beside this window\u2026");
    // The mode keeps the id 99 although no window has it; only the wording falls back.
    EXPECT_EQ(palette->mode(), (Mode{Mode::Kind::newTab, 99}));
    EXPECT_TRUE(palette->panel()->isKey());
    EXPECT_EQ(palette->panel()->level(), 27);
    EXPECT_EQ(palette->panel()->collectionBehavior(), 329u);
}

TEST_F(Palette, EscapeClearsTheTextThenFadesThePaletteOut) {
    palette->show("");
    runtime.advance(0.2);
    EXPECT_DOUBLE_EQ(palette->panel()->alpha(), 1);
    type("de");
    EXPECT_EQ(field(), "de");
    press(ui::KeyCode::escape);
    EXPECT_EQ(field(), "");
    EXPECT_TRUE(onScreen());
    press(ui::KeyCode::escape);
    // Two steps of 0.05 s bracket the fade: partly clear after the first, off screen after the
    // second. A fade longer than 0.1 s would break this test.
    runtime.advance(0.05);
    EXPECT_TRUE(onScreen());
    EXPECT_GT(palette->panel()->alpha(), 0);
    EXPECT_LT(palette->panel()->alpha(), 1);
    runtime.advance(0.05);
    EXPECT_FALSE(onScreen());
}

TEST_F(Palette, ReturnRunsTheTopItemAfterTheFadeOutBegan) {
    palette->show("");
    runtime.advance(0.2);
    type("dev");
    press(ui::KeyCode::returnKey);
    // This is checked before time moves, so an action run directly inside the key handler would
    // show up here.
    EXPECT_TRUE(daemon.calls().empty()) << "the action waits for a later main-queue turn";
    runtime.advance(0.2);
    EXPECT_THAT(daemon.whats(), ::testing::Contains("request switchWorkspace"));
    EXPECT_FALSE(onScreen());
}

TEST_F(Palette, TheOpenCentredPickKeepsThePaletteUpWithTheAppList) {
    // The text given to show() becomes the query, so Return picks the open-centred item with
    // nothing typed.
    palette->show("open cen");
    runtime.advance(0.2);
    press(ui::KeyCode::returnKey);
    runtime.advance(0.2);
    EXPECT_TRUE(onScreen());
    EXPECT_EQ(palette->mode().kind, Mode::Kind::openCentred);
    EXPECT_EQ(field(), "");
    EXPECT_EQ(palette->omnibox().field().placeholder(), "Open centred\u2026");
    ASSERT_FALSE(palette->omnibox().results().empty());
    // With the field emptied the rows are the apps, and Editor comes first in the daemon's list.
    EXPECT_EQ(palette->omnibox().results().front().item.title, "Editor");
}

TEST_F(Palette, AClickOnAnotherApplicationsWindowOrTheDesktopClosesIt) {
    palette->show("");
    runtime.advance(0.2);
    input.click({100, 100});
    runtime.advance(0.1);
    EXPECT_FALSE(onScreen());
}

TEST_F(Palette, TheFocusedWindowsCommandsComeOnlyForAnotherFrontmostApplication) {
    daemon.state.windows.insert_or_assign(7, window(7, {100, 100, 600, 400}));
    // The focused window is set before the first half, so the lack of calls there comes from this
    // program being frontmost and not from having no window to ask about.
    daemon.focused = 7;
    // This program frontmost: nothing is asked.
    desktop.setOwnPid(desktop.launchApp(platform::SimAppSpec{"org.tindra.orvane", "Tindra"}));
    desktop.activate(desktop.ownPid());
    palette->show("");
    runtime.advance(0.2);
    EXPECT_TRUE(daemon.calls().empty());
    // The size of the index without the focused window's commands, to compare with once they have
    // arrived.
    const std::size_t plain = palette->index().items.size();

    // Another application: the commands arrive after the user typed, which keeps the row.
    const platform::Pid editor =
        desktop.launchApp(platform::SimAppSpec{"com.example.editor", "Editor"});
    desktop.activate(editor);
    palette->show("");
    type("dev");
    // A copy of the item, not a reference, because the results may be replaced when the commands
    // arrive and the selection is compared afterwards.
    const auto highlighted = palette->omnibox().results().at(palette->omnibox().selected()).item;
    runtime.advance(0.2);
    EXPECT_EQ(daemon.whats(), std::vector<std::string>{"focused " + std::to_string(editor)});
    EXPECT_GT(palette->index().items.size(), plain);
    EXPECT_EQ(field(), "dev");
    EXPECT_EQ(palette->omnibox().results().at(palette->omnibox().selected()).item, highlighted);
}

TEST_F(Palette, TheCardIsTheFieldAndFooterWithoutRowsAndStopsAtItsTallest) {
    palette->showOpenCentred();
    type("zzqqxxjj");
    runtime.advance(0.2);
    EXPECT_DOUBLE_EQ(palette->card().frame().height, 92);
    // Here maxY is the top edge, so a 92-high card runs from panelHeight - 132 to panelHeight - 40
    // and grows downward.
    EXPECT_DOUBLE_EQ(palette->card().frame().maxY(), CommandPalette::panelHeight - 40)
        << "the card's top never moves";
    for (int i = 0; i < 40; ++i)
        daemon.apps.push_back({"App " + std::to_string(i), "/apps/" + std::to_string(i)});
    // Opening again picks up the longer list. With 42 apps the card is 569 taller than the 92 it
    // has without rows.
    palette->showOpenCentred();
    runtime.advance(0.2);
    EXPECT_DOUBLE_EQ(palette->card().frame().height, 661);
}

TEST_F(Palette, ASecondOpeningDuringTheFadeOutStaysOnScreen) {
    palette->show("");
    runtime.advance(0.2);
    palette->hide();
    // At 0.03 s the fade-out is still running. The 0.5 s after the second show() outlasts it, so a
    // leftover completion that took the panel off screen would be caught below.
    runtime.advance(0.03);
    palette->show("");
    runtime.advance(0.5);
    EXPECT_TRUE(onScreen());
    EXPECT_DOUBLE_EQ(palette->panel()->alpha(), 1);
    EXPECT_TRUE(palette->panel()->isKey());
}

}  // namespace
}  // namespace orvane::testing
