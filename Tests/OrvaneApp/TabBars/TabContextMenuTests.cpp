/*
 * Builds the context menu of window 7 from stubbed workspaces, app and stage, then checks its
 * outline, its symbols and the callback behind each item. A TabContextMenu holds the callbacks,
 * and its menu() turns what they answer into a platform::Menu that the tests read or perform. An
 * item is performed through the menu or submenu that contains it. Reading a menu works after its
 * TabContextMenu has gone, but the tests that perform items hold on to that object.
 */
#include "TabBars/TabContextMenu.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using App = TabContextMenu::AppInfo;
using Stage = TabContextMenu::StageInfo;

// The workspaces are fixed, with "2" as the active one, and the given app and stage are the answer
// for any window id. With a `log`, each action callback appends one line, so the log must outlive
// the menu; without one, the actions keep their defaults.
std::shared_ptr<TabContextMenu> menuWith(std::optional<App> app, std::optional<Stage> stage,
                                         std::vector<std::string>* log = nullptr) {
    auto menu = std::make_shared<TabContextMenu>();
    menu->workspaces = [] {
        return TabContextMenu::Workspaces{"2", {{"1", "Main"}, {"2", "Dev"}, {"3", "Comms"}}};
    };
    menu->appOf = [app](uint32_t) { return app; };
    menu->stageOf = [stage](uint32_t) { return stage; };
    if (log) {
        menu->onMoveToWorkspace = [log](uint32_t w, const std::string& ws) {
            log->push_back("move " + std::to_string(w) + " " + ws);
        };
        menu->onMoveToNewWorkspace = [log](uint32_t w) {
            log->push_back("new " + std::to_string(w));
        };
        menu->onClose = [log](uint32_t w) { log->push_back("close " + std::to_string(w)); };
        menu->onPinApp = [log](const std::string& b, const std::string& n, const std::string& ws) {
            log->push_back("pin " + b + " " + n + " " + ws);
        };
        menu->onUnpinApp = [log](const std::string& b) { log->push_back("unpin " + b); };
        menu->onManagePins = [log] { log->push_back("manage"); };
        menu->onCentre = [log](uint32_t w, bool c) {
            log->push_back("centre " + std::to_string(w) + (c ? " on" : " off"));
        };
        menu->onFloatWindow = [log](uint32_t w, bool f) {
            log->push_back("floatWindow " + std::to_string(w) + (f ? " on" : " off"));
        };
        menu->onFloatApp = [log](const std::string& b, const std::string&, bool f, uint32_t w) {
            log->push_back("floatApp " + b + (f ? " on " : " off ") + std::to_string(w));
        };
        menu->onPutAwayFloating = [log] { log->push_back("putAway"); };
    }
    return menu;
}

// An absent title records a failure and yields an empty item, so the test goes on instead of
// dereferencing null. That item is static because the returned reference has to outlive the call.
const platform::MenuItem& find(const platform::Menu& menu, const std::string& title) {
    const platform::MenuItem* item = menu.item(title);
    EXPECT_TRUE(item) << title;
    static platform::MenuItem none;
    return item ? *item : none;
}

// By default there are no workspaces, no app and no stage: the submenu keeps just its separator
// and "New Workspace", the pin item is left out, and nothing stands between the two outer
// separators.
TEST(TabContextMenu, DefaultCallbacksGiveMoveSeparatorsAndClose) {
    auto menu = std::make_shared<TabContextMenu>()->menu(7);
    EXPECT_EQ(menu->outline(),
              "Move to Workspace >\n"
              "  ---\n"
              "  New Workspace\n"
              "---\n"
              "---\n"
              "Close Tab\n");
}

TEST(TabContextMenu, TiledWindowOfAKnownApp) {
    // The active workspace (2) and the pinned one (3) differ, to tell the two submenus apart:
    // moving ticks and disables the active one, pinning ticks the pinned one and leaves all three
    // enabled.
    auto menu = menuWith(App{"com.x.mail", "Mail", "3"}, Stage{false, false, false})->menu(7);
    EXPECT_EQ(menu->outline(),
              "Move to Workspace >\n"
              "  1 \u00B7 Main\n"
              "  [x] 2 \u00B7 Dev (disabled)\n"
              "  3 \u00B7 Comms\n"
              "  ---\n"
              "  New Workspace\n"
              "Keep Mail on Workspace >\n"
              "  1 \u00B7 Main\n"
              "  2 \u00B7 Dev\n"
              "  [x] 3 \u00B7 Comms\n"
              "  ---\n"
              "  Unpin Mail\n"
              "  Manage App Pins\u2026\n"
              "---\n"
              "Centre Container\n"
              "Float This Window\n"
              "Always Float Mail\n"
              "---\n"
              "Close Tab\n");
    EXPECT_EQ(find(*menu, "Keep Mail on Workspace").symbolName, "pin.fill");
    EXPECT_EQ(find(*menu, "Centre Container").symbolName, "rectangle.center.inset.filled");
}

