/*
 * Checks which rows the palette shows, in which sections and order, for a typed query, for a blank
 * one and for the new-tab list. The section tests build items with the helpers, run them through
 * PaletteRanking and flatten the result into one line of ids, so grouping, order and cut-offs are
 * compared together. The order of the input items matters, since it settles ties.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Palette/PaletteIndex.h"
#include "Palette/PaletteRanking.h"

namespace orvane {
namespace {

using Kind = PaletteItem::Kind;

// Hint and subtitle steer the grouping: browsing expects the workspace hinted "Current" to stay
// out of Recent, and the new-tab list groups apps whose subtitle is "Running".
PaletteItem item(std::string id, Kind kind, std::string title, std::string subtitle = "",
                 std::vector<std::string> keywords = {}, std::string hint = "Run") {
    return {std::move(id),
            kind,
            std::move(title),
            std::move(subtitle),
            std::move(keywords),
            std::move(hint),
            PaletteItem::Icon::symbol("x"),
            {PaletteItem::Action::Ask{""}}};
}

/// "Top Hit: ws:dev | Apps: app:Devices" - the sections with the ids of their rows.
std::string describe(const std::vector<PaletteSection>& sections) {
    // The separator is added from the second section on, so no sections at all give an empty
    // string, which the new-tab test expects for a query without matches.
    std::string text;
    for (const PaletteSection& section : sections) {
        if (!text.empty()) text += " | ";
        text += section.title + ":";
        for (const PaletteResult& result : section.results) text += " " + result.item.id;
    }
    return text;
}

std::vector<PaletteItem> numbered(const std::string& prefix, Kind kind, const std::string& title,
                                  int count) {
    std::vector<PaletteItem> items;
    for (int i = 1; i <= count; ++i)
        items.push_back(item(prefix + std::to_string(i), kind, title + " " + std::to_string(i)));
    return items;
}

std::vector<PaletteItem> joined(std::vector<std::vector<PaletteItem>> blocks) {
    std::vector<PaletteItem> all;
    for (auto& block : blocks) all.insert(all.end(), block.begin(), block.end());
    return all;
}

TEST(PaletteRanking, SearchSections) {
    // 101 letters with the single x at the very end: so late a match scores below zero, and its
    // case expects no row to be kept.
    const std::string long_ = std::string(100, 'a') + "x";
    // The Run rows depend on what was kept. An exact title, as folded, leaves Run out. Otherwise
    // ask is offered, and new-workspace joins it only while fewer than three items are kept and no
    // kept title begins with the query: "ma" keeps Xmail and Xmaps and gets both rows, while a
    // third match or the title Mail removes new-workspace.
    struct Case {
        std::string name;
        std::string query;
        std::vector<PaletteItem> items;
        PaletteBoosts boosts;
        std::string expected;
    } cases[] = {
        {"an exact title is the top hit, without Run",
         "dev",
         {item("app:Devices", Kind::app, "Devices"), item("ws:dev", Kind::workspace, "Dev")},
         {{"app:Devices", 100}},
         "Top Hit: ws:dev | Apps: app:Devices"},
        {"exact in any case or accent",
         " D\u00c9V\t",
         {item("ws:dev", Kind::workspace, "Dev")},
         {},
         "Top Hit: ws:dev"},
        {"nothing matches",
         "zzz",
         {item("ws:dev", Kind::workspace, "Dev")},
         {},
         "Run: ask new-workspace"},
        {"few matches, none beginning with the query",
         "ma",
         {item("app:1", Kind::app, "Xmail"), item("app:2", Kind::app, "Xmaps")},
         {},
         "Top Hit: app:1 | Apps: app:2 | Run: ask new-workspace"},
        {"three kept",
         "ma",
         {item("app:1", Kind::app, "Xmail"), item("app:2", Kind::app, "Xmaps"),
          item("app:3", Kind::app, "Xmagic")},
         {},
         "Top Hit: app:1 | Apps: app:2 app:3 | Run: ask"},
        {"a kept title begins with the query",
         "ma",
         {item("app:1", Kind::app, "Mail")},
         {},
         "Top Hit: app:1 | Run: ask"},
        {"a title that folding lengthens, typed as it folds",
         "strasse",
         {item("ws:1", Kind::workspace, "Stra\u00dfe")},
         {},
         "Top Hit: ws:1"},
        {"a title that folding lengthens, typed exactly, over a longer one scoring higher",
         "Gr\u00f6\u00dfe",
         {item("win:1", Kind::window, "Gr\u00f6\u00dfe Tabelle"),
          item("ws:1", Kind::workspace, "GR\u00d6SSE")},
         {},
         "Top Hit: ws:1 | Windows: win:1"},
        {"equal scores: shorter title, then index order",
         "no",
         {item("app:Nobody", Kind::app, "Nobody"), item("app:Nox", Kind::app, "Nox"),
          item("app:Noa", Kind::app, "Noa")},
         {},
         "Top Hit: app:Nox | Apps: app:Noa app:Nobody | Run: ask"},
        {"under half the top score is dropped",
         "ab",
         {item("app:far", Kind::app, "xxxxxxxaxxxxxxxxb"), item("app:Abc", Kind::app, "Abc")},
         {},
         "Top Hit: app:Abc | Run: ask"},
        {"a negative top score keeps nothing",
         "x",
         {item("app:long", Kind::app, long_)},
         {},
         "Run: ask new-workspace"},
        {"subtitle and keyword matches count, less",
         "mc",
         {item("cmd:overview", Kind::command, "Show Overview", "", {"mission control"}),
          item("win:1", Kind::window, "Terminal", "make clean")},
         {},
         "Top Hit: win:1 | Commands: cmd:overview | Run: ask new-workspace"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(describe(PaletteRanking::sections(c.query, c.items, c.boosts)), c.expected)
            << c.name;
    }
}

TEST(PaletteRanking, SearchShowsAtMostFourRowsPerKindAndTenInAll) {
    // Windows score highest (kind bonus 4), then commands (2), then apps (0).
    PaletteIndex index(
        joined({numbered("app:", Kind::app, "Term", 6), numbered("cmd:", Kind::command, "Term", 6),
                numbered("win:", Kind::window, "Term", 6)}));
    auto sections = PaletteRanking::sections("term", index, {});
    // The ten include the top hit and the ask row: 1 + 4 windows + 4 commands + 1. The limit of
    // four does not count the top hit, so win:5 still fits and win:6 does not; the apps find no
    // room left.
    EXPECT_EQ(describe(sections),
              "Top Hit: win:1 | Windows: win:2 win:3 win:4 win:5 | Commands: cmd:1 cmd:2 cmd:3 "
              "cmd:4 | Run: ask");
    // Match positions and scores come with the rows.
    EXPECT_EQ(sections[0].results[0].titleIndices, (std::vector<int64_t>{0, 1, 2, 3}));
    EXPECT_EQ(sections[0].results[0].score, 40 + 30 * 3 + 40 - 0 + 4);
}

TEST(PaletteRanking, BrowseWithoutAQuery) {
    std::vector<PaletteItem> items = joined({
        {item("ws:0", Kind::workspace, "Main", "", {}, "Current")},
        numbered("ws:", Kind::workspace, "W", 7),
        numbered("win:", Kind::window, "Window", 5),
        {item("cmd:move:ws:1", Kind::command, "Move Window to W 1")},
        numbered("cmd:", Kind::command, "Command", 12),
    });
    // A blank query counts as none. Six of the eight workspaces and four commands fill the ten
    // places; windows and cmd:move:ws:1 do not appear, and without boosts there is no Recent.
    EXPECT_EQ(describe(PaletteRanking::sections(" ", items, {})),
              "Workspaces: ws:0 ws:1 ws:2 ws:3 ws:4 ws:5 | Commands: cmd:1 cmd:2 cmd:3 cmd:4");
    // The active workspace is never recent; the four most boosted others are, then six
    // workspaces leave no room for commands.
    PaletteBoosts boosts{{"ws:0", 30},  {"win:1", 5},  {"win:2", 10},
                         {"win:3", 10}, {"cmd:2", 20}, {"win:5", 1}};
    // ws:0 has the highest boost but is the current one, so cmd:2 with 20 leads. win:2 and win:3
    // tie at 10 and keep index order, win:1 follows with 5, and win:5 with 1 would be the fifth.
    EXPECT_EQ(describe(PaletteRanking::sections("", items, boosts)),
              "Recent: cmd:2 win:2 win:3 win:1 | Workspaces: ws:0 ws:1 ws:2 ws:3 ws:4 ws:5");
    boosts = {{"ws:2", 3}};
    // A recent workspace is not repeated under Workspaces, so ws:6 moves up into the sixth place;
    // 1 + 6 rows leave three places for commands.
    EXPECT_EQ(describe(PaletteRanking::sections("", items, boosts)),
              "Recent: ws:2 | Workspaces: ws:0 ws:1 ws:3 ws:4 ws:5 ws:6 | Commands: cmd:1 cmd:2 "
              "cmd:3");
}

TEST(PaletteRanking, NewTabSections) {
    const char* saved = std::getenv("LC_ALL");
    // Copied because setenv may invalidate the pointer that getenv returned.
    const std::string before = saved ? saved : "";
    // In the C locale a bytewise sort would put emacs behind Zed and Écrire last; the expected
    // order ignores case and accent even here.
    setenv("LC_ALL", "C", 1);
    std::vector<PaletteItem> items = {item("tab:safari", Kind::app, "safari"),
                                      item("tab:Mail", Kind::app, "Mail", "Running"),
                                      item("tab:\u00c9crire", Kind::app, "\u00c9crire"),
                                      item("tab:Zed", Kind::app, "Zed"),
                                      item("tab:Notes", Kind::app, "Notes", "Running"),
                                      item("tab:emacs", Kind::app, "emacs")};
    PaletteIndex index(items);
    // Mail is running too, but a row shown under Recent is not repeated under Running; All
    // Applications lists all six regardless.
    EXPECT_EQ(
        describe(PaletteRanking::newTabSections("", index, {{"tab:Zed", 5}, {"tab:Mail", 9}})),
        "Recent: tab:Mail tab:Zed | Running: tab:Notes | All Applications: tab:\u00c9crire "
        "tab:emacs tab:Mail tab:Notes tab:safari tab:Zed");
    // U+3000 is the ideographic space, so this query is blank as well; without boosts Mail returns
    // to Running.
    EXPECT_EQ(describe(PaletteRanking::newTabSections("\u3000", index, {})),
              "Running: tab:Mail tab:Notes | All Applications: tab:\u00c9crire tab:emacs "
              "tab:Mail tab:Notes tab:safari tab:Zed");
    // No action rows and no limit; the top hit need not be exact.
    EXPECT_EQ(describe(PaletteRanking::newTabSections("e", index, {})),
              "Top Hit: tab:emacs | Applications: tab:\u00c9crire");
    EXPECT_EQ(describe(PaletteRanking::newTabSections("q", index, {})), "");
    // The checks above are EXPECTs, which do not return on failure, so the environment is restored
    // for later tests in this process either way.
    if (saved) {
        setenv("LC_ALL", before.c_str(), 1);
    } else {
        unsetenv("LC_ALL");
    }
}

// A completion is the rest of the title after a query it begins with, compared without case or
// accent: "cafe" against Café Noir gives " Noir". A scattered match such as "sfr", a title typed
// in full, an empty query and a null top item give no value; {} in the table is an empty optional,
// not an empty string.
TEST(PaletteRanking, Completion) {
    PaletteItem safari = item("app:Safari", Kind::app, "Safari");
    PaletteItem cafe = item("app:Caf\u00e9", Kind::app, "Caf\u00e9 Noir");
    struct Case {
        std::string query;
        const PaletteItem* top;
        std::optional<std::string> expected;
    } cases[] = {
        {"saf", &safari, "ari"},  {"SAF", &safari, "ari"},       {"safari", &safari, {}},
        {"sfr", &safari, {}},     {"saf", nullptr, {}},          {"", &safari, {}},
        {"cafe", &cafe, " Noir"}, {"CAF\u00c9 N", &cafe, "oir"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PaletteRanking::completion(c.query, c.top), c.expected) << c.query;
}

}  // namespace
}  // namespace orvane
