/*
 * Fixes the one line of text that VoiceSummary::describe returns for a plan. The function gets the
 * plan together with the state after the command, and the table shows which part of the line comes
 * from which: the active workspace and the stored app names come from the state, layout names and
 * unmatched texts from the plan.
 */
#include <gtest/gtest.h>

#include <string>

#include "OrvaneCore/Voice/VoiceDesktop.h"
#include "Voice/VoiceSummary.h"

namespace orvane {
namespace {

using testing::voiceDesktop;
using Action = VoicePlan::Action;
using Item = VoicePlan::Item;
using Pane = VoicePlan::Pane;

// Builds an arrange plan with one pane per number, each holding that many items. {2, 0, 1} makes
// three panes with three items in all, so the summary has to add up the items and not count the
// panes. The items are all the same app, which shows that repeats count too.
VoicePlan arrangeOf(std::vector<std::size_t> itemsPerPane) {
    std::vector<Pane> panes;
    for (std::size_t count : itemsPerPane) {
        panes.push_back(Pane{std::nullopt,
                             std::vector<Item>(count, Item{Item::Kind::app, "Safari", std::nullopt,
                                                           std::nullopt, std::nullopt}),
                             Pane::Position::none});
    }
    return VoicePlan(Action::arrange, std::nullopt, std::nullopt, std::nullopt, panes);
}

// The desktop after the command: Main is active whatever the plan named.
TEST(VoiceSummary, OneLinePerAction) {
    const OrvaneState after = voiceDesktop();
    const std::optional<std::string> none;
    // A switch whose text finds no workspace is reported as showing an app: "safari" names none
    // here, so the line is "Showing Safari". Where the plan also carries an app, as with
    // "research" and "code", the line names that app.
    struct Case {
        // Moves and pins look up their target, so "DEV" and "two" both read Dev. A reference that
        // fits nothing is repeated as spoken, and a move without one names the active workspace.
        // The app keeps its spoken form in these two lines, unlike in the focus, open and float
        // lines.
        VoicePlan plan;
        // An app the state does not know gets a capital at the start of each word and small
        // letters after it, with its spacing kept, so "éCRAN üBER  mIX" becomes "Écran Über  Mix".
        // A new workspace is called by the plan's name field before its workspace field, hence
        // Build and not Ops.
        std::string line;
    } cases[] = {
        {arrangeOf({1}), "Arranged 1 window on Main"},
        {arrangeOf({}), "Arranged 0 windows on Main"},
        {arrangeOf({2, 0, 1}), "Arranged 3 windows on Main"},
        {VoicePlan(Action::switchWorkspace, "dev"), "Switched to Main"},
        {VoicePlan(Action::switchWorkspace, "safari"), "Showing Safari"},
        {VoicePlan(Action::switchWorkspace, "research", "code"), "Showing Visual Studio Code"},
        {VoicePlan(Action::switchWorkspace, "figma thing"), "Showing Figma Thing"},
        {VoicePlan(Action::switchWorkspace, none, "mail"), "Showing Mail"},
        {VoicePlan(Action::switchWorkspace), "Switched to Main"},
        {VoicePlan(Action::nextWorkspace), "Switched to Main"},
        {VoicePlan(Action::previousWorkspace, "dev"), "Switched to Main"},
        {VoicePlan(Action::createWorkspace, "Ops", none, "Build"), "Created workspace Build"},
        {VoicePlan(Action::createWorkspace, "Ops"), "Created workspace Ops"},
        {VoicePlan(Action::createWorkspace), "Created workspace "},
        {VoicePlan(Action::moveApp, "DEV", "safari"), "Moved safari to Dev"},
        {VoicePlan(Action::moveApp, "two"), "Moved app to Dev"},
        {VoicePlan(Action::moveApp, "research", "safari"), "Moved safari to research"},
        {VoicePlan(Action::moveApp, none, "safari"), "Moved safari to Main"},
        {VoicePlan(Action::pinApp, "three", "slack"), "slack now opens on Comms"},
        {VoicePlan(Action::pinApp, "comms channel"), "App now opens on Comms"},
        {VoicePlan(Action::focusApp, none, "the slack app"), "Showing Slack"},
        {VoicePlan(Action::focusApp, none, "figma thing"), "Showing Figma Thing"},
        {VoicePlan(Action::focusApp, none, "éCRAN üBER  mIX"), "Showing Écran Über  Mix"},
        {VoicePlan(Action::focusApp), "Showing app"},
        {VoicePlan(Action::showOverview), "Overview"},
        {VoicePlan(Action::tidy), "Tidied all displays"},
        {VoicePlan(Action::saveLayout, none, none, "Morning"), "Saved layout Morning"},
        {VoicePlan(Action::saveLayout), "Saved layout "},
        {VoicePlan(Action::loadLayout, none, none, "morning"), "Loaded layout morning"},
        {VoicePlan(Action::openCentred, none, "chrome"), "Opened Google Chrome centred"},
        {VoicePlan(Action::floatApp, none, "notes"), "Notes now floats"},
        {VoicePlan(Action::unfloatApp, none, "mIXed CASE"), "Mixed Case is tiled again"},
        {VoicePlan(Action::unknown, "dev", "safari"), "Not sure what to do"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VoiceSummary::describe(c.plan, after), c.line) << c.line;
    }
}

TEST(VoiceSummary, AnActiveWorkspaceMissingFromTheListIsNamedByItsIdentifier) {
    OrvaneState after = voiceDesktop();
    // Only the active id changes and the list of workspaces stays, so the lookup finds no name and
    // the id itself has to fill the line.
    after.activeWorkspaceID = "9";
    EXPECT_EQ(VoiceSummary::describe(VoicePlan(Action::nextWorkspace), after), "Switched to 9");
}

}  // namespace
}  // namespace orvane
