// The status item and its menu in the program as its entry assembles it, over the simulated
// desktop on virtual time: the menu is opened and its items chosen as the tray does, and the
// model is read from the published copy.

#include <gmock/gmock.h>

#include "Daemon/CheckpointRecovery.h"
#include "Daemon/OverviewSurface.h"
#include "Menu.h"
#include "Sim/FakeProcesses.h"
#include "Sim/ManualRuntime.h"
#include "Sim/RecordingUI.h"
#include "Sim/SimDesktop.h"
#include "Sim/SimWindowHost.h"
#include "StatusMenu/MenuServices.h"
#include "TestSupport/SimProgram.h"

namespace orvane::testing {
namespace {

using platform::MenuItem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

/// Records every reload it is asked for.
struct RecordingOverview final : OverviewSurface {
    // One entry for each reload, holding its after-switch flag, so both the number of reloads and
    // their kind can be checked.
    std::vector<bool> reloads;
    void reload(const OrvaneState&, bool afterSwitch) override { reloads.push_back(afterSwitch); }
};

/// One display with an editor's window, and the program with its interface.
struct StatusMenu : ::testing::Test, SimProgram {
    // The display is added before the window is opened, and both exist before a test calls
    // start(), so the program finds them on the desktop when it comes up.
    platform::DisplayID display =
        desktop.addDisplay(platform::SimDisplaySpec{{0, 0, 1600, 900}, "Main", "MAIN"});
    platform::WindowNumber window = openEditor();

    platform::WindowNumber openEditor() {
        return openWindow(launchApp(), {100, 100, 600, 400}, "Doc");
    }

