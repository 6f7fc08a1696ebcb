// The tab menu's callbacks, the closing of a tab group and the App Pins window in the program
// as its entry assembles it, over the simulated desktop on virtual time, with scripted alerts.

#include <gmock/gmock.h>

#include "Apps/InstalledApps.h"
#include "Daemon/TabActions/TabActions.h"
#include "Reducer/StateReducer+Queries.h"
#include "Settings/AppPins/AppPinsView.h"
#include "Settings/AppPins/AppPinsWindowController.h"
#include "Sim/ManualRuntime.h"
#include "Sim/RecordingUI.h"
#include "Sim/SimDesktop.h"
#include "Sim/SimWindow.h"
#include "Sim/SimWindowHost.h"
#include "Stage/CenterStage.h"
#include "Support/UnicodeText.h"
#include "TabBars/TabBarOverlayManager.h"
#include "TestSupport/SimProgram.h"
#include "ViewWindowContent.h"

namespace orvane::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Lives in the app's own preferences domain. One test stores it before start-up; skipStored()
// reads it back after the alert's box was ticked.
constexpr std::string_view skipKey = "OrvaneSkipCloseGroupConfirmation";

// Runs the assembled program over one display, added as a member so that it exists before a test
// opens a window. Tests open their windows, call start(), then act through the tab menu's or tab
// bars' callbacks as a click would, or through run() for plain commands. Results are read back
// from the model, the recorded alerts and the simulated desktop.
struct TabActions : ::testing::Test, SimProgram {
    platform::DisplayID display =
        desktop.addDisplay(platform::SimDisplaySpec{{0, 0, 1600, 900}, "Main", "MAIN"});

    // Launches an app for the window on every call, even for a name used before, so two "Editor"
    // windows come from two launches with one bundle ID. The window's title is the app's name.
    platform::WindowNumber open(const std::string& name, const std::string& bundleID,
                                bool closable = true, Rect frame = {100, 100, 600, 400}) {
        platform::SimAppSpec app;
        app.name = name;
        app.bundleID = bundleID;
        platform::SimWindowSpec spec;
        spec.pid = desktop.launchApp(app);
        spec.frame = frame;
        spec.title = name;
        spec.closeButton = closable;
        return desktop.openWindow(spec);
    }

    // Hides the base's start() to put the main display into tiled mode, which the tests about
    // panes, tabs and centring build on. A display added by a test needs its own command for this.
    void start() {
        SimProgram::start();
        run(commands::SetDisplayMode{"MAIN", DisplayMode::tiled});
    }
    // Returns a copy of the state. Pointers and iterators taken from it last until the end of the
    // statement unless the copy is kept in a local.
    OrvaneState model() { return controller->publishedState(); }
    TabContextMenu& menu() { return controller->tabBars()->contextMenu(); }
    // Sends the command as an outside request and lets one virtual second pass, so follow-up work
    // has run on return. Tests that must see the moment before that work call a menu callback
    // directly and advance the runtime themselves.
    void run(OrvaneCommand command) {
        controller->handle(IPCRequest{"T", std::move(command)});
        runtime.advance(1);
    }
    /// The windows in one pane, in that order; the pane's id.
    std::string tabbed(const std::vector<platform::WindowNumber>& windows) {
        // Each further window is tabbed onto the first. A list of one sends no command and just
        // yields the pane the window already has.
        for (std::size_t i = 1; i < windows.size(); ++i)
            run(commands::TabWindow{windows[i], windows[0]});
        auto pane = StateReducer::paneID(windows[0], model());
        EXPECT_TRUE(pane);
        return pane.value_or("");
    }
    // A missing value, one that is not a boolean and a stored false all count as not stored.
    bool skipStored() {
        auto value = desktop.get(platform::Preferences::ownDomain, skipKey);
        return value && value->boolean() && *value->boolean();
    }
    /// Whether the model holds the window. One copy of the state: iterators of two copies do
    /// not compare (they only seemed equal once both tables were empty).
    bool known(platform::WindowNumber window) { return model().window(window) != nullptr; }
};

