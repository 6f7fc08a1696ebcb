// Menus drawn by the toolkit on the sim's window host: the panels, the highlight moved by the
// pointer and the keys, submenus, key equivalents, and actions that run once the menu has
// closed.

#include <gmock/gmock.h>

#include "PopupMenuHost.h"
#include "Sim/EventInjector.h"
#include "Sim/ManualRuntime.h"
#include "Sim/SimWindow.h"
#include "Sim/SimWindowHost.h"

namespace orvane::ui {
namespace {

using platform::MenuItem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace Flag = platform::ModifierFlag;

struct PopupMenus : ::testing::Test {
    platform::ManualRuntime runtime;
    platform::SimDesktop desktop{runtime};
    platform::DisplayID display = desktop.addDisplay({});
    platform::SimWindowHost host{desktop, runtime};
    platform::EventInjector input{host};
    std::unique_ptr<TextSystem> text = makeFixedAdvanceTextSystem();
    Theme theme;
    PopupMenuHost menus{host, runtime, *text, theme, &host};
    std::vector<std::string> chosen;
    int openings = 0;

    MenuItem entry(std::string title, std::string key = {}, std::uint64_t mask = Flag::command) {
        MenuItem item;
        item.title = title;
        item.keyEquivalent = std::move(key);
        item.keyEquivalentModifierMask = mask;
        item.action = [this](const MenuItem& sender) { chosen.push_back(sender.title); };
        return item;
    }
    /// Open, a separator, a disabled row, More with its submenu, Quit.
    std::shared_ptr<platform::Menu> menu() {
        auto more = std::make_shared<platform::Menu>();
        more->add(entry("Deep"));
        auto menu = std::make_shared<platform::Menu>();
        menu->needsUpdate = [this, more](platform::Menu& m) {
            ++openings;
            m.removeAllItems();
            m.add(entry("Open", "o"));
            m.add(MenuItem::separator());
            MenuItem disabled;
            disabled.title = "Disabled";
            m.add(disabled);
            MenuItem parent;
            parent.title = "More";
            parent.submenu = more;
            m.add(parent);
            m.add(entry("Quit", "q"));
        };
        return menu;
    }
    void key(std::uint16_t code, std::string characters = {}, std::uint32_t modifiers = 0) {
        platform::InputEvent event;
        event.type = platform::InputEvent::Type::keyDown;
        event.keyCode = code;
        event.characters = std::move(characters);
        event.modifiers = modifiers;
        input.inject(event);
    }
    std::vector<std::size_t> highlights() {
        std::vector<std::size_t> rows;
        for (auto* view : menus.views()) rows.push_back(view->highlighted().value_or(99));
        return rows;
    }
};

TEST_F(PopupMenus, AMenuOpensAsAKeyPanelAndTheKeysWalkAndChoose) {
    menus.popUpContextMenu(menu(), 100, 500);
    runtime.drain();
    EXPECT_EQ(openings, 1);
    auto windows = menus.windows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0]->level(), platform::WindowLevel::popUpMenu);
    EXPECT_TRUE(windows[0]->isVisible());
    EXPECT_TRUE(windows[0]->isKey());
    const platform::ScreenRect frame = windows[0]->frame();
    EXPECT_EQ(frame.x, 100);
    EXPECT_EQ(frame.y + frame.height, 500);
    // Four rows and a separator between the insets.
    EXPECT_EQ(frame.height,
              4 * MenuView::rowHeight + MenuView::separatorHeight + 2 * MenuView::inset);

    // Down skips the separator and the disabled row; it wraps at the end.
    key(KeyCode::down);
    EXPECT_THAT(highlights(), ElementsAre(0u));
    key(KeyCode::down);
    EXPECT_THAT(highlights(), ElementsAre(3u));
    key(KeyCode::up);
    key(KeyCode::up);
    EXPECT_THAT(highlights(), ElementsAre(4u));
    key(KeyCode::up);

