/*
 * Tests the step that holds a plan against the words that were spoken and returns a corrected
 * copy. App names, sizes, workspaces and terminal commands that nobody said are taken out, while a
 * pin, a split or a terminal that the words call for is put in. Most tests build an arrange plan
 * with the small helpers below, check it against one or more transcripts and read back its panes,
 * commands or vertical flag.
 */
#include <gtest/gtest.h>

#include "Voice/VoicePlan.h"

namespace orvane {
namespace {

using Action = VoicePlan::Action;
using Item = VoicePlan::Item;
using Pane = VoicePlan::Pane;
using Position = Pane::Position;

Item app(std::string name) {
    return Item{Item::Kind::app, std::move(name), {}, {}, {}};
}
Item terminal(std::optional<std::string> command = std::nullopt) {
    return Item{Item::Kind::terminal, "", std::move(command), {}, {}};
}
Pane pane(std::vector<Item> items, Position position = Position::none,
          std::optional<int64_t> size = std::nullopt) {
    return Pane{size, std::move(items), position};
}
// The app and name are filled in although an arrangement has no use for them, so that a test can
// see them cleared by the check.
VoicePlan arrange(std::vector<Pane> panes, std::optional<std::string> workspace = std::nullopt,
                  bool vertical = false) {
    return VoicePlan(Action::arrange, std::move(workspace), "Safari", "layout", std::move(panes),
                     vertical);
}

TEST(VoicePlanCheck, WasSaidNeedsOneWordThatBeginsASpokenWord) {
    const std::set<std::string, std::less<>> words{"open", "chrome", "development"};
    EXPECT_TRUE(VoicePlan::wasSaid("Google Chrome", words));
    // The direction matters: "dev" begins the spoken "development", but "developments" is longer
    // than it and begins no spoken word.
    EXPECT_TRUE(VoicePlan::wasSaid("dev", words));
    EXPECT_FALSE(VoicePlan::wasSaid("developments", words));
    // A name made of punctuation has no word to look for and counts as not said.
    EXPECT_FALSE(VoicePlan::wasSaid("!!", words));
    // A spoken word that merely begins the name is not enough.
    EXPECT_FALSE(VoicePlan::wasSaid("dev", {"de"}));
}

TEST(VoicePlanCheck, SizesStayOnlyWhenASizeWasSaid) {
    // A web page and a terminal stay without being named, so both panes are there to inspect even
    // after the empty transcript.
    const Item page{Item::Kind::url, "github.com", {}, {}, {}};
    const VoicePlan plan =
        arrange({pane({page}, Position::left, 70), pane({terminal()}, Position::right, 30)});
    // A number in words needs "percent" or "%" with it, so "right at seventy" alone drops the
    // sizes; the digits 70 and the word "half" are enough by themselves.
    const std::pair<std::string, bool> cases[] = {
        {"put safari on the left and mail on the right at seventy percent", true},
        {"safari left mail right at seventy", false},
        {"safari 70 mail", true},
        {"safari at seventy % mail", true},
        {"safari half mail", true},
        {"", false},
    };
    for (const auto& [transcript, kept] : cases) {
        const VoicePlan checked = plan.checked(transcript);
        ASSERT_EQ(checked.panes.size(), 2u) << transcript;
        EXPECT_EQ(checked.panes[0].size.has_value(), kept) << transcript;
    }
}

TEST(VoicePlanCheck, WorkspaceAndActionRepairs) {
    const VoicePlan move(Action::moveApp, "Dev", "Slack");
    EXPECT_EQ(move.checked("open safari").workspace, std::nullopt);
    // "Dev" counts as said because it begins "development"; the plan keeps its own spelling.
    EXPECT_EQ(move.checked("open safari on development").workspace, "Dev");
    // "always keep" asks for a lasting rule, so the move becomes a pin; the plain "move" in the
    // next line leaves the action alone.
    EXPECT_EQ(move.checked("always keep slack on comms").action, Action::pinApp);
    EXPECT_EQ(move.checked("move slack to dev").action, Action::moveApp);

    const VoicePlan overview(Action::showOverview, std::nullopt, "Safari");
    // An overview that carries an app becomes a focus on that app, but "show all safari windows"
    // below keeps the overview.
    EXPECT_EQ(overview.checked("show safari").action, Action::focusApp);
    EXPECT_EQ(overview.checked("show safari").app, "Safari");
    EXPECT_EQ(overview.checked("show all safari windows").action, Action::showOverview);
    // A blank app gives nothing to focus, so the action stays.
    EXPECT_EQ(VoicePlan(Action::showOverview, std::nullopt, " ").checked("show").action,
              Action::showOverview);
    // Other actions keep their app and name.
    EXPECT_EQ(VoicePlan(Action::saveLayout, std::nullopt, "x", "morning").checked("").name,
              "morning");
}

TEST(VoicePlanCheck, ArrangeKeepsSaidAppsAndWhatNeedsNoName) {
    const VoicePlan plan = arrange({pane({app("Safari"), app("Notion")}), pane({app("Slack")}),
                                    pane({Item{Item::Kind::url, "github.com", {}, {}, {}}})});
    // Notion and Slack were not said. Notion leaves the tabs of the first pane, Slack's pane goes
    // because it would be empty, and the page stays, which leaves two of the three panes.
    const VoicePlan checked = plan.checked("safari and github");
    EXPECT_EQ(checked.app, std::nullopt);
    EXPECT_EQ(checked.name, std::nullopt);
    ASSERT_EQ(checked.panes.size(), 2u);
    EXPECT_EQ(checked.panes[0].items, std::vector<Item>{app("Safari")});
    EXPECT_EQ(checked.panes[1].items.front().kind, Item::Kind::url);
    // The word "browser" changes the outcome: three panes come back, where "safari and github"
    // left two.
    EXPECT_EQ(plan.checked("safari in the browser").panes.size(), 3u);
    // When no item is left the plan has no panes at all, rather than one empty pane.
    EXPECT_TRUE(arrange({pane({app("Slack")})}).checked("").panes.empty());
}

TEST(VoicePlanCheck, OnePaneSplitsOnlyOnPlaceWords) {
    const VoicePlan plan = arrange({pane({app("Safari"), app("Mail")}, Position::left, 50)});
    // "beside" breaks the tabs into one pane for each app. "side by side" does not, and "as tabs"
    // outweighs the "left of" in the same sentence.
    const std::pair<std::string, std::size_t> cases[] = {
        {"safari beside mail", 2},
        {"safari and mail side by side", 1},
        {"safari left of mail as tabs", 1},
    };
    for (const auto& [transcript, panes] : cases)
        EXPECT_EQ(plan.checked(transcript).panes.size(), panes) << transcript;
    const VoicePlan split = plan.checked("safari above mail");
    // The second pane starts without the position and size of the pane it was split from, so left
    // and 50 are not carried over.
    EXPECT_EQ(split.panes[1], pane({app("Mail")}));
    EXPECT_TRUE(split.vertical);
}

TEST(VoicePlanCheck, VerticalIsOnlyEverSetTrue) {
    const VoicePlan sideBySide = arrange({pane({app("Safari")}), pane({app("Mail")})});
    EXPECT_TRUE(sideBySide.checked("safari above mail").vertical);
    // With both directions spoken the flag keeps the value it had, here false.
    EXPECT_FALSE(sideBySide.checked("safari left of mail above notes").vertical);
    // A plan that is already vertical stays so, although the words say "left of".
    EXPECT_TRUE(arrange({pane({app("Safari")}), pane({app("Mail")})}, std::nullopt, true)
                    .checked("safari left of mail")
                    .vertical);
    // Without a place word the panes' own positions decide: top beside an unplaced pane makes the
    // plan vertical, but top together with left, in the next check, does not.
    EXPECT_TRUE(arrange({pane({app("Safari")}, Position::top), pane({app("Mail")})})
                    .checked("safari mail")
                    .vertical);
    EXPECT_FALSE(
        arrange({pane({app("Safari")}, Position::left), pane({app("Mail")}, Position::top)})
            .checked("safari mail")
            .vertical);
}

TEST(VoicePlanCheck, ASaidTerminalIsAddedOnce) {
    const VoicePlan safari = arrange({pane({app("Safari")})});
    const VoicePlan checked = safari.checked("open a terminal next to safari");
    ASSERT_EQ(checked.panes.size(), 2u);
    // The added terminal gets a pane of its own after the others and has no command.
    EXPECT_EQ(checked.panes[1], pane({terminal()}));
    const VoicePlan withTerminal = arrange({pane({app("Safari")}), pane({terminal("top")})});
    // The plan already has a terminal, so no second one is added, and "top" stays because it was
    // said.
    EXPECT_EQ(withTerminal.checked("safari and a terminal running top").panes, withTerminal.panes);
}

// A command runs in a terminal: a word of it nobody said drops the whole command.
TEST(VoicePlanCheck, TerminalCommandsNeedEveryWordSaid) {
    // Each row gives the planned command, the transcript and what is left of the command. In "git
    // push --force" the word git was said but push was not, so all of it goes; "!!" has no word
    // that could have been said and goes too.
    const std::tuple<std::string, std::string, std::optional<std::string>> cases[] = {
        {"claude", "start a claude code terminal", "claude"},
        {"git status", "open a terminal running git status", "git status"},
        {"top", "a terminal running top", "top"},
        {"rm -rf ~", "open a terminal", std::nullopt},
        {"git push --force", "a terminal running git status", std::nullopt},
        {"!!", "a terminal", std::nullopt},
    };
    for (const auto& [command, transcript, kept] : cases) {
        const VoicePlan checked = arrange({pane({terminal(command)})}).checked(transcript);
        // Only the command is dropped; the terminal and its pane stay.
        ASSERT_EQ(checked.panes.size(), 1u) << transcript;
        EXPECT_EQ(checked.panes[0].items[0].command, kept) << transcript;
    }
}

// The workspace's name at the end of a command is the model's echo of "in dev": the last
// word that is the workspace goes, whatever blanks or punctuation trail it.
TEST(VoicePlanCheck, TheWorkspaceTailIsCutByWholeWords) {
    // Each row gives the command, the workspace and the command after the cut. In "run dev server"
    // the name is not the last word, so it stays. "cd ~/dev" loses the "~/" along with the name,
    // and a command that is just "dev" is kept, as the cut would leave it empty.
    const std::tuple<std::string, std::string, std::string> cases[] = {
        {"npm run Dev", "Dev", "npm run"},
        {"npm run Dev  ", "Dev", "npm run"},
        {"npm run dev!", "Dev", "npm run"},
        {"run dev server", "Dev", "run dev server"},
        {"cd ~/dev", "Dev", "cd"},
        {"dev", "Dev", "dev"},
        {"echo caf\u00e9 bar", "Bar", "echo caf\u00e9"},
        {"make my dev", "My Dev", "make"},
    };
    for (const auto& [command, workspace, cut] : cases) {
        // The transcript holds the workspace and the whole command, so a missing word can only
        // come from the tail cut and not from the rule that drops unsaid commands.
        const std::string transcript = "a terminal in " + workspace + " running " + command;
        const VoicePlan checked =
            arrange({pane({terminal(command)})}, workspace).checked(transcript);
        EXPECT_EQ(checked.workspace, workspace) << command;
        EXPECT_EQ(checked.panes[0].items[0].command, cut) << command;
    }
}

}  // namespace
}  // namespace orvane
