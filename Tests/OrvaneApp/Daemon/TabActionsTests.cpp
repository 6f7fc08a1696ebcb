// The tab menu's callbacks, the closing of a tab group and the App Pins window in the program
// as its entry assembles it, over the simulated desktop on virtual time, with scripted alerts.

#include <gmock/gmock.h>

#include "Daemon/CheckpointRecovery.h"
#include "Daemon/DaemonAssembly.h"
#include "Reducer/StateReducer+Queries.h"
#include "Settings/AppPins/AppPinsWindowController.h"
#include "Sim/ManualRuntime.h"
#include "Sim/RecordingUI.h"
#include "Sim/SimDesktop.h"
#include "Sim/SimWindowHost.h"
#include "TabBars/TabBarOverlayManager.h"
#include "TestSupport/SimPlatformParts.h"
#include "TestSupport/SocketTestSupport.h"

namespace orvane::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr std::string_view skipKey = "OrvaneSkipCloseGroupConfirmation";

struct TabActions : ::testing::Test, SimPlatformParts {
    platform::DisplayID display =
        desktop.addDisplay(platform::SimDisplaySpec{{0, 0, 1600, 900}, "Main", "MAIN"});
    SocketDirectory directory;
    std::unique_ptr<DaemonAssembly> assembly;
    std::shared_ptr<OrvaneDaemonController> controller;

    ~TabActions() override {
        if (controller) controller->shutdown();
        runtime.advance(1);
        controller.reset();
    }

    platform::WindowNumber open(const std::string& name, const std::string& bundleID,
                                bool closable = true) {
        platform::SimAppSpec app;
        app.name = name;
        app.bundleID = bundleID;
        platform::SimWindowSpec spec;
        spec.pid = desktop.launchApp(app);
        spec.frame = {100, 100, 600, 400};
        spec.title = name;
        spec.closeButton = closable;
        return desktop.openWindow(spec);
    }

    void start() {
        assembly = std::make_unique<DaemonAssembly>(
            platform,
            DaemonAssembly::Options{false, [] { return ui::makeFixedAdvanceTextSystem(); },
                                    [](std::string_view) {}, [](std::string_view) {}});
        auto store = std::make_shared<CheckpointStore>(directory.path() + "/data");
        EXPECT_TRUE(store->read().ok());
        controller = assembly->start(
            {directory.path() + "/d.sock", directory.path() + "/data", false, false}, store,
            CheckpointRecovery::defaultState());
        runtime.advance(DisplayTransitionGuard::displayProtection + 0.5);
        run(commands::SetDisplayMode{"MAIN", DisplayMode::tiled});
    }
    OrvaneState model() { return controller->publishedState(); }
    TabContextMenu& menu() { return controller->tabBars()->contextMenu(); }
    void run(OrvaneCommand command) {
        controller->handle(IPCRequest{"T", std::move(command)});
        runtime.advance(1);
    }
    /// The windows in one pane, in that order; the pane's id.
    std::string tabbed(const std::vector<platform::WindowNumber>& windows) {
        for (std::size_t i = 1; i < windows.size(); ++i)
            run(commands::TabWindow{windows[i], windows[0]});
        auto pane = StateReducer::paneID(windows[0], model());
        EXPECT_TRUE(pane);
        return pane.value_or("");
    }
    bool skipStored() {
        auto value = desktop.get(platform::Preferences::ownDomain, skipKey);
        return value && value->boolean() && *value->boolean();
    }
    bool known(platform::WindowNumber window) {
        return model().windows.find(window) != model().windows.end();
    }
};