    // Right opens the submenu beside its row; Left closes it again.
    key(KeyCode::right);
    ASSERT_EQ(menus.windows().size(), 2u);
    EXPECT_THAT(highlights(), ElementsAre(3u, 0u));
    EXPECT_TRUE(menus.windows()[1]->isKey());
    EXPECT_GT(menus.windows()[1]->frame().x, frame.x + frame.width / 2);
    key(KeyCode::left);
    EXPECT_EQ(menus.windows().size(), 1u);
    key(KeyCode::right);

    // Return chooses; the action runs once the menu has gone.
    key(KeyCode::returnKey);
    EXPECT_FALSE(menus.isOpen());
    EXPECT_FALSE(windows[0]->isVisible());
    EXPECT_THAT(chosen, IsEmpty());
    runtime.drain();
    EXPECT_THAT(chosen, ElementsAre("Deep"));
    EXPECT_TRUE(host.ownWindows().empty());
}

TEST_F(PopupMenus, KeyEquivalentsEscapeAndClicksOutside) {
    auto shown = menu();
    menus.popUpContextMenu(shown, 100, 500);
    key(12, "Q", Flag::command);  // Super+Q, whatever the case the layout gives
    runtime.drain();
    EXPECT_THAT(chosen, ElementsAre("Quit"));

    // Without its modifier the key is no equivalent; Escape closes with nothing chosen.
    menus.popUpContextMenu(shown, 100, 500);
    EXPECT_EQ(openings, 2);
    key(31, "o");
    EXPECT_TRUE(menus.isOpen());
    key(KeyCode::escape);
    runtime.drain();
    EXPECT_FALSE(menus.isOpen());
    EXPECT_THAT(chosen, ElementsAre("Quit"));

    menus.popUpContextMenu(shown, 100, 500);
    input.click({700, 100});
    runtime.drain();
    EXPECT_FALSE(menus.isOpen());
    EXPECT_THAT(chosen, ElementsAre("Quit"));
}

TEST_F(PopupMenus, ThePointerHighlightsOpensSubmenusAndChoosesOnRelease) {
    menus.popUpContextMenu(menu(), 100, 500);
    runtime.drain();
    const platform::ScreenRect frame = menus.windows()[0]->frame();
    auto rowCentre = [&](std::size_t row) {
        const ViewRect r = menus.views()[0]->rowRect(row);
        return platform::ScreenPoint{frame.x + 30, frame.y + frame.height - (r.y + r.height / 2)};
    };
    platform::InputEvent move;
    move.type = platform::InputEvent::Type::mouseMoved;
    move.location = rowCentre(0);
    input.inject(move);
    runtime.drain();
    EXPECT_THAT(highlights(), ElementsAre(0u));
    // The highlighted row is drawn in the accent colour, the others on the background.
    const auto picture = host.render(menus.windows()[0]->number());
    const int x = 20;
    const auto* lit = picture.at(x, static_cast<int>(menus.views()[0]->rowRect(0).y + 3));
    const auto* plain = picture.at(x, static_cast<int>(menus.views()[0]->rowRect(4).y + 3));
    ASSERT_TRUE(lit && plain);
    EXPECT_GT(lit[0], 200);  // blue
    EXPECT_LT(lit[2], 40);
    EXPECT_GT(plain[2], 200);  // light grey

    move.location = rowCentre(3);
    input.inject(move);
    ASSERT_EQ(menus.windows().size(), 2u);
    // A disabled row takes no click.
    input.click(rowCentre(2));
    runtime.drain();
    EXPECT_TRUE(menus.isOpen());
    input.click(rowCentre(4));
    runtime.drain();
    EXPECT_FALSE(menus.isOpen());
    EXPECT_THAT(chosen, ElementsAre("Quit"));
}