TEST_F(TabActions, TheCallbacksAnswerTheDefaultsOnceTheControllerIsGone) {
    const auto window = open("Editor", "com.example.editor");
    start();
    TabContextMenu& wired = menu();
    // Holds on to the tab bars so that the menu `wired` refers to is still there after the
    // controller is released.
    const auto tabBars = controller->tabBars();
    EXPECT_EQ(wired.workspaces().all.size(), 3u);
    controller->shutdown();
    // Time passes between shutdown and release, so work still queued runs while the controller
    // exists.
    runtime.advance(1);
    controller.reset();
    // With no controller to ask, the list falls back to three default workspaces with 1 active,
    // while the lookups for a window's app and stage come back empty.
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
    // A window whose app has no bundle ID is answered like an unknown window number: there is no
    // app to pin. Its stage is still available further down, because that is looked up by window.
    EXPECT_FALSE(menu().appOf(anonymous));
    EXPECT_FALSE(menu().appOf(999999));
    auto app = menu().appOf(editor);
    ASSERT_TRUE(app);
    EXPECT_EQ(app->name, "Editor");
    EXPECT_FALSE(app->pinnedWorkspaceID);
    // Pinning does two things to an app with an open window: it records workspace 2 as the pin and
    // moves the window there, so both values are checked.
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

TEST_F(TabActions, PuttingBackFromATabUncentresThePaneOfItsOwnDisplay) {
    desktop.addDisplay(platform::SimDisplaySpec{{1600, 0, 1600, 900}, "Second", "SECOND"});
    const auto left = open("Editor", "com.example.editor");
    // The second display begins at x = 1600, so a frame at x = 1800 opens on it and not on the
    // main one.
    const auto right = open("Notes", "com.example.notes", true, {1800, 100, 600, 400});
    start();
    run(commands::SetDisplayMode{"SECOND", DisplayMode::tiled});
    menu().onCentre(left, true);
    runtime.advance(2);
    menu().onCentre(right, true);
    runtime.advance(2);
    // Centring is kept per display, so centring the second window did not replace the first.
    ASSERT_EQ(CenterStage::centred(model()).size(), 2u);
    ASSERT_TRUE(menu().stageOf(right)->containerCentred);
    // The callback gets a window, not a display. It has to find the display that window is on;
    // picking the first centred entry instead would put back the window on MAIN.
    menu().onCentre(right, false);
    runtime.advance(2);
    const auto centred = CenterStage::centred(model());
    ASSERT_EQ(centred.size(), 1u);
    EXPECT_EQ(centred.begin()->first, "MAIN");
    EXPECT_EQ(centred.begin()->second.windowID, left);
}

TEST_F(TabActions, MovingToAnotherWorkspaceAndClosingATab) {
    const auto editor = open("Editor", "com.example.editor");
    const auto other = open("Notes", "com.example.notes");
    start();
    menu().onMoveToWorkspace(editor, "3");
    runtime.advance(1);
    EXPECT_EQ(model().windows.find(editor)->second.workspaceID, "3");
    // Closing a single tab raises no alert, unlike closing a group of several windows.
    menu().onClose(other);
    runtime.advance(5);
    EXPECT_THAT(ui.alerts(), IsEmpty());
    EXPECT_FALSE(known(other));
    EXPECT_TRUE(known(editor));
}

TEST_F(TabActions, AGroupOfOneClosesAtOnceAndAnUnknownPaneDoesNothing) {
    const auto editor = open("Editor", "com.example.editor");
    start();
    controller->tabActions().confirmCloseGroup("no-such-pane");
    // tabbed() with one window sends nothing, so this is the pane the editor was tiled into. The
    // empty alert list below covers both this pane and the unknown one.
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
    // A name repeated in the parameter opens another window with the same bundle ID, which is what
    // lets the alert text be checked for duplicates.
    for (const auto& name : apps) windows.push_back(open(name, "com.example." + name));
    start();
    const std::string pane = tabbed(windows);
    // Responses count up from the first button: "Close All" is the base value and "Cancel" one
    // more. The answer has to be queued before the callback that raises the alert.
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
    // Cancelled, the group keeps every window.
    for (auto window : windows) EXPECT_TRUE(known(window));
}

// The count is of windows, the names are of apps: three Editors and one Notes give "4 windows" but
// "Editor and Notes". Two Editors leave a single name, which turns the sentence to the singular
// "closes its windows".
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
    // Brings a known tab to the front before the alert, as Cancel is expected to return to
    // whatever tab the pane shows.
    run(commands::FocusWindow{a});
    // Cancel with the box ticked stores nothing and focuses the shown tab.
    ui.scriptAlertAnswers({{platform::alertFirstButtonReturn + 1, "", true}});
    controller->tabBars()->onCloseGroup(pane);
    runtime.advance(1);
    EXPECT_FALSE(skipStored());
    // The shown tab is read from the layout rather than assumed. With one display there is one
    // active layout to look in. The frontmost app is then compared by process, since a and b share
    // a bundle ID.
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
    // Alerts add up over the test. A second one proves that the box ticked with Cancel did not
    // suppress it.
    EXPECT_EQ(ui.alerts().size(), 2u);
    for (auto window : {a, b, c}) EXPECT_FALSE(known(window)) << window;
}

