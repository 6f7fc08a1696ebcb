/*
 * Turns finished plans into the commands they send and compares these as JSON lines, or as the
 * text of the error. Simple actions run through steps on the shared desktop, showApp chooses which
 * of an app's windows to focus, and arrangeSpec turns panes into a tree of tabs and splits that is
 * printed here in a short form. The expected texts rely on the window numbers, the minimised
 * window and the pin of the shared desktop, so a change there changes the results here.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "OrvaneCore/Voice/VoiceDesktop.h"
#include "Voice/VoicePlan.h"

namespace orvane {
namespace {

using testing::appWindow;
using testing::commandLines;
using testing::stepsText;
using testing::voiceDesktop;
using testing::voiceWorkspaces;
using Action = VoicePlan::Action;
using Item = VoicePlan::Item;
using Pane = VoicePlan::Pane;
using Position = VoicePlan::Pane::Position;

// A switch looks for the workspace first and for an app after that. "comms" with Safari goes to
// workspace 3, "research" with mail focuses window 30, and a target that is really an app is
// focused or, like the pinned Slack, launched. The error about a missing workspace comes only when
// none of these fits.
TEST(VoicePlanSteps, EveryActionItsCommandsOrItsError) {
    // Safari has windows 812, 77, 90 and 91 on Main. Focusing takes 77, and a move sends 77 before
    // 812 although 812 was added first; the minimised 90 and the unclassified 91 are not moved. A
    // move to the workspace the windows are already on still sends its commands.
    const OrvaneState state = voiceDesktop();
    const std::optional<std::string> none;
    // Moving and pinning need an open window, so Slack gives an error despite its pin. Focusing
    // and floating go by name instead: one that matches no known app is handed on trimmed, and
    // "sla" is not completed to Slack.
    struct Case {
        // Some plans carry fields that their action ignores, such as the app of tidy or the
        // workspace of showOverview; those rows check that the extra field changes nothing.
        VoicePlan plan;
        // The JSON has its keys in sorted order and one line for each command. For createWorkspace
        // the name comes before the workspace field: "Ops" with " Build " gives Build, while "Ops"
        // with a blank name is an error and does not fall back to Ops.
        std::string expected;
    } cases[] = {
        // Workspaces.
        {VoicePlan(Action::switchWorkspace, "two"), R"({"switchWorkspace":{"target":"2"}})"},
        {VoicePlan(Action::switchWorkspace, " Safari "), R"({"focusWindow":{"windowID":77}})"},
        {VoicePlan(Action::switchWorkspace, "comms", "Safari"),
         R"({"switchWorkspace":{"target":"3"}})"},
        {VoicePlan(Action::switchWorkspace, "research", "mail"),
         R"({"focusWindow":{"windowID":30}})"},
        {VoicePlan(Action::switchWorkspace, "slack"), R"({"launchApp":{"name":"Slack"}})"},
        {VoicePlan(Action::switchWorkspace, "research"), "error: No workspace called research"},
        {VoicePlan(Action::switchWorkspace, " "), "error: Which workspace?"},
        {VoicePlan(Action::nextWorkspace, "two", "Mail", "x"),
         R"({"switchWorkspace":{"target":"2"}})"},
        {VoicePlan(Action::previousWorkspace), "error: Already on the first workspace"},
        {VoicePlan(Action::createWorkspace, "Ops", none, " Build "),
         R"({"createWorkspace":{"name":"Build"}})"},
        {VoicePlan(Action::createWorkspace, " Ops "), R"({"createWorkspace":{"name":"Ops"}})"},
        {VoicePlan(Action::createWorkspace, "Ops", none, "  "),
         "error: Which name for the new workspace?"},
        {VoicePlan(Action::createWorkspace), "error: Which name for the new workspace?"},
        // Moving and pinning: the workspace is checked before the app.
        {VoicePlan(Action::moveApp, "dev", "safari"),
         "{\"moveWindow\":{\"windowID\":77,\"workspaceTarget\":\"2\"}}\n"
         "{\"moveWindow\":{\"windowID\":812,\"workspaceTarget\":\"2\"}}"},
        {VoicePlan(Action::moveApp, "main", "Safari"),
         "{\"moveWindow\":{\"windowID\":77,\"workspaceTarget\":\"1\"}}\n"
         "{\"moveWindow\":{\"windowID\":812,\"workspaceTarget\":\"1\"}}"},
        {VoicePlan(Action::moveApp, none, "Figma"), "error: Which workspace?"},
        {VoicePlan(Action::moveApp, "research", "Figma"), "error: No workspace called research"},
        {VoicePlan(Action::moveApp, "dev", " Figma "), "error: Figma has no open windows"},
        {VoicePlan(Action::moveApp, "dev", " "), "error: Which app?"},
        {VoicePlan(Action::pinApp, "comms", "Slack"), "error: Slack has no open windows"},
        {VoicePlan(Action::pinApp, "workspace three", "mail"),
         R"({"pinApp":{"appName":"Mail","bundleID":"com.example.mail","moveOpenWindows":true,)"
         R"("workspaceTarget":"3"}})"},
        // Apps.
        {VoicePlan(Action::focusApp, none, "Code"), R"({"focusWindow":{"windowID":45}})"},
        {VoicePlan(Action::focusApp, none, "the slack app"), R"({"launchApp":{"name":"Slack"}})"},
        {VoicePlan(Action::focusApp, none, " Figma "), R"({"launchApp":{"name":"Figma"}})"},
        {VoicePlan(Action::focusApp, none, "sla"), R"({"launchApp":{"name":"sla"}})"},
        {VoicePlan(Action::focusApp), "error: Which app?"},
        {VoicePlan(Action::openCentred, none, "chrome"),
         R"({"openCentred":{"name":"Google Chrome"}})"},
        {VoicePlan(Action::openCentred, none, ""), "error: Which app?"},
        {VoicePlan(Action::floatApp, none, "chrome"),
         R"({"floatApp":{"floating":true,"name":"Google Chrome"}})"},
        {VoicePlan(Action::floatApp, none, "figma"),
         R"({"floatApp":{"floating":true,"name":"figma"}})"},
        {VoicePlan(Action::unfloatApp, none, "notes"),
         R"({"floatApp":{"floating":false,"name":"Notes"}})"},
        {VoicePlan(Action::unfloatApp), "error: Which app?"},
        // The rest.
        {VoicePlan(Action::showOverview, "dev", "Safari"), R"({"toggleOverview":{}})"},
        {VoicePlan(Action::tidy, none, "Safari"), R"({"tidyAllDisplays":{}})"},
        {VoicePlan(Action::saveLayout, none, none, " Morning "),
         R"({"saveWorkspace":{"launchMissingApps":true,"name":"Morning"}})"},
        {VoicePlan(Action::saveLayout, "dev"), "error: Which name to save the layout as?"},
        {VoicePlan(Action::loadLayout, none, none, "morning"),
         R"({"loadWorkspace":{"name":"morning"}})"},
        {VoicePlan(Action::loadLayout, none, none, "\n"), "error: Which saved layout?"},
        {VoicePlan(Action::unknown, "dev", "Safari"), "error: Tindra can't do that yet"},
    };
    for (const auto& c : cases) {
        // The rows have no titles, so a failure prints the encoded plan to show which one it was.
        EXPECT_EQ(stepsText(c.plan, state), c.expected) << encodeJSON(c.plan).value();
    }
}

TEST(VoicePlanSteps, PinTakesTheLowestWindowsApp) {
    testing::StateBuilder builder = voiceWorkspaces();
    // Two bundle IDs share the name Code. Window 30 is added first and lies on the active
    // workspace, yet 12 supplies the bundle ID by its lower number alone; the ranking tested below
    // for showApp plays no part in a pin.
    appWindow(builder, 30, "1", "Code", "com.example.thirty");
    appWindow(builder, 12, "2", "Code", "com.example.twelve");
    EXPECT_EQ(stepsText(VoicePlan(Action::pinApp, "dev", "code"), builder.build()),
              R"({"pinApp":{"appName":"Code","bundleID":"com.example.twelve",)"
              R"("moveOpenWindows":true,"workspaceTarget":"2"}})");
}

// Main (active) holds Term 80 behind 81; Dev holds 65 in front of 60; Comms holds 62 in
// front of 70; 95 is on Dev in no pane.
TEST(VoicePlanSteps, ShowAppRanksActiveWorkspaceThenFrontTabThenNumber) {
    using testing::leaf;
    struct Case {
        // The windows that belong to Term in this row; the rest go to another app and must not be
        // chosen, even as front tabs.
        std::vector<uint32_t> termWindows;
        uint32_t focused;
    } cases[] = {
        {{60, 65, 62, 70}, 62},      // front tabs elsewhere, the lower number
        {{60, 70}, 60},              // background tabs only: the lower number
        {{60, 65, 62, 70, 80}, 80},  // the active workspace beats any front tab
        {{60, 70, 95}, 95},          // in no pane counts as a front tab
        {{81, 80}, 81},              // both on the active workspace: the front tab
    };
    // In the first row 65 and 62 are both front tabs away from the active workspace, so the lower
    // 62 wins. In the third, 80 wins from behind 81, because 81 belongs to the other app there and
    // 80 is the only Term window on Main.
    for (const auto& c : cases) {
        testing::StateBuilder builder = voiceWorkspaces();
        // The last argument of leaf is the index of the front tab: 1 puts 81 and 65 in front, 0
        // puts 62 in front.
        builder.tree("1", "D", leaf("P1", {80, 81}, 1))
            .tree("2", "D", leaf("P2", {60, 65}, 1))
            .tree("3", "D", leaf("P3", {62, 70}, 0));
        // The windows are the same for each row and only their app names change, so the IDs in the
        // panes refer to windows that exist.
        const std::vector<std::pair<uint32_t, std::string>> all{
            {80, "1"}, {81, "1"}, {60, "2"}, {65, "2"}, {95, "2"}, {62, "3"}, {70, "3"}};
        for (const auto& [id, workspace] : all) {
            bool isTerm =
                std::find(c.termWindows.begin(), c.termWindows.end(), id) != c.termWindows.end();
            appWindow(builder, id, workspace, isTerm ? "Term" : "Other");
        }
        EXPECT_EQ(commandLines(VoicePlan::showApp("term", builder.build())),
                  "{\"focusWindow\":{\"windowID\":" + std::to_string(c.focused) + "}}")
            << c.focused;
    }
}

Item stepApp(std::string name) {
    return Item{Item::Kind::app, std::move(name), std::nullopt, std::nullopt, std::nullopt};
}
Item url(std::string address) {
    return Item{Item::Kind::url, std::move(address), std::nullopt, std::nullopt, std::nullopt};
}

/// A layout in one line: [Safari | https://x] for tabs, (h 0.583 first second) for splits.
std::string layoutText(const ArrangeNode& node) {
    // A node that is not a split is read as tabs, so tabsIfAny is dereferenced below only after
    // this branch has returned. Splits print their two halves by recursion, which gives the nested
    // brackets.
    if (const auto* split = node.splitIfAny()) {
        char ratio[16];
        // Three decimals keep the expected texts short and hide rounding: 70 / 120 prints as
        // 0.583. That is five characters and a terminator, so it fits the buffer, and snprintf
        // would cut a longer text rather than write past the end.
        std::snprintf(ratio, sizeof ratio, "%.3f", split->ratio);
        return std::string("(") + (split->axis == SplitAxis::vertical ? "v " : "h ") + ratio + " " +
               layoutText(*split->first) + " " + layoutText(*split->second) + ")";
    }
    std::string text = "[";
    for (const auto& item : node.tabsIfAny()->items) {
        // Before the first item the text is just the opening bracket, so its length tells whether
        // a separator is due.
        if (text.size() > 1) text += " | ";
        text += item.label();
    }
    return text + "]";
}

std::string arranged(const VoicePlan& plan) {
    auto spec = plan.arrangeSpec();
    if (!spec) return "error: " + spec.error().description();
    // The prefix appears only when the spec has a workspace, which is how the last row of the
    // table shows that a blank name counts as none.
    return (spec->workspace ? "on " + *spec->workspace + ": " : "") + layoutText(spec->layout);
}

VoicePlan arrangePlan(std::vector<Pane> panes, bool vertical = false,
                      std::optional<std::string> workspace = std::nullopt) {
    return VoicePlan(Action::arrange, std::move(workspace), std::nullopt, std::nullopt,
                     std::move(panes), vertical);
}

// The ratio of a split is the first pane's share of the space that split divides; the remaining
// panes are nested in its second half. With sizes 30, none and none the first pane gets 0.300, the
// other two share the remaining 70 as 35 each, and the inner ratio is 35 / 70 = 0.500. Three panes
// without a usable size give 1/3 and then 1/2.
TEST(VoicePlanSteps, ArrangeOrdersPanesAndTurnsSizesIntoShares) {
    const std::optional<int64_t> unsized;
    std::vector<Item> three{stepApp("Safari"), stepApp("Mail"), stepApp("Notes")};
    // When all panes have sizes these need not add up to 100: 70 and 50 give 70 / 120 = 0.583.
    // When one pane has no size the others must leave room for it, so 60 and 40 fail just as 70
    // and 50 do.
    struct Case {
        // Panes are put in order before they are split: left or top first, unplaced ones in the
        // middle, right or bottom last. Empty panes are dropped beforehand, so the first row
        // splits at 0.500 and not in thirds, and a single pane becomes plain tabs whose size of 40
        // has no effect.
        VoicePlan plan;
        // Bad items turn the whole plan into an error. An address without a scheme gets https, but
        // ftp is refused; a blank app name is refused too. The limit of 12 counts items, not
        // panes, so 13 tabs in one pane exceed it.
        std::string expected;
    } cases[] = {
        {arrangePlan({Pane{unsized, {stepApp("Mail")}, Position::right},
                      Pane{unsized, {}, Position::none},
                      Pane{unsized, {stepApp("Safari"), url("example.com")}, Position::left}}),
         "(h 0.500 [app Safari | url https://example.com] [app Mail])"},
        {arrangePlan({Pane{unsized, {stepApp("Mail")}, Position::bottom},
                      Pane{unsized, {stepApp("Notes")}, Position::none},
                      Pane{unsized, {stepApp("Safari")}, Position::top}},
                     true),
         "(v 0.333 [app Safari] (v 0.500 [app Notes] [app Mail]))"},
        {arrangePlan({Pane{40, three, Position::left}}), "[app Safari | app Mail | app Notes]"},
        {arrangePlan({Pane{70, {stepApp("Safari")}, Position::none},
                      Pane{50, {stepApp("Mail")}, Position::none}}),
         "(h 0.583 [app Safari] [app Mail])"},
        {arrangePlan({Pane{30, {stepApp("Safari")}, Position::none},
                      Pane{unsized, {stepApp("Mail")}, Position::none},
                      Pane{unsized, {stepApp("Notes")}, Position::none}}),
         "(h 0.300 [app Safari] (h 0.500 [app Mail] [app Notes]))"},
        {arrangePlan({Pane{70, {stepApp("Safari")}, Position::none},
                      Pane{50, {stepApp("Mail")}, Position::none},
                      Pane{unsized, {stepApp("Notes")}, Position::none}}),
         "error: pane sizes leave no room for the panes without a size"},
        {arrangePlan({Pane{60, {stepApp("Safari")}, Position::none},
                      Pane{40, {stepApp("Mail")}, Position::none},
                      Pane{unsized, {stepApp("Notes")}, Position::none}}),
         "error: pane sizes leave no room for the panes without a size"},
        // 0, 100 and beyond are no size.
        {arrangePlan({Pane{100, {stepApp("Safari")}, Position::none},
                      Pane{0, {stepApp("Mail")}, Position::none},
                      Pane{-5, {stepApp("Notes")}, Position::none}}),
         "(h 0.333 [app Safari] (h 0.500 [app Mail] [app Notes]))"},
        {arrangePlan({Pane{unsized, {url("ftp://files.example.com")}, Position::none}}),
         "error: not a web address: ftp://files.example.com"},
        {arrangePlan({Pane{unsized, {stepApp(" ")}, Position::none}}), "error: app name is empty"},
        {arrangePlan({Pane{unsized, std::vector<Item>(13, stepApp("Safari")), Position::none}}),
         "error: layout has 13 items; at most 12"},
        {arrangePlan({Pane{unsized, {}, Position::left}}), "error: Nothing to arrange"},
        {arrangePlan({}), "error: Nothing to arrange"},
        {arrangePlan({Pane{unsized, {stepApp("Safari")}, Position::none}}, false, " Dev "),
         "on Dev: [app Safari]"},
        {arrangePlan({Pane{unsized, {stepApp("Safari")}, Position::none}}, false, " "),
         "[app Safari]"},
    };
    for (const auto& c : cases) EXPECT_EQ(arranged(c.plan), c.expected) << c.expected;
}

TEST(VoicePlanSteps, ArrangeTerminalsTakeTrimmedFieldsAndTheCommandCarriesTheSpec) {
    // Outer blanks are trimmed from the command, a field of blanks becomes unset, and the item's
    // name "label" does not appear in the result.
    Item shell{Item::Kind::terminal, "label", " npm test ", "  ", "Kitty"};
    VoicePlan plan = arrangePlan({Pane{std::nullopt, {shell}, Position::none}});
    auto steps = plan.steps(voiceDesktop());
    // The checks below read the first command, so the test has to stop here if steps gave an error
    // or, in the next line, a different number of commands.
    ASSERT_TRUE(steps.ok());
    ASSERT_EQ(steps->size(), 1u);
    // std::get throws if the command is of another kind, which fails the test.
    const auto& command = std::get<commands::Arrange>(steps->front());
    // The layout table above reads arrangeSpec directly, so this check is what ties its results to
    // the command that steps sends.
    EXPECT_EQ(command.spec, plan.arrangeSpec().value());
    EXPECT_EQ(command.spec.layout,
              ArrangeNode::tabs({ArrangeItem{ArrangeTerminal{"npm test", std::nullopt, "Kitty"}}}));
    EXPECT_EQ(plan.orderedPanes().size(), 1u);
}

}  // namespace
}  // namespace orvane