TEST_F(PopupMenus, AToolTipShowsOnceThePointerRestsOnItsRow) {
    auto shown = std::make_shared<platform::Menu>();
    MenuItem tidy = entry("Tidy");
    tidy.toolTip = "Arranges every window";
    shown->add(tidy);
    shown->add(entry("Quit"));
    menus.popUpContextMenu(shown, 100, 500);
    runtime.drain();
    const platform::ScreenRect frame = menus.windows()[0]->frame();
    auto moveTo = [&](std::size_t row) {
        const ViewRect r = menus.views()[0]->rowRect(row);
        platform::InputEvent move;
        move.type = platform::InputEvent::Type::mouseMoved;
        move.location = {frame.x + 30 + static_cast<double>(row),
                         frame.y + frame.height - (r.y + r.height / 2)};
        input.inject(move);
    };
    // Moving on the row keeps the wait; the tip shows below its row once it is over.
    moveTo(0);
    runtime.advance(PopupMenuHost::toolTipDelay / 2);
    moveTo(0);
    EXPECT_EQ(menus.toolTip(), nullptr);
    runtime.advance(PopupMenuHost::toolTipDelay / 2 + 0.01);
    ASSERT_NE(menus.toolTip(), nullptr);
    EXPECT_EQ(menus.toolTip()->text(), "Arranges every window");
    EXPECT_EQ(host.ownWindows().size(), 2u);

    // A row without a tip hides it and never shows one; neither does a closed menu.
    moveTo(1);
    runtime.advance(2 * PopupMenuHost::toolTipDelay);
    EXPECT_EQ(menus.toolTip(), nullptr);
    moveTo(0);
    key(KeyCode::escape);
    runtime.advance(2 * PopupMenuHost::toolTipDelay);
    EXPECT_EQ(menus.toolTip(), nullptr);
    EXPECT_TRUE(host.ownWindows().empty());
}

TEST_F(PopupMenus, AStatusMenuOpensBelowItsIconOrAboveItInsideTheScreen) {
    const platform::ScreenRect screen{0, 0, 1000, 800};
    const double height = 4 * MenuView::rowHeight + MenuView::separatorHeight + 2 * MenuView::inset;
    struct Case {
        platform::ScreenRect icon;
        double top;
    };
    for (const Case& c : {
             Case{{100, 776, 60, 24}, 776},        // a tray along the top
             Case{{960, 776, 40, 24}, 776},        // at the top's right end
             Case{{100, 0, 60, 24}, 24 + height},  // a panel along the bottom
         }) {
        menus.popUpMenu(menu(), c.icon, screen);
        const platform::ScreenRect frame = menus.windows()[0]->frame();
        EXPECT_EQ(frame.x, std::min(c.icon.x, 1000 - frame.width)) << c.icon.x << "," << c.icon.y;
        EXPECT_EQ(frame.y + frame.height, c.top) << c.icon.x << "," << c.icon.y;
        menus.close();
    }

    // The press of the click that opened it, heard after the opening, leaves it open; a
    // later press outside closes it.
    menus.popUpMenu(menu(), {100, 776, 60, 24}, screen, 50.0);
    platform::InputEvent press;
    press.type = platform::InputEvent::Type::leftMouseDown;
    press.location = {130, 790};
    press.timestamp = 49.9;
    input.inject(press);
    runtime.drain();
    EXPECT_TRUE(menus.isOpen());
    press.timestamp = 50.5;
    input.inject(press);
    runtime.drain();
    EXPECT_FALSE(menus.isOpen());
}