TEST_F(TabActions, TheStoredPreferenceSkipsTheAlert) {
    const auto a = open("Editor", "e");
    const auto b = open("Notes", "n");
    // Stored before start-up, as if ticked in an earlier run, so the group of two closes without
    // being asked about.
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
    // The App Pins controller exists before its window does: the window is asked for only after
    // onManagePins() has run.
    AppPinsWindowController* pins = controller->tabActions().appPins();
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
    // The window is still showing the old pins right after the callback, because its refresh is
    // posted to the main queue. Draining the queue delivers it. Section index 1 is workspace 2.
    EXPECT_THAT(pins->model().sections.get()[1].pins, IsEmpty());
    runtime.drain();
    ASSERT_EQ(pins->model().sections.get()[1].pins.size(), 1u);
    EXPECT_EQ(pins->model().sections.get()[1].pins[0].bundleID, "com.example.editor");
    (void)editor;
}

/// The App Pins window of the assembled program, shown through the tab menu.
struct AppPinsWindow : TabActions {
    // Null until show() has run. The helpers below go through it, so show() comes before any of
    // them.
    AppPinsWindowController* pins = nullptr;

    // Starts the program only if the test has not, since some tests need to send commands before
    // the window first appears. ASSERT_TRUE returns from the enclosing function, which is why this
    // one is void.
    void show() {
        if (!controller) start();
        pins = controller->tabActions().appPins();
        ASSERT_TRUE(pins);
        menu().onManagePins();
        runtime.advance(0.5);
    }
    ui::DeclarativeHost& view() { return *pins->host(); }
    // "(none)" stands for an element that is not in the view, so a test can check that a row has
    // disappeared with the same comparison it uses for text.
    std::string shown(const std::string& identifier) {
        auto found = view().find(identifier);
        return found ? found->text : "(none)";
    }
    // Takes a zero-based section, so names(1) is workspace 2 in the default list. It reads the
    // window's model and not the built view, and can therefore be ahead of shown() until the
    // runtime is drained.
    std::vector<std::string> names(std::size_t section) {
        std::vector<std::string> out;
        for (const auto& pin : pins->model().sections.get().at(section).pins)
            out.push_back(pin.appName);
        return out;
    }
    // Hands the event straight to the window's content, without going through the desktop's input.
    // Typed text uses code 0 with characters; special keys pass the code alone.
    void key(std::uint16_t code, std::string characters = {}) {
        platform::InputEvent e;
        e.type = platform::InputEvent::Type::keyDown;
        e.keyCode = code;
        e.characters = std::move(characters);
        pins->window()->content()->handle(e);
    }
    // Types one event per character, gives the results half a second to appear, then confirms with
    // Return and lets the pin command finish.
    void pick(const std::string& query) {
        for (const std::string& c : UnicodeText::characters(query)) key(0, c);
        runtime.advance(0.5);
        key(ui::KeyCode::returnKey);
        runtime.advance(1);
    }
};