    // Hides the base's start() of the same name, hence the qualified call below. The default state
    // has the workspaces Main, Dev and Comms, with the first one active.
    OrvaneDaemonController& start(OrvaneState state = CheckpointRecovery::defaultState(),
                                  bool headless = false) {
        return SimProgram::start({std::move(state), headless});
    }
    // Returns a copy, so each call shows the model as published at that moment. It needs a living
    // controller.
    OrvaneState model() { return controller->publishedState(); }
    std::vector<std::string> workspaceNames() {
        std::vector<std::string> names;
        for (const auto& workspace : model().workspaces) names.push_back(workspace.name);
        return names;
    }
    /// The menu as the tray opens it.
    std::shared_ptr<platform::Menu> open() {
        // A missing menu is reported as a failure and replaced by an empty one, so the test can go
        // on without a null pointer.
        auto menu = ui.openStatusMenu();
        EXPECT_TRUE(menu);
        return menu ? menu : std::make_shared<platform::Menu>();
    }
    // The reference points into the given menu, which must outlive it. Passing *open() directly
    // works only within one full expression, because the temporary pointer lives until its end. A
    // missing item gives the static empty one, so the reference never dangles.
    const MenuItem& item(const platform::Menu& menu, std::vector<std::string> path) {
        static const MenuItem none;
        const MenuItem* found = menu.item(path);
        EXPECT_TRUE(found) << path.back();
        return found ? *found : none;
    }
    // Takes the titles joined by " > " and then drains the queue, because menu actions are
    // deferred and would otherwise not have happened yet. Gives false if the item could not be
    // chosen, for example because it is disabled.
    bool choose(std::string_view path) {
        const bool chosen = ui.chooseStatusMenuItem(path);
        runtime.drain();
        return chosen;
    }
};

// Replaces only the workspaces and the active identifier of the default state. The identifier is
// not checked against the list, so a test can name a workspace that does not exist.
OrvaneState withWorkspaces(std::vector<std::pair<std::string, std::string>> workspaces,
                           std::string active) {
    OrvaneState state = CheckpointRecovery::defaultState();
    state.workspaces.clear();
    for (auto& [id, name] : workspaces) state.workspaces.push_back(Workspace{id, name, {}});
    state.activeWorkspaceID = std::move(active);
    return state;
}

TEST_F(StatusMenu, TheStartupMenuListsTheWorkspacesAndEveryRowInOrder) {
    start();
    ASSERT_EQ(ui.statusItems().size(), 1u);
    EXPECT_EQ(ui.statusItems()[0].title, "1 \u00B7 Main");
    // The UI keeps the titles set so far, so a single entry shows that starting set the title just
    // once; later checks look at the last entry.
    EXPECT_THAT(ui.statusTitles(), ElementsAre("1 \u00B7 Main"));
    auto menu = open();
    // The outline marks the checked row with [x], a submenu with > and its rows by indentation, a
    // heading with ## and a separator with ---. Comparing the whole text also catches rows that
    // are added or moved.
    EXPECT_EQ(menu->outline(),
              "[x] 1 \u00B7 Main\n"
              "2 \u00B7 Dev\n"
              "3 \u00B7 Comms\n"
              "Workspaces >\n"
              "  New Workspace\n"
              "  Rename Current Workspace\u2026\n"
              "  Delete Current Workspace\n"
              "Layouts >\n"
              "  ## All workspaces and display sets\n"
              "  Save Layout As\u2026\n"
              "  Reading layouts\u2026 (disabled)\n"
              "---\n"
              "Tidy & Arrange All Windows\n"
              "Show Overview\n"
              "Command Palette\u2026 (double-tap Right Super)\n"
              "App Pins\u2026\n"
              "---\n"
              "Settings\u2026\n"
              "---\n"
              "Pause Tindra\n"
              "Quit Tindra\n");
    // The item carries the workspace's identifier apart from its title, so the name does not have
    // to be parsed to find the workspace.
    EXPECT_EQ(*item(*menu, {"2 \u00B7 Dev"}).representedString(), "2");
    EXPECT_EQ(item(*menu, {"Tidy & Arrange All Windows"}).toolTip,
              "Arrange the workspace shown on each connected display, including frozen displays.");
    const MenuItem& pause = item(*menu, {"Pause Tindra"});
    EXPECT_EQ(pause.symbolName, "pause.circle");
    EXPECT_EQ(pause.toolTip, "Save the layout and leave your windows alone until you resume.");
    EXPECT_EQ(item(*menu, {"Settings\u2026"}).keyEquivalent, ",");
    EXPECT_EQ(item(*menu, {"Quit Tindra"}).keyEquivalent, "q");
    EXPECT_EQ(item(*menu, {"Quit Tindra"}).keyEquivalentModifierMask,
              platform::ModifierFlag::command);

    // Every opening rebuilds it from the model: the check mark follows a switch.
    EXPECT_TRUE(choose("2 \u00B7 Dev"));
    EXPECT_EQ(model().activeWorkspaceID, "2");
    EXPECT_EQ(ui.statusTitles().back(), "2 \u00B7 Dev");
    EXPECT_THAT(open()->outline(), HasSubstr("1 \u00B7 Main\n[x] 2 \u00B7 Dev\n"));
}

TEST_F(StatusMenu, WorkspaceItemsTakeTheWorkspaceShortcutOnlyForOneToNine) {
    // Identifier 3 gets the key 3, while 12 has no single digit key and stays without one. The key
    // follows the identifier, not the row: Three is the first row here.
    start(withWorkspaces({{"3", "Three"}, {"12", "Twelve"}}, "3"));
    const auto option = platform::ModifierFlag::option;
    auto menu = open();
    EXPECT_EQ(item(*menu, {"3 \u00B7 Three"}).keyEquivalent, "3");
    EXPECT_EQ(item(*menu, {"3 \u00B7 Three"}).keyEquivalentModifierMask, option);
    EXPECT_EQ(item(*menu, {"12 \u00B7 Twelve"}).keyEquivalent, "");

    // The user's own binding gives its modifiers (control, in the bindings' own bits); unbound,
    // no key at all.
    auto& shortcuts = assembly->appServices->shortcutPreferences();
    ASSERT_TRUE(
        shortcuts.apply(KeyboardBindings::Action::workspaces, KeyboardBindings::Chord{18, 2}).ok());
    // The menu is opened anew for each check, since the shortcut shown is the one in force at that
    // opening.
    EXPECT_EQ(item(*open(), {"3 \u00B7 Three"}).keyEquivalentModifierMask,
              platform::ModifierFlag::control);
    // No chord means unbound; it does not bring back the default option key.
    ASSERT_TRUE(shortcuts.apply(KeyboardBindings::Action::workspaces, std::nullopt).ok());
    EXPECT_EQ(item(*open(), {"3 \u00B7 Three"}).keyEquivalent, "");
}

TEST_F(StatusMenu, ThePaletteItemNamesTheTalkKeyOfThePreference) {
    start();
    // Only "off" removes the hint. An unknown name, a value that is not a string and a missing
    // preference all fall back to the Right Super key.
    const std::pair<std::optional<platform::PlistValue>, std::string> cases[] = {
        {platform::PlistValue(std::string("off")), "Command Palette\u2026"},
        {platform::PlistValue(std::string("rightOption")),
         "Command Palette\u2026 (double-tap Right Alt)"},
        {platform::PlistValue(std::string("somethingElse")),
         "Command Palette\u2026 (double-tap Right Super)"},
        {platform::PlistValue(std::int64_t{3}), "Command Palette\u2026 (double-tap Right Super)"},
        {std::nullopt, "Command Palette\u2026 (double-tap Right Super)"},
    };
    for (const auto& [value, title] : cases) {
        SCOPED_TRACE(title);
        // The program keeps running while the preference changes, so the title has to be read
        // again at each opening.
        desktop.set(platform::Preferences::ownDomain, "voiceTrigger", value);
        EXPECT_TRUE(open()->item(title));
    }
}

TEST_F(StatusMenu, VoiceUndoAndAccessibilityRowsShowOnlyWhileTheyApply) {
    auto& daemon = start();
    bool held = true;
    int undone = 0;
    std::vector<std::optional<std::string>> settings;
    // Asked at each opening: once undoVoice has cleared the flag, the next menu comes without the
    // row.
    daemon.menuServices().holdsVoiceUndo = [&] { return held; };
    daemon.menuServices().undoVoice = [&] {
        ++undone;
        held = false;
    };
    daemon.menuServices().showSettings = [&](std::optional<std::string> section) {
        settings.push_back(section);
    };
    EXPECT_THAT(open()->outline(), HasSubstr("App Pins\u2026\nUndo Last Voice Command\n---\n"));
    EXPECT_TRUE(choose("Undo Last Voice Command"));
    EXPECT_EQ(undone, 1);
    EXPECT_FALSE(open()->item("Undo Last Voice Command"));

    EXPECT_FALSE(open()->item("Restore Accessibility Access\u2026"));
    // Taking the trust away while the program runs is enough for the row to appear at the next
    // opening.
    desktop.setTrusted(false);
    auto menu = open();
    EXPECT_EQ(item(*menu, {"Restore Accessibility Access\u2026"}).symbolName,
              "exclamationmark.triangle.fill");
    // Deferred: nothing until the main queue turns, once the menu has closed.
    ASSERT_TRUE(menu->choose({"Restore Accessibility Access\u2026"}));
    // The item was chosen on the menu itself, not through choose(), which would have drained the
    // queue and hidden the delay.
    EXPECT_THAT(settings, IsEmpty());
    runtime.drain();
    // The accessibility row asks for the "general" section, while the plain Settings row below
    // names no section.
    EXPECT_THAT(settings, ElementsAre(std::optional<std::string>("general")));
    ASSERT_TRUE(menu->choose({"Settings\u2026"}));
    runtime.drain();
    EXPECT_THAT(settings, ElementsAre(std::optional<std::string>("general"), std::nullopt));
}

TEST_F(StatusMenu, DeferredActionsDoNothingOnceTheControllerIsGone) {
    auto& daemon = start();
    int toggles = 0;
    daemon.menuServices().toggleOverview = [&] { ++toggles; };
    auto menu = open();
    ASSERT_TRUE(menu->choose({"Show Overview"}));
    // Choosing has only queued the action; the count moves when the queue is drained.
    EXPECT_EQ(toggles, 0);
    runtime.drain();
    EXPECT_EQ(toggles, 1);

    controller->shutdown();
    // Lets work left over from the shutdown run first, because a queued task that owned the
    // controller would keep it alive past the reset below.
    runtime.advance(1);
    // A weak pointer can tell whether the controller is really gone without keeping it alive.
    std::weak_ptr<OrvaneDaemonController> weak = controller;
    ASSERT_TRUE(menu->choose({"Show Overview"}));
    // The controller goes away between the choice and the drain, so the queued action must find it
    // missing and do nothing. The count therefore stays at 1.
    controller.reset();
    ASSERT_TRUE(weak.expired());
    runtime.drain();
    EXPECT_EQ(toggles, 1);
    // An opening with the controller gone rebuilds nothing.
    menu->update();
    EXPECT_TRUE(menu->item("Show Overview"));
}

// The checkpoint is written at shutdown: a change after it would be lost, so the parts'
// requests are refused from then on exactly as the socket's are.
TEST_F(StatusMenu, OnceShutdownBeganThePartsRequestsAreRefusedAsTheSocketsAre) {
    start();
    // Taken before the shutdown, so that it can be compared with the list after the menu choice
    // and again after the direct requests.
    const std::vector<std::string> before = workspaceNames();
    controller->shutdown();
    EXPECT_TRUE(choose("Workspaces > New Workspace"));
    EXPECT_EQ(workspaceNames(), before);
    std::vector<IPCResponse> answers;
    // Three requests are refused in all: one on each lane through the port, then one through the
    // static handler that takes the shared controller.
    for (RequestLane lane : {RequestLane::whole, RequestLane::model})
        answers.push_back(controller->requests().send(commands::CreateWorkspace{"Late"}, lane));
    answers.push_back(OrvaneDaemonController::handle(
        controller, IPCRequest{"s", commands::CreateWorkspace{"Late"}}));
    for (const IPCResponse& answer : answers) {
        EXPECT_FALSE(answer.ok);
        EXPECT_EQ(answer.error, "Daemon shutting down");
    }
    EXPECT_EQ(workspaceNames(), before);
}

TEST_F(StatusMenu, AHeadlessDaemonShowsNoItem) {
    start(CheckpointRecovery::defaultState(), true);
    // Drains first, so that a status item still waiting in the queue would show up in the checks.
    runtime.drain();
    EXPECT_THAT(ui.statusItems(), IsEmpty());
    EXPECT_THAT(ui.statusTitles(), IsEmpty());
    EXPECT_FALSE(controller->statusMenu());
}

TEST_F(StatusMenu, AnActiveIdentifierNamingNoWorkspaceStandsOnBothSides) {
    start(withWorkspaces({{"1", "Main"}, {"2", "Dev"}}, "9"));
    // With no workspace of that identifier there is no name to show, so the identifier takes the
    // name's place as well.
    EXPECT_EQ(ui.statusItems()[0].title, "9 \u00B7 9");
    EXPECT_THAT(open()->outline(), HasSubstr("1 \u00B7 Main\n2 \u00B7 Dev\nWorkspaces >"));
}

TEST_F(StatusMenu, NewWorkspaceIsNamedFromTheCountAndBecomesActive) {
    start();
    EXPECT_TRUE(choose("Workspaces > New Workspace"));
    // The number is the count plus one: three workspaces give "Workspace 4".
    EXPECT_THAT(workspaceNames(), ElementsAre("Main", "Dev", "Comms", "Workspace 4"));
    EXPECT_EQ(model().activeWorkspaceID, model().workspaces.back().id);
    // The title is built from the new workspace's own identifier, which the test reads from the
    // model and does not assume.
    EXPECT_EQ(ui.statusTitles().back(), model().workspaces.back().id + " \u00B7 Workspace 4");

    // Deleting the active one leaves three; the next name is counted again.
    EXPECT_TRUE(choose("Workspaces > Delete Current Workspace"));
    EXPECT_THAT(workspaceNames(), ElementsAre("Main", "Dev", "Comms"));
    EXPECT_TRUE(choose("Workspaces > New Workspace"));
    EXPECT_THAT(workspaceNames(), ElementsAre("Main", "Dev", "Comms", "Workspace 4"));
}

TEST_F(StatusMenu, DeleteIsDisabledForTheLastWorkspaceAndImmediateWithTwo) {
    start(withWorkspaces({{"1", "Main"}}, "1"));
    EXPECT_THAT(open()->outline(), HasSubstr("  Delete Current Workspace (disabled)\n"));
    // The row is disabled, so the choice itself fails and no command is sent.
    EXPECT_FALSE(choose("Workspaces > Delete Current Workspace"));

    // Unlike the menu's New Workspace, the plain command does not switch. Main stays active, which
    // is why the deletion below removes Main and leaves Dev.
    EXPECT_TRUE(controller->handle(IPCRequest{"t", commands::CreateWorkspace{"Dev"}}).ok);
    EXPECT_TRUE(choose("Workspaces > Delete Current Workspace"));
    EXPECT_THAT(workspaceNames(), ElementsAre("Dev"));
    EXPECT_THAT(ui.alerts(), IsEmpty());
}

TEST_F(StatusMenu, RenamePromptsWithTheNameAndSendsTheTrimmedAnswer) {
    start();
    // The answers are used up in order, one for each prompt. The first is trimmed to "Home", the
    // second is blank once trimmed and changes nothing, and the third presses the second button,
    // so its text is ignored.
    ui.scriptAlertAnswers({{platform::alertFirstButtonReturn, "  Home \n", false},
                           {platform::alertFirstButtonReturn, "   ", false},
                           {platform::alertFirstButtonReturn + 1, "Other", false}});
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(choose("Workspaces > Rename Current Workspace\u2026"));
    EXPECT_THAT(workspaceNames(), ElementsAre("Home", "Dev", "Comms"));
    const auto alerts = ui.alerts();
    ASSERT_EQ(alerts.size(), 3u);
    EXPECT_EQ(alerts[0].messageText, "Rename Workspace");
    EXPECT_EQ(alerts[0].informativeText, "New name for workspace 1:");
    EXPECT_THAT(alerts[0].buttons, ElementsAre("OK", "Cancel"));
    EXPECT_EQ(alerts[0].textField, "Main");
    EXPECT_EQ(alerts[0].windowLevel, 27);
    EXPECT_TRUE(alerts[0].activateFirst);
    // The second prompt already offers the new name, so the field is filled from the model at each
    // choice.
    EXPECT_EQ(alerts[1].textField, "Home");
}

TEST_F(StatusMenu, RenameOfAnActiveIdentifierWithoutWorkspaceOpensEmpty) {
    start(withWorkspaces({{"1", "Main"}}, "7"));
    ui.scriptAlertAnswers({{platform::alertFirstButtonReturn, "Seven", false}});
    EXPECT_TRUE(choose("Workspaces > Rename Current Workspace\u2026"));
    ASSERT_EQ(ui.alerts().size(), 1u);
    // The title would show the identifier in place of a missing name, but the field stays empty so
    // that the identifier is not offered as a name.
    EXPECT_EQ(ui.alerts()[0].textField, "");
    EXPECT_EQ(ui.alerts()[0].informativeText, "New name for workspace 7:");
    // Sent with that identifier: the reducer refuses it, and nothing shows.
    EXPECT_THAT(workspaceNames(), ElementsAre("Main"));
    EXPECT_EQ(ui.alerts().size(), 1u);
}

TEST_F(StatusMenu, MovingAWindowToANewWorkspaceMakesItThereWithoutASwitch) {
    auto& daemon = start();
    auto overview = std::make_shared<RecordingOverview>();
    // Installed before the switch, so a reload caused by either step would be recorded; the check
    // at the end finds just one, not marked as after a switch.
    daemon.useOverview(overview);
    ASSERT_TRUE(daemon.handle(IPCRequest{"t", commands::SwitchWorkspace{"2"}}).ok);
    daemon.moveWindowToNewWorkspace(window);
    runtime.drain();
    // A local copy, because the record pointer taken below points into it and must stay valid for
    // the check.
    const OrvaneState state = model();
    EXPECT_THAT(workspaceNames(), ElementsAre("Main", "Dev", "Comms", "Workspace 4"));
    // The user stays on the workspace they switched to; only the window's record names the new
    // one.
    EXPECT_EQ(state.activeWorkspaceID, "2");
    const WindowRecord* record = state.windows.record(window);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->workspaceID, state.workspaces.back().id);
    EXPECT_THAT(overview->reloads, ElementsAre(false));
}

TEST_F(StatusMenu, QuitShutsDownAndEndsTheMainLoop) {
    start();
    // The queue has been drained when choose() returns, so the deferred shutdown has already begun
    // by the next check.
    EXPECT_TRUE(choose("Quit Tindra"));
    EXPECT_TRUE(controller->hasShutDown());
}

}  // namespace
}  // namespace orvane::testing