TEST_F(TabActions, TheCallbacksAnswerTheDefaultsOnceTheControllerIsGone) {
    const auto window = open("Editor", "com.example.editor");
    start();
    TabContextMenu& wired = menu();
    const auto tabBars = controller->tabBars();
    EXPECT_EQ(wired.workspaces().all.size(), 3u);
    controller->shutdown();
    runtime.advance(1);
    controller.reset();
    const auto spaces = wired.workspaces();
    EXPECT_EQ(spaces.activeID, "1");
    ASSERT_EQ(spaces.all.size(), 3u);
    EXPECT_EQ(spaces.all[1].name, "Dev");
    EXPECT_EQ(spaces.all[2].id, "3");
    EXPECT_FALSE(wired.appOf(window));
    EXPECT_FALSE(wired.stageOf(window));
    // The actions do nothing and do not crash.
    wired.onMoveToWorkspace(window, "2");
    wired.onMoveToNewWorkspace(window);
    wired.onPinApp("b", "B", "2");
    wired.onUnpinApp("b");
    wired.onManagePins();
    wired.onCentre(window, true);
    wired.onCentre(window, false);
    wired.onFloatWindow(window, true);
    wired.onFloatApp("b", "B", true, window);
    wired.onPutAwayFloating();
    wired.onClose(window);
    runtime.drain();
}

TEST_F(TabActions, AppOfAndStageOfReadTheModel) {
    const auto editor = open("Editor", "com.example.editor");
    const auto anonymous = open("Tool", "");
    start();
    EXPECT_FALSE(menu().appOf(anonymous));
    EXPECT_FALSE(menu().appOf(999999));
    auto app = menu().appOf(editor);
    ASSERT_TRUE(app);
    EXPECT_EQ(app->name, "Editor");
    EXPECT_FALSE(app->pinnedWorkspaceID);
    menu().onPinApp("com.example.editor", "Editor", "2");
    runtime.advance(1);
    app = menu().appOf(editor);
    ASSERT_TRUE(app && app->pinnedWorkspaceID);
    EXPECT_EQ(*app->pinnedWorkspaceID, "2");
    EXPECT_EQ(model().windows.find(editor)->second.workspaceID, "2");
    auto stage = menu().stageOf(anonymous);
    ASSERT_TRUE(stage);
    EXPECT_FALSE(stage->inFloatingContainer);
    EXPECT_FALSE(stage->containerCentred);
    menu().onFloatWindow(anonymous, true);
    runtime.advance(2);
    stage = menu().stageOf(anonymous);
    ASSERT_TRUE(stage);
    EXPECT_TRUE(stage->inFloatingContainer);
}

TEST_F(TabActions, MovingToAnotherWorkspaceAndClosingATab) {
    const auto editor = open("Editor", "com.example.editor");
    const auto other = open("Notes", "com.example.notes");
    start();
    menu().onMoveToWorkspace(editor, "3");
    runtime.advance(1);
    EXPECT_EQ(model().windows.find(editor)->second.workspaceID, "3");
    menu().onClose(other);
    runtime.advance(5);
    EXPECT_THAT(ui.alerts(), IsEmpty());
}

TEST_F(TabActions, AGroupOfOneClosesAtOnceAndAnUnknownPaneDoesNothing) {
    const auto editor = open("Editor", "com.example.editor");
    start();
    controller->confirmCloseGroup("no-such-pane");
    const std::string pane = tabbed({editor});
    controller->tabBars()->onCloseGroup(pane);
    runtime.advance(2);
    EXPECT_THAT(ui.alerts(), IsEmpty());
    EXPECT_FALSE(known(editor));
}

/// The alert a group of these apps' windows raises, answered "Cancel".
struct GroupAlert : TabActions,
                    ::testing::WithParamInterface<
                        std::tuple<std::vector<std::string>, std::string, std::string>> {};

TEST_P(GroupAlert, NamesEachAppOnce) {
    const auto& [apps, message, informative] = GetParam();
    std::vector<platform::WindowNumber> windows;
    for (const auto& name : apps) windows.push_back(open(name, "com.example." + name));
    start();
    const std::string pane = tabbed(windows);
    ui.scriptAlertResponses({platform::alertFirstButtonReturn + 1});
    controller->tabBars()->onCloseGroup(pane);
    runtime.advance(1);
    const auto alerts = ui.alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].messageText, message);
    EXPECT_EQ(alerts[0].informativeText, informative);
    EXPECT_THAT(alerts[0].buttons, ElementsAre("Close All", "Cancel"));
    EXPECT_EQ(alerts[0].suppressionTitle, "Don't ask again");
    EXPECT_EQ(alerts[0].windowLevel, 27);
    for (auto window : windows) EXPECT_TRUE(known(window));
}