TEST(TabContextMenu, StageItemsByPlace) {
    struct Case {
        std::optional<App> app;
        Stage stage;
        std::vector<std::string> titles;
    };
    const App mail{"com.x.mail", "Mail", std::nullopt};
    // The first flag swaps "Centre Container" and "Float This Window" for "Put Away Floating Apps"
    // and "Back to Tiles". With the second flag also set, "Stop Floating Mail" replaces both "Back
    // to Tiles" and "Always Float Mail". The third flag turns "Centre Container" into "Put Back".
    // Items that name the app need an app.
    const std::vector<Case> cases = {
        {std::nullopt, {true, false, false}, {"Put Away Floating Apps", "Back to Tiles"}},
        {mail, {true, true, false}, {"Put Away Floating Apps", "Stop Floating Mail"}},
        {mail,
         {true, false, false},
         {"Put Away Floating Apps", "Back to Tiles", "Always Float Mail"}},
        {mail, {false, false, true}, {"Put Back", "Float This Window", "Always Float Mail"}},
        {std::nullopt, {false, false, false}, {"Centre Container", "Float This Window"}},
    };
    for (const auto& c : cases) {
        auto menu = menuWith(c.app, c.stage)->menu(7);
        // The stage items sit between the two separators.
        std::vector<std::string> titles;
        int separators = 0;
        // Only top-level items are walked, so the separators inside the submenus don't upset the
        // count.
        for (const auto& item : menu->items()) {
            if (item.isSeparator)
                ++separators;
            else if (separators == 1)
                titles.push_back(item.title);
        }
        EXPECT_EQ(titles, c.titles);
    }
    // Without an app there is no pin item.
    EXPECT_FALSE(menuWith(std::nullopt, std::nullopt)->menu(7)->item("Keep  on Workspace"));
    // The four are the move item, the two separators and "Close Tab".
    EXPECT_EQ(menuWith(std::nullopt, std::nullopt)->menu(7)->items().size(), 4u);
}

TEST(TabContextMenu, ItemsFireTheirCallbacks) {
    std::vector<std::string> log;
    // The owner is kept in a variable because the stage items work only while it lives.
    auto owner = menuWith(App{"com.x.mail", "Mail", "1"}, Stage{false, false, true}, &log);
    auto menu = owner->menu(7);
    const platform::Menu& move = *find(*menu, "Move to Workspace").submenu;
    move.perform(find(move, "3 \u00B7 Comms"));
    // Performing a disabled item logs nothing, so "new 7" directly follows "move 7 3" in the log.
    move.perform(find(move, "2 \u00B7 Dev"));  // the active workspace: disabled
    move.perform(find(move, "New Workspace"));
    const platform::Menu& pins = *find(*menu, "Keep Mail on Workspace").submenu;
    pins.perform(find(pins, "2 \u00B7 Dev"));  // the active one can be chosen here
    pins.perform(find(pins, "Unpin Mail"));
    pins.perform(find(pins, "Manage App Pins\u2026"));
    // "Put Back" shares its callback with "Centre Container" and passes false, hence "centre 7
    // off".
    menu->perform(find(*menu, "Put Back"));
    menu->perform(find(*menu, "Float This Window"));
    menu->perform(find(*menu, "Always Float Mail"));
    menu->perform(find(*menu, "Close Tab"));
    EXPECT_EQ(log, (std::vector<std::string>{
                       "move 7 3", "new 7", "pin com.x.mail Mail 2", "unpin com.x.mail", "manage",
                       "centre 7 off", "floatWindow 7 on", "floatApp com.x.mail on 7", "close 7"}));

    // A represented object of the wrong kind, or without the workspace it needs, does nothing.
    platform::MenuItem wrong;
    wrong.representedObject = TabContextMenu::PinTarget{};
    owner->moveTo(wrong);
    owner->close(wrong);
    // For moveTo() the kind is right but the workspace is absent; for pinTo() the kind itself is
    // wrong.
    wrong.representedObject = TabContextMenu::MoveTarget{7, std::nullopt};
    owner->moveTo(wrong);
    owner->pinTo(wrong);
    EXPECT_EQ(log.size(), 9u);

    // The stage items do nothing once the menu object is gone.
    auto floating = menuWith(std::nullopt, Stage{true, false, false}, &log);
    auto kept = floating->menu(7);
    platform::MenuItem putAway = find(*kept, "Put Away Floating Apps");
    // This drops the test's reference to the owner while the built menu stays alive. If the item
    // held a strong reference to the owner, performing it would add a tenth line to the log.
    floating.reset();
    kept->perform(putAway);
    EXPECT_EQ(log.size(), 9u);
}

}  // namespace
}  // namespace orvane