TEST_F(AppPinsWindow, SectionsFollowTheWorkspacesWithTheirPinsInNameOrder) {
    show();
    for (const char* id : {"1", "2", "3"})
        EXPECT_EQ(shown(std::string("appPins.") + id + ".empty"), "No pinned apps");
    EXPECT_EQ(shown("appPins.1.add"), "Add App");
    // Pinned in the order safari, Mail, notes and listed as Mail, notes, safari, so the order
    // comes from the names and not from when they were added.
    run(commands::PinApp{"com.s", "safari", "2", false});
    run(commands::PinApp{"com.m", "Mail", "2", false});
    run(commands::PinApp{"com.n", "notes", "2", false});
    run(commands::CreateWorkspace{"Music"});
    // Commands sent from outside do not refresh an open window, so the test asks for it.
    pins->refresh();
    runtime.drain();
    ASSERT_EQ(pins->model().sections.get().size(), 4u);
    EXPECT_THAT(names(1), ElementsAre("Mail", "notes", "safari"));
    // The placeholder goes as soon as the section has a pin.
    EXPECT_EQ(shown("appPins.2.empty"), "(none)");
    EXPECT_EQ(shown("appPins.workspace.com.n"), "2 \u00B7 Dev");
    EXPECT_EQ(view().find("appPins.unpin.com.m")->help, "Unpin Mail");
    EXPECT_EQ(shown("appPins.4.add"), "Add App");

    // A refresh of an unchanged model builds nothing; a deleted workspace takes its rows.
    const int builds = view().buildCount();
    pins->refresh();
    pins->windowDidBecomeKey();
    runtime.drain();
    EXPECT_EQ(view().buildCount(), builds);
    run(commands::DeleteWorkspace{"2"});
    pins->refresh();
    runtime.drain();
    ASSERT_EQ(pins->model().sections.get().size(), 3u);
    EXPECT_EQ(shown("appPins.workspace.com.n"), "(none)");
}

TEST_F(AppPinsWindow, ARowsPopUpMovesThePinAndItsButtonUnpinsAtOnce) {
    open("Editor", "com.example.editor");
    start();
    // Pinned before the window exists, so the row is there from its first build.
    run(commands::PinApp{"com.example.editor", "Editor", "1", false});
    show();
    ASSERT_EQ(shown("appPins.workspace.com.example.editor"), "1 \u00B7 Main");
    // Pressed, the pop-up lists the workspaces below itself.
    ASSERT_TRUE(view().press("appPins.workspace.com.example.editor"));
    ASSERT_TRUE(assembly->menus->isOpen());
    EXPECT_EQ(assembly->menus->views()[0]->menu().outline(),
              "[x] 1 \u00B7 Main\n2 \u00B7 Dev\n3 \u00B7 Comms\n");
    assembly->menus->close();
    // The pop-up's value is the workspace's id; its text is the id and the name together.
    ASSERT_TRUE(view().set("appPins.workspace.com.example.editor", std::string("3")));
    runtime.advance(1);
    EXPECT_THAT(names(2), ElementsAre("Editor"));
    EXPECT_EQ(shown("appPins.workspace.com.example.editor"), "3 \u00B7 Comms");
    ASSERT_TRUE(view().press("appPins.unpin.com.example.editor"));
    // The model loses the row at once, while the view drops it on its next build, after the drain.
    EXPECT_THAT(names(2), IsEmpty());
    runtime.drain();
    EXPECT_EQ(shown("appPins.workspace.com.example.editor"), "(none)");
    EXPECT_TRUE(model().appWorkspacePins().empty());
}

