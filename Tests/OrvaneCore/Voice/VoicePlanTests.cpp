/*
 * Checks the voice plan from its names down to its matchers. The JSON tests write plans with
 * encodeJSON and read texts with decodeJSON, so the keys, their order and the reasons for refusal
 * are fixed as plain text. The matching tests build a desktop state through voiceWorkspaces,
 * voiceDesktop or StateBuilder and ask VoicePlan's static functions which workspace, window, pin
 * or floating app a spoken name means. Their expected ids and names come from those shared
 * fixtures, so a change to a fixture shows up here as well.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Codec/JSONCodec.h"
#include "OrvaneCore/Voice/VoiceDesktop.h"
#include "Voice/VoicePlan.h"

namespace orvane {
namespace {

using testing::voiceDesktop;
using testing::voiceWorkspaces;
using Action = VoicePlan::Action;
using Item = VoicePlan::Item;
using Pane = VoicePlan::Pane;

// Every name is followed by a space, so the expected text ends in one too. Renaming, reordering or
// adding an action breaks this one comparison.
TEST(VoicePlanModel, ActionsAreListedInOrderWithTheirCaseNames) {
    std::string names;
    for (Action action : VoicePlan::allActions) names += std::string(rawValue(action)) + " ";
    EXPECT_EQ(names,
              "arrange switchWorkspace nextWorkspace previousWorkspace createWorkspace moveApp "
              "pinApp focusApp showOverview tidy saveLayout loadLayout openCentred floatApp "
              "unfloatApp unknown ");
    // The words stop at nine, which agrees with the workspace test below, where "ten" finds
    // nothing.
    EXPECT_EQ(VoicePlan::numberWords().size(), 9u);
    EXPECT_EQ(VoicePlan::numberWords().at("nine"), 9);
    EXPECT_FALSE(VoicePlan::numberWords().contains("ten"));
    EXPECT_EQ(VoicePlan::PlanError{"Which app?"}.description(), "Which app?");
}

TEST(VoicePlanJSON, AbsentTextsAreLeftOutAndPanesAndVerticalAlwaysWritten) {
    // The empty panes and the false vertical must be written, because the reader refuses a text
    // that lacks either key.
    EXPECT_EQ(encodeJSON(VoicePlan(Action::tidy)).value(),
              R"({"action":"tidy","panes":[],"vertical":false})");

    // The url item leaves its optional fields empty, so only kind and value reach the text. The
    // terminal item fills the third and fifth fields, which come out as command and terminalApp.
    Item site{Item::Kind::url, "example.com", std::nullopt, std::nullopt, std::nullopt};
    Item shell{Item::Kind::terminal, "build", "make", std::nullopt, "Kitty"};
    // The second pane has neither size nor place. Its size is left out, but its position is
    // written as "none", since a pane without a position cannot be read back.
    VoicePlan arrange(
        Action::arrange, "dev", std::nullopt, std::nullopt,
        {Pane{40, {site}, Pane::Position::left}, Pane{std::nullopt, {shell}, Pane::Position::none}},
        true);
    const std::string written = encodeJSON(arrange).value();
    EXPECT_EQ(
        written,
        R"({"action":"arrange","workspace":"dev","panes":[)"
        R"({"size":40,"items":[{"kind":"url","value":"example.com"}],"position":"left"},)"
        R"({"items":[{"kind":"terminal","value":"build","command":"make","terminalApp":"Kitty"}],)"
        R"("position":"none"}],"vertical":true})");
    // The round trip shows that keys left out on writing come back as nullopt.
    EXPECT_EQ(decodeJSON<VoicePlan>(written).value(), arrange);
}

TEST(VoicePlanJSON, ReadingRules) {
    // Null reads as absent, unknown keys are ignored.
    auto read = decodeJSON<VoicePlan>(
        R"({"action":"focusApp","app":"Mail","workspace":null,"extra":1,"panes":[],"vertical":false})");
    // Stops the test on a failed read, since the next line takes the value.
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value(), VoicePlan(Action::focusApp, std::nullopt, "Mail"));

    // Leaving a key out is not the same as giving it an empty value: panes may be [] and position
    // may be "none", but neither may be missing.
    const char* refused[] = {
        R"({"panes":[],"vertical":false})",                                 // no action
        R"({"action":"tidy","vertical":false})",                            // no panes
        R"({"action":"tidy","panes":[]})",                                  // no vertical
        R"({"action":"dance","panes":[],"vertical":false})",                // unknown action
        R"({"action":"arrange","panes":[{"items":[]}],"vertical":false})",  // no position
        R"({"action":"arrange","panes":[{"position":"up","items":[]}],"vertical":false})",
        R"({"action":"arrange","panes":[{"position":"left"}],"vertical":false})",  // no items
        R"({"action":"arrange","panes":[{"position":"left","items":[{"kind":"app"}]}],"vertical":false})",
        R"({"action":"arrange","panes":[{"position":"left","items":[{"kind":"file","value":"x"}]}],"vertical":false})",
    };
    for (const char* text : refused) EXPECT_FALSE(decodeJSON<VoicePlan>(text).ok()) << text;
}

// The app key is the normalised form without a leading "the" and without a trailing "app" or
// "browser". "The Mail App" becomes "the mail app" and then "mail". A lone "app" or "Browser" is
// kept whole, while a lone "the" leaves an empty key.
TEST(VoicePlanMatching, NormalisedFormAndAppKey) {
    // Runs of spaces shrink to one, but a line break vanishes without leaving a space, so
    // "line\nbreak" gives "linebreak". Accented capitals are lowered too, and emoji are dropped
    // like punctuation.
    struct Case {
        std::string text, normalized, appKey;
    } cases[] = {
        {"  Tidy   UP!!  ", "tidy up", "tidy up"},
        {"?!… --", "", ""},
        {"Don't  open Safari!", "dont open safari", "dont open safari"},
        {"line\nbreak", "linebreak", "linebreak"},
        {"the", "the", ""},
        {"app", "app", "app"},
        {"Browser", "browser", "browser"},
        {"the Safari browser", "the safari browser", "safari"},
        {"Google Chrome browser", "google chrome browser", "google chrome"},
        {"The Mail App", "the mail app", "mail"},
        {"ÉCRAN Ünïcode", "écran ünïcode", "écran ünïcode"},
        {"🚀 Rocket", "rocket", "rocket"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VoicePlan::normalized(c.text), c.normalized) << c.text;
        EXPECT_EQ(VoicePlan::appKey(c.text), c.appKey) << c.text;
    }
    // Trimming keeps the case of the text, and a text of blanks alone counts as absent.
    EXPECT_EQ(VoicePlan::nonEmpty("  Mail \n"), "Mail");
    EXPECT_EQ(VoicePlan::nonEmpty(" \n\t"), std::nullopt);
}

TEST(VoicePlanMatching, WorkspaceByIdentifierNameAndLeadingName) {
    const OrvaneState state = voiceWorkspaces().build();
    // A reference may be longer than the name it means: "Development" starts with Dev and "comms
    // channel" with Comms. The word "workspace" is skipped in front of a number but names nothing
    // by itself.
    struct Case {
        std::string spoken;
        std::optional<std::string> id;
    } cases[] = {
        {"two", "2"},           {"workspace two", "2"}, {"3", "3"},
        {"dev", "2"},           {"DEV!", "2"},          {"Development", "2"},
        {"comms channel", "3"}, {"ten", std::nullopt},  {"workspace", std::nullopt},
        {"?", std::nullopt},    {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VoicePlan::matchWorkspace(c.spoken, state), c.id) << c.spoken;
}

// A name of emoji alone normalises to nothing: it must not swallow every reference, and a
// reference of punctuation alone must not find it.
TEST(VoicePlanMatching, NamesThatNormaliseToNothingAreNeverMatchedByName) {
    const OrvaneState state =
        testing::StateBuilder().workspace("1", "🚀").workspace("2", "Research").build();
    EXPECT_EQ(VoicePlan::matchWorkspace("research", state), "2");
    // The leading match works the other way round as well: here the reference is the start of the
    // name.
    EXPECT_EQ(VoicePlan::matchWorkspace("rese", state), "2");
    // Every text starts with the empty text, so comparing against the emptied name of workspace 1
    // would send this reference there.
    EXPECT_EQ(VoicePlan::matchWorkspace("marketing", state), std::nullopt);
    EXPECT_EQ(VoicePlan::matchWorkspace("?", state), std::nullopt);
    EXPECT_EQ(VoicePlan::matchWorkspace("🚀", state), std::nullopt);
    // The emoji workspace can still be reached by its number.
    EXPECT_EQ(VoicePlan::matchWorkspace("one", state), "1");

    const OrvaneState noResearch = testing::StateBuilder().workspace("1", "🚀").build();
    // No workspace fits now, so the move must end in an error quoting the reference instead of
    // settling on the only workspace there is.
    VoicePlan move(Action::moveApp, "research", "Safari");
    EXPECT_EQ(testing::stepsText(move, noResearch), "error: No workspace called research");
}

TEST(VoicePlanMatching, AppWindowsInWindowOrderWithoutMinimisedOrUnclassified) {
    const OrvaneState state = voiceDesktop();
    // Keeps only the window ids, in the order the matcher returned them, so the comparisons below
    // check order as well as content.
    auto ids = [&](std::string_view spoken) {
        std::vector<uint32_t> result;
        for (const auto& window : VoicePlan::matchAppWindows(spoken, state))
            result.push_back(window.id);
        return result;
    };
    EXPECT_EQ(ids("Safari"), (std::vector<uint32_t>{77, 812}));
    EXPECT_EQ(ids("the safari browser"), (std::vector<uint32_t>{77, 812}));
    EXPECT_EQ(ids("Code"), (std::vector<uint32_t>{45}));  // by containment
    EXPECT_EQ(ids("go"), (std::vector<uint32_t>{}));      // too short to contain
    EXPECT_EQ(ids("chrome"), (std::vector<uint32_t>{50}));
    // The key of "the" is empty, and every name contains the empty text, so this must match
    // nothing instead of all windows.
    EXPECT_EQ(ids("the"), (std::vector<uint32_t>{}));
    EXPECT_EQ(ids("Slack"), (std::vector<uint32_t>{}));

    // Three characters, not three bytes: "éé" is four bytes.
    testing::StateBuilder builder = voiceWorkspaces();
    // The name contains both "éé" and "féé", so only the length of the reference can decide
    // between the two results.
    testing::appWindow(builder, 5, "1", "Caféé Bar");
    const OrvaneState accented = builder.build();
    EXPECT_TRUE(VoicePlan::matchAppWindows("éé", accented).empty());
    EXPECT_EQ(VoicePlan::matchAppWindows("féé", accented).size(), 1u);
}

// Pins and floating apps are compared by their whole app key: "the slack app" is reduced to
// "slack" and fits, while "sla" and "note" are mere parts of a name and do not.
TEST(VoicePlanMatching, PinsFloatingAppsAndProperNames) {
    const OrvaneState state = voiceDesktop();
    EXPECT_EQ(VoicePlan::matchPinnedApp("the slack app", state)->workspaceID, "3");
    EXPECT_EQ(VoicePlan::matchPinnedApp("sla", state), std::nullopt);  // no containment
    EXPECT_EQ(VoicePlan::matchPinnedApp("the", state), std::nullopt);
    EXPECT_EQ(VoicePlan::matchFloatingApp("notes", state)->appName, "Notes");
    EXPECT_EQ(VoicePlan::matchFloatingApp("note", state), std::nullopt);

    // In this state "chrome" fits a window, "slack" a pin and "NOTES" a floating app, and each
    // comes back in its stored spelling. A text that fits nothing is returned as it was spoken.
    EXPECT_EQ(VoicePlan::appName("chrome", state), "Google Chrome");
    EXPECT_EQ(VoicePlan::appName("slack", state), "Slack");
    EXPECT_EQ(VoicePlan::appName("NOTES", state), "Notes");
    EXPECT_EQ(VoicePlan::appName("Figma thing", state), "Figma thing");
}

}  // namespace
}  // namespace orvane