INSTANTIATE_TEST_SUITE_P(
    TabActions, GroupAlert,
    ::testing::Values(
        std::make_tuple(std::vector<std::string>{"Editor", "Editor", "Editor", "Notes"},
                        "Close all 4 windows in this group?",
                        "Editor and Notes close their windows. Apps with unsaved changes will ask "
                        "you first."),
        std::make_tuple(std::vector<std::string>{"Editor", "Editor"},
                        "Close all 2 windows in this group?",
                        "Editor closes its windows. Apps with unsaved changes will ask you "
                        "first.")));

TEST_F(TabActions, TheSuppressionBoxCountsOnlyWithCloseAll) {
    const auto a = open("Editor", "e");
    const auto b = open("Editor", "e");
    const auto c = open("Notes", "n");
    start();
    const std::string pane = tabbed({a, b, c});
    run(commands::FocusWindow{a});
    // Cancel with the box ticked stores nothing and focuses the shown tab.
    ui.scriptAlertAnswers({{platform::alertFirstButtonReturn + 1, "", true}});
    controller->tabBars()->onCloseGroup(pane);
    runtime.advance(1);
    EXPECT_FALSE(skipStored());
    const auto shown = model().activeLayouts().begin()->second.leaf(pane)->shownWindowID();
    ASSERT_TRUE(shown);
    auto front = desktop.frontmostApplication();
    ASSERT_TRUE(front);
    EXPECT_EQ(front->pid, model().windows.find(*shown)->second.pid);
    // Close All with the box ticked stores true.
    ui.scriptAlertAnswers({{platform::alertFirstButtonReturn, "", true}});
    controller->tabBars()->onCloseGroup(pane);
    runtime.advance(5);
    EXPECT_TRUE(skipStored());
    EXPECT_EQ(ui.alerts().size(), 2u);
}

TEST_F(TabActions, TheStoredPreferenceSkipsTheAlert) {
    const auto a = open("Editor", "e");
    const auto b = open("Notes", "n");
    desktop.set(platform::Preferences::ownDomain, skipKey, platform::PlistValue(true));
    start();
    const std::string pane = tabbed({a, b});
    controller->tabBars()->onCloseGroup(pane);
    runtime.advance(3);
    EXPECT_THAT(ui.alerts(), IsEmpty());
    EXPECT_FALSE(known(a));
    EXPECT_FALSE(known(b));
}

TEST_F(TabActions, PinningFromTheMenuRefreshesTheAppPinsWindowAfterThePostedRefresh) {
    const auto editor = open("Editor", "com.example.editor");
    start();
    AppPinsWindowController* pins = controller->appPins();
    ASSERT_TRUE(pins);
    menu().onManagePins();
    ASSERT_TRUE(pins->window());
    EXPECT_EQ(pins->window()->level(), 27);
    EXPECT_TRUE(pins->window()->isVisible());
    EXPECT_EQ(pins->window()->frame().width, 540);
    EXPECT_EQ(pins->window()->frame().height, 520);
    ASSERT_EQ(pins->model().sections.get().size(), 3u);
    EXPECT_THAT(pins->model().sections.get()[1].pins, IsEmpty());
    menu().onPinApp("com.example.editor", "Editor", "2");
    EXPECT_THAT(pins->model().sections.get()[1].pins, IsEmpty());
    runtime.drain();
    ASSERT_EQ(pins->model().sections.get()[1].pins.size(), 1u);
    EXPECT_EQ(pins->model().sections.get()[1].pins[0].bundleID, "com.example.editor");
    (void)editor;
}

}  // namespace
}  // namespace orvane::testing