TEST_F(AppPinsWindow, OneSectionAddsAtATimeAndItsPickerPinsThereUntilDone) {
    // The bundles are installed before the list of installed apps is first read, which the test
    // does itself ahead of opening the picker.
    for (const char* name : {"Editor", "Notes", "Terminal"})
        desktop.installBundle("/Applications", name, std::string("com.example.") + name);
    start();
    (void)assembly->appServices->installedApps.apps();
    show();
    ASSERT_TRUE(view().press("appPins.1.add"));
    runtime.advance(0.5);
    EXPECT_EQ(shown("appPins.1.add"), "Done");
    EXPECT_TRUE(view().find("appPins.1.picker"));
    // Adding in section 2 ends adding in section 1: its button returns to "Add App" and its picker
    // is gone.
    ASSERT_TRUE(view().press("appPins.2.add"));
    runtime.advance(0.5);
    EXPECT_EQ(shown("appPins.1.add"), "Add App");
    EXPECT_EQ(shown("appPins.2.add"), "Done");
    EXPECT_FALSE(view().find("appPins.1.picker"));
    ASSERT_TRUE(view().find("appPins.2.picker"));
    AppPicker* picker = pins->appPicker();
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->superview()->superview(), view().view().get());

    // Two picks in a row: both pinned to workspace 2, the picker still open, both excluded.
    pick("edit");
    pick("note");
    EXPECT_THAT(names(1), ElementsAre("Editor", "Notes"));
    // The same picker object survives both picks, although the pins around it changed.
    EXPECT_EQ(pins->appPicker(), picker);
    EXPECT_TRUE(view().find("appPins.2.picker"));
    EXPECT_EQ(pins->model().pinnedPaths(),
              (std::set<std::string>{"/Applications/Editor.app", "/Applications/Notes.app"}));
    std::vector<std::string> offered;
    // Three apps are installed and two are now pinned, which leaves Terminal as the sole offer.
    for (const auto& row : picker->omnibox().results()) offered.push_back(row.item.title);
    EXPECT_THAT(offered, ElementsAre("Terminal"));
    // Escape on the empty query is the picker's done.
    key(ui::KeyCode::escape);
    runtime.advance(1);
    EXPECT_FALSE(view().find("appPins.2.picker"));
    EXPECT_EQ(shown("appPins.2.add"), "Add App");
}

TEST_F(AppPinsWindow, ClosedAndShownAgainItIsTheSameWindowRefreshedInFront) {
    show();
    platform::Window* window = pins->window();
    ASSERT_TRUE(window);
    // Asking a window to close and reading its size limits are abilities of the simulated window,
    // so the test needs the concrete type.
    auto* sim = dynamic_cast<platform::SimWindow*>(window);
    ASSERT_TRUE(sim);
    EXPECT_EQ(sim->managedStyle()->minWidth, 480);
    EXPECT_EQ(sim->managedStyle()->minHeight, 360);
    sim->requestClose();
    EXPECT_FALSE(window->isVisible());
    // Pinned while the window is hidden. Showing it again must pick this up without a drain.
    run(commands::PinApp{"com.example.gone", "Gone", "1", false});
    menu().onManagePins();
    EXPECT_EQ(pins->window(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isKey());
    EXPECT_EQ(window->level(), 27);
    EXPECT_THAT(names(0), ElementsAre("Gone"));
    // Not installed: the stand-in, looked up once, and no path.
    EXPECT_TRUE(pins->model().pinnedPaths().empty());
    const ui::SharedImage icon = pins->icons().icon("com.example.gone");
    ASSERT_TRUE(icon);
    EXPECT_EQ(pins->icons().icon("com.example.gone"), icon);
    EXPECT_EQ(pins->icons().size(), 1u);

    // Becoming key again refreshes.
    auto other = host.makeWindow({0, 0, 100, 100}, 0);
    other->makeKey();
    EXPECT_FALSE(window->isKey());
    run(commands::UnpinApp{"com.example.gone"});
    // Still listed: the unpin came from outside and the window was not key, so its list is out of
    // date until it becomes key again.
    EXPECT_THAT(names(0), ElementsAre("Gone"));
    window->makeKey();
    EXPECT_THAT(names(0), IsEmpty());
}

}  // namespace
}  // namespace orvane::testing