TEST_F(PopupMenus, ALongMenuFitsItsScreenScrollsAndALevelRedrawsWhenItsMenuChanges) {
    // The display's visible frame: 1440 x 875 (y up from 0), below a 25-point bar.
    PopupMenuHost fitted{host, runtime, *text, theme, &host, &desktop};
    auto keys = std::make_shared<platform::Menu>();
    for (int i = 0; i < 60; ++i) keys->add(entry("Key " + std::to_string(i)));
    const double rows = 60 * MenuView::rowHeight + 2 * MenuView::inset;
    struct Case {
        const char* name;
        platform::ScreenRect control;
        double top, height;
    };
    for (const Case& c : {
             // More room above the control: above it, scrolling over the screen's height.
             Case{"low control", {300, 100, 90, 22}, 875, 875 - 122},
             // More room below: below it.
             Case{"high control", {300, 700, 90, 22}, 700, 700},
         }) {
        fitted.popUpMenu(keys, c.control);
        const platform::ScreenRect frame = fitted.windows()[0]->frame();
        EXPECT_EQ(frame.y + frame.height, c.top) << c.name;
        EXPECT_EQ(frame.height, c.height) << c.name;
        EXPECT_EQ(fitted.views()[0]->contentHeight(), rows) << c.name;
        fitted.close();
    }
    // A context menu taller than the screen fills it; the wheel and the keys scroll it.
    fitted.popUpContextMenu(keys, 1400, 300);
    platform::ScreenRect frame = fitted.windows()[0]->frame();
    EXPECT_EQ(frame.y, 0);
    EXPECT_EQ(frame.height, 875);
    EXPECT_LE(frame.x + frame.width, 1440);
    MenuView& view = *fitted.views()[0];
    EXPECT_EQ(view.arrowAt({20, 2}), std::nullopt);
    EXPECT_EQ(view.arrowAt({20, 870}), 1);
    MouseEvent wheel;
    wheel.deltaY = -1;
    EXPECT_TRUE(view.scrollWheel(wheel));
    EXPECT_EQ(view.scrollOffset(), MenuView::rowHeight);
    EXPECT_EQ(view.arrowAt({20, 2}), -1);
    // Under the top arrow no row is hit; below it the rows come shifted by the scroll.
    EXPECT_EQ(view.rowAt({20, 5}), std::nullopt);
    EXPECT_EQ(view.rowAt({20, MenuView::inset + MenuView::rowHeight * 2 + 1}), 3u);
    key(KeyCode::up);
    EXPECT_EQ(view.highlighted(), 59u);
    EXPECT_EQ(view.scrollOffset(), rows - 875);
    fitted.close();

    // A submenu filled while it is open is drawn again from its new rows.
    auto later = std::make_shared<platform::Menu>();
    MenuItem reading;
    reading.title = "Reading layouts\u2026";
    later->add(reading);
    auto root = std::make_shared<platform::Menu>();
    MenuItem parent;
    parent.title = "Layouts";
    parent.submenu = later;
    root->add(parent);
    fitted.popUpContextMenu(root, 100, 600);
    key(KeyCode::down);
    key(KeyCode::right);
    ASSERT_EQ(fitted.views().size(), 2u);
    const double before = fitted.windows()[1]->frame().height;
    later->removeAllItems();
    later->add(entry("Home"));
    later->add(entry("Work"));
    later->changed();
    ASSERT_EQ(fitted.views().size(), 2u);
    EXPECT_EQ(fitted.views()[1]->menu().items().size(), 2u);
    EXPECT_EQ(fitted.views()[1]->frame().height, 2 * MenuView::rowHeight + 2 * MenuView::inset);
    EXPECT_GT(fitted.windows()[1]->frame().height, before);
    key(KeyCode::down);
    key(KeyCode::returnKey);
    runtime.drain();
    EXPECT_THAT(chosen, ElementsAre("Home"));
    // Closed, the menu no longer reaches the host.
    later->changed();
    EXPECT_FALSE(fitted.isOpen());
}

TEST(MenuView, KeyEquivalentsReadAsTheirModifiersThenTheKey) {
    struct Case {
        std::string key;
        std::uint64_t mask;
        std::string text;
    };
    const Case cases[] = {
        {"1", Flag::option, "Alt+1"},
        {"t", Flag::control | Flag::option, "Ctrl+Alt+T"},
        {",", Flag::command, "Super+,"},
        {"q", Flag::command, "Super+Q"},
        {"\uF700", Flag::control | Flag::option | Flag::shift | Flag::command,
         "Ctrl+Alt+Shift+Super+Up"},
        {"", Flag::command, ""},
    };
    for (const auto& c : cases) {
        MenuItem item;
        item.keyEquivalent = c.key;
        item.keyEquivalentModifierMask = c.mask;
        EXPECT_EQ(MenuView::keyEquivalentText(item), c.text) << c.key;
    }
}

}  // namespace
}  // namespace orvane::ui
