/*
 * Builds window manager states with StateBuilder, turns them into palette items through
 * PaletteCatalog and compares the results with written-out text. The helpers flatten items to
 * strings or ids, so one comparison covers wording, order and absence together. Icons and actions
 * are not part of that text and are compared separately on chosen items. The last test covers the
 * app lists, which take installed apps and running names instead of a state, and the carrying of
 * boosts from one id prefix to another.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Palette/PaletteCatalog.h"
#include "TestSupport/StateBuilder.h"

namespace orvane {
namespace {

using testing::leaf;
using testing::StateBuilder;
using App = PaletteCatalog::App;

/// One line per item: id, title, subtitle, hint and keywords.
std::vector<std::string> lines(const std::vector<PaletteItem>& items) {
    std::vector<std::string> result;
    for (const PaletteItem& item : items) {
        // An empty field keeps its separators, so a blank subtitle shows as two spaces between
        // bars, as in "tab:Maps | Maps |  | New Tab". Keywords are appended only where there are
        // some, so an item without them ends at its hint.
        std::string line = item.id + " | " + item.title + " | " + item.subtitle + " | " + item.hint;
        for (const std::string& keyword : item.keywords) line += " | " + keyword;
        result.push_back(line);
    }
    return result;
}

// Keeps the catalog's order, which the tests rely on when they compare whole lists or pick an item
// by index.
std::vector<PaletteItem> ofKind(const std::vector<PaletteItem>& items, PaletteItem::Kind kind) {
    std::vector<PaletteItem> chosen;
    for (const PaletteItem& item : items) {
        if (item.kind == kind) chosen.push_back(item);
    }
    return chosen;
}

std::vector<std::string> ids(const std::vector<PaletteItem>& items) {
    std::vector<std::string> result;
    for (const PaletteItem& item : items) result.push_back(item.id);
    return result;
}

TEST(PaletteCatalog, WorkspacesWithCountsHintsAndSymbols) {
    // Workspace a holds windows 1 to 4 but is expected to count 3: window 3, which has no kind,
    // counts, and the transient window 4 does not. The active workspace b shows that it is current
    // in place of a count, and c checks the singular "1 window".
    OrvaneState state =
        StateBuilder()
            .display("D1")
            .workspace("a", "Main")
            .workspace("b", "Dev")
            .workspace("c", "Comms")
            .active("b")
            .windows("a", "D1", {1, 2})
            .window(3, "a", "D1", [](WindowRecord& w) { w.kind.reset(); })
            .window(4, "a", "D1", [](WindowRecord& w) { w.kind = WindowKind::transient; })
            .window(5, "c", "D1")
            .build();
    auto workspaces =
        ofKind(PaletteCatalog::items(state, {}, std::nullopt), PaletteItem::Kind::workspace);
    EXPECT_EQ(lines(workspaces), (std::vector<std::string>{
                                     "ws:a | Main | 3 windows | Switch | 1 | workspace 1",
                                     "ws:b | Dev | Current workspace | Current | 2 | workspace 2",
                                     "ws:c | Comms | 1 window | Switch | 3 | workspace 3"}));
    EXPECT_EQ(workspaces[2].icon, PaletteItem::Icon::symbol("3.square.fill"));
    EXPECT_EQ(workspaces[2].action, PaletteItem::Action::run(commands::SwitchWorkspace{"c"}));

    StateBuilder many;
    // Goes one past the last numbered symbol: index 49 is workspace 50 and still has its number,
    // index 50 is workspace 51 and falls back to the grid. The items are indexed without filtering
    // by kind, so this also needs workspaces to lead the list.
    for (int i = 1; i <= 51; ++i) many.workspace("w" + std::to_string(i), "W");
    auto more = PaletteCatalog::items(many.build(), {}, std::nullopt);
    EXPECT_EQ(more[49].icon, PaletteItem::Icon::symbol("50.square.fill"));
    EXPECT_EQ(more[50].icon, PaletteItem::Icon::symbol("square.grid.2x2.fill"));
    EXPECT_EQ(lines({more[1]}), (std::vector<std::string>{"ws:w2 | W | 0 windows | Switch | 2 | "
                                                          "workspace 2"}));
}

TEST(PaletteCatalog, WindowsAndTheAppsWithoutWindows) {
    auto named = [](std::string app, std::string title) {
        // The strings are captured by copy because the returned function runs after the parameters
        // of this call are gone.
        return [app, title](WindowRecord& w) {
            w.appName = app;
            w.title = title;
        };
    };
    // Each window exercises one wording rule. 7 has an invisible mark and blanks to trim, 3 has a
    // title equal to its app name and so shows only its workspace, and 9 is minimized. 2 has
    // neither app name nor title and names a workspace that was never added, so its number and the
    // raw workspace id stand in.
    OrvaneState state = StateBuilder()
                            .display("D1")
                            .workspace("a", "Main")
                            .workspace("b", "Dev")
                            .window(7, "a", "D1", named("\u200E Mail ", " Inbox\n"))
                            .window(3, "b", "D1", named("Mail", "Mail"))
                            .window(9, "a", "D1",
                                    [&](WindowRecord& w) {
                                        named("Notes", "Shopping")(w);
                                        w.setMinimized(true);
                                    })
                            .window(2, "gone", "D1", named("", ""))
                            .window(5, "a", "D1", named("notes", "x"))
                            .window(4, "a", "D1",
                                    [&](WindowRecord& w) {
                                        named("safari", "Save")(w);
                                        w.kind = WindowKind::transient;
                                    })
                            .build();
    // Installed names are compared with the windows' app names without regard to case: "Safari" is
    // dropped because of "safari", and "NOTES" because of "Notes" and "notes". Only Maps is left
    // to offer.
    std::vector<App> installed{{"Safari", "/apps/safari.desktop"},
                               {"Maps", "/apps/maps.desktop"},
                               {"NOTES", "/apps/notes.desktop"}};
    auto items = PaletteCatalog::items(state, installed, std::nullopt);
    // Sorted by the untrimmed app name in scalar order, then by number; the transient window
    // is not listed, but its app has a window.
    EXPECT_EQ(lines(ofKind(items, PaletteItem::Kind::window)),
              (std::vector<std::string>{
                  "win:2 | Window 2 | Workspace gone | Go to",
                  "win:3 | Mail | Dev | Go to",
                  "win:9 | Notes | Shopping \u00B7 minimized \u00B7 Main | Show",
                  "win:5 | notes | x \u00B7 Main | Show",
                  "win:7 | Mail | Inbox \u00B7 Main | Show",
              }));
    EXPECT_EQ(lines(ofKind(items, PaletteItem::Kind::app)),
              (std::vector<std::string>{"app:Maps | Maps | Application | Open"}));
    const PaletteItem window = ofKind(items, PaletteItem::Kind::window)[1];
    EXPECT_EQ(window.icon, PaletteItem::Icon::runningApp(503));
    EXPECT_EQ(window.action, (PaletteItem::Action{PaletteItem::Action::FocusWindow{3}}));
    const PaletteItem app = ofKind(items, PaletteItem::Kind::app)[0];
    EXPECT_EQ(app.icon, PaletteItem::Icon::appBundle("/apps/maps.desktop"));
    EXPECT_EQ(app.action, PaletteItem::Action::run(commands::LaunchApp{"Maps"}));
}

TEST(PaletteCatalog, CommandsDependOnTheFloatingGroupAndTheFocusedWindow) {
    DisplayLayout floating = testing::tiledLayout(leaf("P", {1}));
    floating.floatingPane = leaf("F", {2});
    // Copied after the floating pane is set, so the two layouts differ only in whether the group
    // is put away.
    DisplayLayout away = floating;
    away.setFloatingPutAway(true);
    // Builds a fresh state for each case, with a layout only when one is given. Window 1 keeps the
    // builder's default app, window 2 belongs to an app on the floating list, and window 3 is
    // transient. Zed is listed before Alpha, yet the expected commands put org.float first.
    auto state = [&](std::optional<DisplayLayout> layout) {
        StateBuilder builder;
        builder.display("D1").workspace("a", "Main").workspace("b", "Dev").windows("a", "D1", {1});
        builder.window(2, "a", "D1", [](WindowRecord& w) {
            w.bundleID = "org.float";
            w.appName = "Floaty";
        });
        builder.window(3, "a", "D1", [](WindowRecord& w) { w.kind = WindowKind::transient; });
        if (layout) builder.layout("a", "D1", *layout);
        OrvaneState built = builder.build();
        built.setFloatingApps({{"org.zed", "Zed"}, {"org.float", "Alpha"}});
        return built;
    };
    // These commands are expected in every case, in this order and ahead of those that depend on
    // the state.
    const std::vector<std::string> fixed{"cmd:overview", "cmd:next",        "cmd:previous",
                                         "cmd:tidy",     "cmd:undo-layout", "cmd:undo-voice",
                                         "cmd:listen",   "cmd:pins",        "cmd:words",
                                         "cmd:settings", "cmd:open-centred"};
    auto with = [&](std::vector<std::string> extra) {
        std::vector<std::string> all = fixed;
        all.insert(all.end(), extra.begin(), extra.end());
        return all;
    };
    // The layout decides between the put-away and show commands, and the focused window decides
    // the float and move commands. A focused number that is not in the state adds nothing.
    // Floating is offered for window 1 only, since window 2's app already floats and window 3 is
    // transient, while all three can be moved. The only move target is b, because the windows are
    // in a.
    struct Case {
        std::string name;
        std::optional<DisplayLayout> layout;
        std::optional<uint32_t> focused;
        std::vector<std::string> expected;
    } cases[] = {
        {"no floating group, no focus", std::nullopt, std::nullopt,
         with({"cmd:unfloat:org.float", "cmd:unfloat:org.zed"})},
        {"a shown floating group", floating, std::nullopt,
         with({"cmd:floating-away", "cmd:unfloat:org.float", "cmd:unfloat:org.zed"})},
        {"a floating group put away", away, std::nullopt,
         with({"cmd:floating-show", "cmd:unfloat:org.float", "cmd:unfloat:org.zed"})},
        {"a focused window the state lacks", std::nullopt, 99,
         with({"cmd:unfloat:org.float", "cmd:unfloat:org.zed"})},
        {"a focused document window", std::nullopt, 1,
         with({"cmd:unfloat:org.float", "cmd:unfloat:org.zed", "cmd:float:com.example.app",
               "cmd:move:b"})},
        {"a focused window of an app that floats", std::nullopt, 2,
         with({"cmd:unfloat:org.float", "cmd:unfloat:org.zed", "cmd:move:b"})},
        {"a focused transient window", std::nullopt, 3,
         with({"cmd:unfloat:org.float", "cmd:unfloat:org.zed", "cmd:move:b"})},
    };
    for (const auto& c : cases) {
        // Compares ids only, so a failure shows which command is missing, extra or out of place;
        // the wording is checked once below.
        auto all = ids(ofKind(PaletteCatalog::items(state(c.layout), {}, c.focused),
                              PaletteItem::Kind::command));
        EXPECT_EQ(all, c.expected) << c.name;
    }

    auto items = PaletteCatalog::items(state(floating), {}, 1);
    // Counts from the end, as commands close the list: put away, unfloat org.float, unfloat
    // org.zed, float, move. The one skipped is org.zed. The unfloat title says Alpha, the name on
    // the floating list, and not Floaty, the name on the window.
    EXPECT_EQ(lines({items[items.size() - 5], items[items.size() - 4], items[items.size() - 2],
                     items.back()}),
              (std::vector<std::string>{
                  "cmd:floating-away | Put Away Floating Apps | Let the Floating group step away "
                  "until you need it | Run | hide",
                  "cmd:unfloat:org.float | Stop Floating Alpha | Its windows are tiled again | Run "
                  "| tile | unfloat",
                  "cmd:float:com.example.app | Always Float App | Its windows open centred, never "
                  "tiled | Run | centered | centred | floating",
                  "cmd:move:b | Move Window to Dev | App | Run | send"}));
    EXPECT_EQ(items.back().action, PaletteItem::Action::run(commands::MoveWindow{1, "b"}));
    EXPECT_EQ(items.back().icon,
              PaletteItem::Icon::symbol("arrow.up.and.down.and.arrow.left.and.right"));
    EXPECT_EQ(items[items.size() - 2].action,
              PaletteItem::Action::run(commands::SetAppFloating{"com.example.app", "App", true}));
}

TEST(PaletteCatalog, AppListsAndCarriedBoosts) {
    // Two apps share the name Mail but have different paths, which shows where a list goes by name
    // and where by path.
    std::vector<App> installed{
        {"Mail", "/a/mail.desktop"}, {"Maps", "/a/maps.desktop"}, {"Mail", "/b/mail.desktop"}};
    // Running names are given in lower case, and "mail" marks both entries titled "Mail" as
    // running.
    std::set<std::string> running{"mail"};
    EXPECT_EQ(lines(PaletteCatalog::newTabItems(installed, running, 42)),
              (std::vector<std::string>{"tab:Mail | Mail | Running | New Tab",
                                        "tab:Maps | Maps |  | New Tab",
                                        "tab:Mail | Mail | Running | New Tab"}));
    // The number passed in, 42, travels unchanged into the action. The outer parentheses keep the
    // comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(PaletteCatalog::newTabItems(installed, running, 42)[0].action,
              (PaletteItem::Action{PaletteItem::Action::OpenAsTab{"Mail", 42}}));
    auto here = PaletteCatalog::openHereItems(installed, running);
    EXPECT_EQ(here[1].id, "here:Maps");
    EXPECT_EQ(here[1].hint, "Open Here");
    EXPECT_EQ(here[1].action, PaletteItem::Action::run(
                                  commands::OpenItem{ArrangeItem{ArrangeItem::App{"Maps", true}}}));
    // With no running names even Mail gets a blank subtitle.
    auto centred = PaletteCatalog::openCentredItems(installed, {});
    EXPECT_EQ(lines({centred[0]}),
              (std::vector<std::string>{"centred:Mail | Mail |  | Open Centred"}));
    EXPECT_EQ(centred[0].action, PaletteItem::Action::run(commands::OpenCentred{"Mail"}));
    // Exclusion goes by path, so /a/mail.desktop disappears while the other Mail stays. Ids and
    // actions carry the path too, which keeps apps of the same name apart, and the last argument
    // becomes the hint.
    auto picked = PaletteCatalog::appPickerItems(installed, running, {"/a/mail.desktop"}, "Pin");
    EXPECT_EQ(lines(picked),
              (std::vector<std::string>{"pick:/a/maps.desktop | Maps |  | Pin",
                                        "pick:/b/mail.desktop | Mail | Running | Pin"}));
    EXPECT_EQ(picked[1].action,
              (PaletteItem::Action{PaletteItem::Action::Pick{"/b/mail.desktop"}}));
    EXPECT_EQ(picked[1].icon, PaletteItem::Icon::appBundle("/b/mail.desktop"));

    // Boosts of one app under different prefixes merge into the larger value: 12 and 20 give 20,
    // not 32. The workspace boost is dropped, as it belongs to no app.
    EXPECT_EQ(
        PaletteCatalog::appBoosts({{"app:Mail", 12}, {"tab:Mail", 20}, {"ws:abc", 30}}, "here:"),
        (PaletteBoosts{{"here:Mail", 20}}));
    // A boost already under the wanted prefix is kept, even with an empty name after it. Entries
    // under "pick:" are not carried over, while "centred:" ones are.
    EXPECT_EQ(
        PaletteCatalog::appBoosts({{"centred:Notes", 3}, {"pick:/x", 9}, {"tab:", 2}}, "tab:"),
        (PaletteBoosts{{"tab:Notes", 3}, {"tab:", 2}}));
}

}  // namespace
}  // namespace orvane
