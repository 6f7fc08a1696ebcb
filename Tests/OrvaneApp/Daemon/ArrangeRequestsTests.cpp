// Arrange, open-item and new-tab requests against a simulated desktop: the controller runs
// on the real window services over the sim, each request on a global queue of the virtual
// runtime while the test moves the clock, so the 12 s waits take no real time.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "AI/ArrangeItem.h"
#include "AI/ArrangeSpec.h"
#include "AppServices.h"
#include "Daemon/Arrange/ArrangeRequests.h"
#include "Daemon/DaemonConfiguration.h"
#include "Daemon/DaemonServices.h"
#include "Daemon/OrvaneDaemonController.h"
#include "Daemon/WindowMoveQueue.h"
#include "Persistence/CheckpointStore.h"
#include "Reducer/StateReducer.h"
#include "Sim/FakeProcesses.h"
#include "Sim/ManualRuntime.h"
#include "Sim/RecordingUI.h"
#include "Sim/SimDesktop.h"
#include "TestSupport/StateBuilder.h"
#include "TestSupport/TemporaryDirectory.h"
#include "Windows/AXWindowSystem.h"
#include "Windows/PlatformDisplayProvider.h"

namespace orvane {
namespace {

using namespace orvane::testing;
using platform::Pid;
using platform::WindowNumber;

/// Moves nothing: what the tests look at is the model and the frames set directly.
class StillMover final : public WindowMoveQueue {
  public:
    // Batches are dropped here, so when a test does see a window moved, as with a new tab laid
    // over its target, the move did not go through this queue.
    void enqueue(std::vector<WindowMove>, const WindowTable&, Scheduler&) override {}
};

// With the flag on, the item asks for a fresh window; with it off, a document window the app
// already has may stand for it.
ArrangeItem appItem(std::string name, bool newWindow = true) {
    return ArrangeItem{ArrangeItem::App{std::move(name), newWindow}};
}
ArrangeItem windowItem(uint32_t id) {
    return ArrangeItem{ArrangeItem::Window{id}};
}

class ArrangeRequestsTest : public ::testing::Test {
  protected:
    // The home directory is a temporary one, so that blank folders and paths with a tilde lead to
    // a place the tests know.
    ArrangeRequestsTest() {
        desktop.addDisplay(platform::SimDisplaySpec{{0, 0, 1440, 900}, "Main", "MAIN"});
        desktop.setHomeDirectory(home.path().string());
    }
    // The controller is shut down first, then the clock moves on so that the work it leaves behind
    // runs while the fields still exist.
    ~ArrangeRequestsTest() override {
        if (controller) controller->shutdown();
        runtime.advance(1);
    }

    // Starts the controller from a state built here: one display with the top 25 points taken off
    // its visible frame, and two workspaces, of which W1 is the one that requests without a
    // workspace land on.
    void start(bool headless = false) {
        OrvaneState initial =
            StateBuilder()
                .display(DisplayInfo{"MAIN", "Main", {0, 0, 1440, 900}, {0, 25, 1440, 875}, true})
                .workspace("W1", "Main")
                .workspace("W2", "Dev")
                .build();
        DaemonServices services{platform,
                                windowSystem,
                                std::make_shared<PlatformDisplayProvider>(desktop, desktop),
                                nullptr,
                                std::make_shared<StillMover>(),
                                nullptr,
                                nullptr,
                                [this] { return fullScreen; },
                                [](std::string_view) {},
                                [](std::string_view) {},
                                appServices};
        auto store = std::make_shared<CheckpointStore>(dataDir.path());
        // Reads the store before the controller gets it. The content is not used, since the state
        // is built above.
        EXPECT_TRUE(store->read().ok());
        controller = OrvaneDaemonController::start(
            services, {dataDir.path().string() + "/d.sock", dataDir.path(), headless, false}, store,
            std::move(initial));
    }

    /// Runs `body` on a global queue while the clock moves on by `seconds`.
    template <class Body>
    auto onGlobalQueue(Body body, double seconds = 13) {
        // The closure writes to this local and calls the body by reference, so the request has to
        // end within the time given. The default of 13 s lies just above the longest wait of 12 s.
        std::optional<decltype(body())> result;
        runtime.globalQueue(QualityOfService::userInitiated).async([&] { result = body(); });
        runtime.advance(seconds);
        EXPECT_TRUE(result.has_value()) << "the request did not finish";
        // A request that did not finish has already failed the test; the empty default lets the
        // caller go on without reading an unset result.
        return result.value_or(decltype(body()){});
    }
    // The clock runs its full 13 s even when the answer comes at once, so whatever should happen
    // during a request must be scheduled before this call.
    IPCResponse arrange(ArrangeSpec spec) {
        return onGlobalQueue([&] { return controller->arrange().arrange("a1", spec); });
    }
    IPCResponse openItem(ArrangeItem item) {
        return onGlobalQueue([&] { return controller->arrange().openItem("o1", item); });
    }

    // Makes an app that is already running but has no window, in contrast to installOpening, whose
    // app starts only when a request opens it.
    Pid launch(std::string name, std::string bundleID, std::vector<platform::SimMenu> menus = {}) {
        platform::SimAppSpec spec;
        spec.name = name;
        spec.bundleID = bundleID;
        spec.bundlePath = "/Applications/" + name + ".app";
        spec.menus = std::move(menus);
        return desktop.launchApp(spec);
    }
    WindowNumber openWindow(Pid pid, std::string subrole = "AXStandardWindow",
                            Rect frame = {100, 100, 600, 400}) {
        platform::SimWindowSpec spec;
        spec.pid = pid;
        spec.frame = frame;
        spec.title = "Doc";
        spec.subrole = std::move(subrole);
        return desktop.openWindow(spec);
    }
    /// A window of the first process of `bundleID`, `delay` seconds from now.
    void openLater(double delay, std::string bundleID, std::string subrole = "AXStandardWindow") {
        // The process is looked up when the delay ends, not when it is set, so an app started in
        // between counts too. If none is running, nothing opens.
        runtime.mainQueue().asyncAfter(delayFromSeconds(delay), [this, bundleID, subrole] {
            auto running = desktop.runningApplications(bundleID);
            if (!running.empty()) openWindow(running.front().pid, subrole);
        });
    }
    /// A bundle whose launch shows a window of `subrole` half a second later.
    void installOpening(std::string name, std::string bundleID,
                        std::string subrole = "AXStandardWindow") {
        desktop.installBundle("/Applications", name, bundleID);
        // The half second makes the request wait for the window; right after the launch there is
        // none to find.
        desktop.onOpen("/Applications/" + name + ".app", [this, subrole](Pid pid) {
            runtime.mainQueue().asyncAfter(delayFromSeconds(0.5),
                                           [this, pid, subrole] { openWindow(pid, subrole); });
        });
    }
    // Counts the menu presses in the accessibility log. The log adds up over requests, so a test
    // that counts again has to clear it first.
    std::size_t presses() {
        std::size_t count = 0;
        for (const auto& line : desktop.axLog())
            if (line.find("AXPress") != std::string::npos) ++count;
        return count;
    }
    // Finds a workspace by its ID, then its layout for the current display topology. A missing
    // entry throws, which ends the test there. The result refers into the given state, so that
    // state must outlive it.
    const DisplayLayout& layoutOf(const OrvaneState& state, const std::string& workspaceID) {
        for (const auto& workspace : state.workspaces)
            if (workspace.id == workspaceID)
                return workspace.layoutsByTopology.at(state.currentTopology().rawValue).at("MAIN");
        throw std::runtime_error("no workspace " + workspaceID);
    }

    // Fields are destroyed from the last to the first: the controller goes before the window
    // system, platform and runtime it works on, and the directories go last.
    TemporaryDirectory dataDir;
    TemporaryDirectory home;
    platform::ManualRuntime runtime;
    platform::SimDesktop desktop{runtime};
    platform::FakeProcesses processes;
    platform::RecordingUI ui;
    platform::Platform platform{desktop, desktop,   desktop, desktop,
                                desktop, processes, runtime, ui};
    std::shared_ptr<AppServices> appServices = std::make_shared<AppServices>(platform);
    std::shared_ptr<AXWindowSystem> windowSystem =
        std::make_shared<AXWindowSystem>(platform, *appServices);
    bool fullScreen = false;
    std::shared_ptr<OrvaneDaemonController> controller;
};

TEST_F(ArrangeRequestsTest, OneFailingItemIsReportedAndItsSplitSideCollapses) {
    installOpening("Notes", "com.apple.Notes");
    Pid editor = launch("Editor", "com.example.editor");
    WindowNumber existing = openWindow(editor);
    start();
    ArrangeSpec spec;
    // Notes takes the left 60 percent. On the right the existing window sits in a vertical split
    // with an app that does not exist.
    spec.layout = ArrangeNode::split(
        SplitAxis::horizontal, 0.6, ArrangeNode::tabs({appItem("Notes")}),
        ArrangeNode::split(SplitAxis::vertical, 0.5, ArrangeNode::tabs({windowItem(existing)}),
                           ArrangeNode::tabs({appItem("Nope")})));
    IPCResponse response = arrange(spec);
    ASSERT_TRUE(response.ok) << response.error.value_or("");
    auto notes = desktop.runningApplications("com.apple.Notes");
    ASSERT_EQ(notes.size(), 1u);
    auto notesWindow = desktop.mainWindow(notes.front().pid);
    ASSERT_TRUE(notesWindow);
    // The keys stand in alphabetical order, so the failures come before the placed items even
    // though Notes was handled first. The whole text is compared, which pins that order as well.
    EXPECT_EQ(*response.message,
              R"({"failed":[{"item":"app Nope","reason":"No app named Nope"}],"placed":[)"
              R"({"how":"launched","item":"app Notes","windowID":)" +
                  std::to_string(*notesWindow) + R"(},{"how":"existing window","item":"window )" +
                  std::to_string(existing) + R"(","windowID":)" + std::to_string(existing) +
                  R"(}],"workspace":"W1"})");
    ASSERT_TRUE(response.state);
    const PaneNode& root = *layoutOf(*response.state, "W1").rootPane;
    ASSERT_TRUE(root.splitIfAny());
    // The right side is now a plain leaf: its split lost the missing app, and the one window left
    // took its place. The root stays a split because both of its sides still hold a window.
    EXPECT_EQ(root.splitIfAny()->first->leafIfAny()->windowIDs,
              std::vector<uint32_t>{*notesWindow});
    EXPECT_EQ(root.splitIfAny()->second->leafIfAny()->windowIDs, std::vector<uint32_t>{existing});
}

TEST_F(ArrangeRequestsTest, RefusalsBeforeAnythingOpens) {
    start();
    ArrangeSpec nothing;
    nothing.layout = ArrangeNode::tabs({appItem("Nope")});
    // One failing item among others is only reported, but when no item succeeds the whole request
    // fails and the error lists each item with its reason.
    EXPECT_EQ(arrange(nothing).error, "Nothing could be opened: app Nope: No app named Nope");
    ArrangeSpec empty;
    empty.layout = ArrangeNode::tabs({});
    EXPECT_EQ(arrange(empty).error, "layout has no items");
    ArrangeSpec elsewhere;
    // The layout names the missing app again, so getting the display error shows that the display
    // is checked before an item is opened.
    elsewhere.layout = ArrangeNode::tabs({appItem("Nope")});
    elsewhere.displayUUID = "OTHER";
    EXPECT_EQ(arrange(elsewhere).error, "Display not found: OTHER");

    // The controller asks for this flag through a callback, so it can be changed after the start.
    // Dev is not the active workspace, so the request would have to switch.
    fullScreen = true;
    ArrangeSpec dev;
    dev.workspace = "Dev";
    dev.layout = ArrangeNode::tabs({appItem("Nope")});
    EXPECT_EQ(arrange(dev).error,
              "Workspaces stay put while a window is in full screen; leave full screen to switch.");
    // The active workspace by name in any case passes the guard.
    dev.workspace = "mAIN";
    EXPECT_EQ(arrange(dev).error, "Nothing could be opened: app Nope: No app named Nope");
}

TEST_F(ArrangeRequestsTest, AMissingWorkspaceIsCreatedAndReported) {
    Pid editor = launch("Editor", "com.example.editor");
    WindowNumber window = openWindow(editor);
    start();
    ArrangeSpec spec;
    spec.workspace = "Fresh";
    spec.layout = ArrangeNode::tabs({windowItem(window)});
    IPCResponse response = arrange(spec);
    ASSERT_TRUE(response.ok) << response.error.value_or("");
    // The new workspace's ID is made during the request, so it is looked up by name in the
    // answered state. The message has to carry that ID and not the name "Fresh".
    auto index = StateReducer::resolveWorkspaceIndex(*response.state, "Fresh");
    ASSERT_TRUE(index);
    std::string id = response.state->workspaces[static_cast<std::size_t>(*index)].id;
    EXPECT_THAT(*response.message, ::testing::EndsWith(R"("workspace":")" + id + R"("})"));
}

TEST_F(ArrangeRequestsTest, AWindowIsNeverPlacedTwice) {
    Pid editor = launch("Editor", "com.example.editor");
    WindowNumber window = openWindow(editor);
    start();
    ArrangeSpec spec;
    // Both sides lead to the same window: the app item takes the app's existing window, and the
    // window item then names it directly. Items are handled in order, so the first keeps it and
    // the second is reported.
    spec.layout = ArrangeNode::split(SplitAxis::horizontal, 0.5,
                                     ArrangeNode::tabs({appItem("Editor", false)}),
                                     ArrangeNode::tabs({windowItem(window)}));
    IPCResponse response = arrange(spec);
    ASSERT_TRUE(response.ok) << response.error.value_or("");
    const std::string n = std::to_string(window);
    EXPECT_EQ(*response.message, R"({"failed":[{"item":"window )" + n + R"(","reason":"Window )" +
                                     n + R"( is already placed by an earlier item"}],"placed":[)" +
                                     R"({"how":"existing window","item":"app Editor","windowID":)" +
                                     n + R"(}],"workspace":"W1"})");
}

TEST_F(ArrangeRequestsTest, HeadlessOpensWindowItemsOnly) {
    Pid editor = launch("Editor", "com.example.editor");
    WindowNumber window = openWindow(editor);
    start(true);
    // The window item needs nothing launched, so it works without a UI. Its answer carries no
    // state, because opening an item places nothing in the layout.
    IPCResponse known = openItem(windowItem(window));
    ASSERT_TRUE(known.ok);
    EXPECT_EQ(*known.message, R"({"how":"existing window","item":"window )" +
                                  std::to_string(window) + R"(","windowID":)" +
                                  std::to_string(window) + "}");
    EXPECT_FALSE(known.state);
    EXPECT_EQ(openItem(windowItem(999)).error, "Window not found: 999");
    // The app item is refused although Editor is running and has a window: the kind of item
    // decides, not whether something would have to be launched.
    for (const auto& item : {appItem("Editor"), ArrangeItem{ArrangeItem::URL{"https://a.org"}},
                             ArrangeItem{ArrangeItem::Terminal{}}})
        EXPECT_EQ(openItem(item).error, "A headless Tindra cannot open apps");
}

TEST_F(ArrangeRequestsTest, RunningAppsGiveTheSmallerNewWindowAfterTheirBaseline) {
    Pid editor = launch("Editor", "com.example.editor");
    WindowNumber old = openWindow(editor);
    // One press opens two windows. Numbers go up by one, so with the old window at n they are n +
    // 1 and n + 2, and the answer has to be n + 1.
    platform::SimMenuItem newWindow{"New Window", true, [this, editor] {
                                        openWindow(editor);
                                        openWindow(editor);
                                    }};
    // The item must be in place before the request, which looks for it in the app's menus.
    desktop.setMenus(editor, {{"Apple", {}}, {"File", {newWindow}}});
    start();
    // The old window is raised meanwhile: it was on screen before, so it never counts.
    runtime.mainQueue().asyncAfter(delayFromSeconds(0.1),
                                   [this, old] { desktop.bringToFront(old); });
    IPCResponse response = openItem(appItem("Editor"));
    ASSERT_TRUE(response.ok) << response.error.value_or("");
    EXPECT_EQ(*response.message, R"({"how":"new window","item":"app Editor","windowID":)" +
                                     std::to_string(old + 1) + "}");
    // Without the flag its existing document window stands for it.
    EXPECT_EQ(
        *openItem(appItem("Editor", false)).message,
        R"({"how":"existing window","item":"app Editor","windowID":)" + std::to_string(old) + "}");
}

TEST_F(ArrangeRequestsTest, APanelOnlyAppGetsNewPressedOnce) {
    installOpening("Scanner", "com.example.scanner", "AXDialog");
    installOpening("Panel", "com.example.panel", "AXDialog");
    start();
    // Once launched, Scanner's "New" opens a document window.
    desktop.onOpen("/Applications/Scanner.app", [this](Pid pid) {
        platform::SimMenuItem item{"New", true, [this, pid] { openWindow(pid); }, 0.2};
        desktop.setMenus(pid, {{"Apple", {}}, {"File", {item}}});
        runtime.mainQueue().asyncAfter(delayFromSeconds(0.5),
                                       [this, pid] { openWindow(pid, "AXDialog"); });
    });
    IPCResponse scanned = openItem(appItem("Scanner"));
    ASSERT_TRUE(scanned.ok) << scanned.error.value_or("");
    EXPECT_EQ(presses(), 1u);
    // Starts the count of presses again, so that the next check sees Panel's alone.
    desktop.clearAXCalls();

    // Panel's "New" shows one more panel: pressed once, then the wait runs out.
    desktop.onOpen("/Applications/Panel.app", [this](Pid pid) {
        platform::SimMenuItem item{"New", true, [this, pid] { openWindow(pid, "AXDialog"); }};
        desktop.setMenus(pid, {{"Apple", {}}, {"File", {item}}});
        runtime.mainQueue().asyncAfter(delayFromSeconds(0.5),
                                       [this, pid] { openWindow(pid, "AXDialog"); });
    });
    IPCResponse panel = openItem(appItem("Panel"));
    // The error tells that a window did come but was of the wrong kind. The text differs when
    // nothing new appears at all, as in the last request below.
    EXPECT_EQ(panel.error, "Panel opened a window that is not a document window");
    EXPECT_EQ(presses(), 1u);
    // Running now with its panels known: nothing new comes when it is opened again.
    EXPECT_EQ(openItem(appItem("Panel", false)).error, "No Panel window appeared within 12 s");
}

TEST_F(ArrangeRequestsTest, WebPagesAndTerminals) {
    desktop.installBundle("/Applications", "Firefox", "org.mozilla.firefox");
    desktop.setURLHandler("https:", "/Applications/Firefox.app");
    desktop.installBundle("/Applications", "Ghostty", "com.mitchellh.ghostty");
    // The bundle gives the request something to open, and the running process gives openLater an
    // owner for the new window.
    launch("Firefox", "org.mozilla.firefox");
    start();
    // The first text has no web scheme, the second has another scheme, and the third has no host
    // after its scheme. Each is refused with the text quoted as given.
    for (std::string text : {"--some-switch=1", "file:///etc/passwd", "https://"})
        EXPECT_EQ(openItem(ArrangeItem{ArrangeItem::URL{text}}).error,
                  "not a web address: " + text);

    // Set before the request, so the window appears 0.3 s into its wait and counts as new.
    openLater(0.3, "org.mozilla.firefox");
    IPCResponse page = openItem(ArrangeItem{ArrangeItem::URL{"https://a.org/x"}});
    ASSERT_TRUE(page.ok) << page.error.value_or("");
    EXPECT_THAT(*page.message, ::testing::StartsWith(
                                   R"({"how":"new Firefox window","item":"url https://a.org/x")"));
    // A new instance of the browser's entry, with its new-window options.
    ASSERT_FALSE(desktop.openRequests().empty());
    EXPECT_EQ(desktop.openRequests().back().applicationPath, "/Applications/Firefox.app");
    EXPECT_EQ(desktop.openRequests().back().configuration.arguments,
              (std::vector<std::string>{"-new-window", "https://a.org/x"}));

    // An item that names no terminal falls back to one called Terminal, which is not installed
    // here.
    EXPECT_EQ(openItem(ArrangeItem{ArrangeItem::Terminal{}}).error, "No terminal named Terminal");
    // The fields are the command, the folder and the app. The folder holds only a space and a tab,
    // which has to count as blank.
    ArrangeItem::Terminal ghostty{std::string("ls"), std::string(" \t"), std::string("Ghostty")};
    launch("Ghostty", "com.mitchellh.ghostty");
    openLater(0.3, "com.mitchellh.ghostty");
    IPCResponse terminal = openItem(ArrangeItem{ghostty});
    ASSERT_TRUE(terminal.ok) << terminal.error.value_or("");
    EXPECT_THAT(
        *terminal.message,
        ::testing::StartsWith(R"({"how":"new Ghostty window","item":"terminal (Ghostty) ls")"));
    // A blank folder is the home folder.
    EXPECT_EQ(desktop.openRequests().back().configuration.arguments.at(0),
              "--working-directory=" + home.path().string());
    // The tilde stands for the temporary home directory, where this folder does not exist. The
    // error shows the path as it was written.
    ghostty.cwd = "~/missing";
    EXPECT_EQ(openItem(ArrangeItem{ghostty}).error, "No folder ~/missing");
    // The user's terminal emulator that cannot be started ends the step with the launch
    // failure's text.
    desktop.setUserTerminal(platform::TerminalProgram{"/usr/bin/xterm", std::nullopt});
    processes.failNextSpawn("/usr/bin/xterm",
                            platform::LaunchError{2, "No such file or directory"});
    // The item is the same as before, but now that a user terminal is set it is started as a
    // program and not looked up as an app.
    EXPECT_EQ(openItem(ArrangeItem{ArrangeItem::Terminal{}}).error,
              "The application “xterm” can’t be opened: No such file or directory");
    // Without a folder the program is started in the home folder; the failed attempt is recorded
    // too.
    EXPECT_EQ(processes.calls().back().workingDirectory, home.path().string());
}

TEST_F(ArrangeRequestsTest, ATabNeverStandsForTheTargetOrItsPane) {
    Pid editor = launch("Editor", "com.example.editor");
    // The frame differs from the default of openWindow, so a later match with it shows that the
    // new window was really moved.
    WindowNumber target = openWindow(editor, "AXStandardWindow", {0, 25, 720, 875});
    start();
    // Tabs belong to a pane, and the target has one only once its display is tiled, which the next
    // check confirms.
    ASSERT_TRUE(
        controller->handle(IPCRequest{"m", commands::SetDisplayMode{"MAIN", DisplayMode::tiled}})
            .ok);
    ASSERT_TRUE(StateReducer::paneID(target, controller->lockedState()));
    // No New Window item and its only window is the target: it is opened again and nothing
    // new comes, so the action fails instead of making the target a tab of itself.
    onGlobalQueue([&] {
        // The action reports through the state and not through a result, so the closure returns
        // true to let onGlobalQueue see that it finished.
        controller->arrange().openAsTab("Editor", target);
        return true;
    });
    ASSERT_EQ(desktop.openRequests().size(), 1u);
    EXPECT_EQ(desktop.openRequests().back().kind, "application");
    OrvaneState after = controller->lockedState();
    // The failed attempt must leave the pane as it was, with the target as its one window.
    EXPECT_EQ(layoutOf(after, "W1").rootPane->leafIfAny()->windowIDs,
              std::vector<uint32_t>{target});
    // No slot may go on expecting a window after the action has ended.
    for (const auto& slot : after.closedTabSlots()) EXPECT_NE(slot.expected, true);

    // With a New Window item the new window is moved onto the target at once and joins it;
    // a panel that comes with it stays where it is.
    WindowNumber fresh = 0, panel = 0;
    platform::SimMenuItem item{"New Window", true, [&] {
                                   // The panel opens first and so has the smaller number. Taking
                                   // the smallest new number without a look at the kind of window
                                   // would pick it instead of the document window.
                                   panel = openWindow(editor, "AXDialog");
                                   fresh = openWindow(editor);
                               }};
    desktop.setMenus(editor, {{"Apple", {}}, {"File", {item}}});
    onGlobalQueue([&] {
        controller->arrange().openAsTab("Editor", target);
        return true;
    });
    ASSERT_NE(fresh, 0u);
    // The mover of these tests drops its batches, so this match comes from a move made directly on
    // the window. The target's frame is read from the state taken before the second attempt.
    EXPECT_EQ(desktop.frame(fresh), after.windows.record(target)->frame);
    EXPECT_EQ(desktop.frame(panel), (Rect{100, 100, 600, 400}));
    // The state is a copy, so it has to be fetched again to show the joined pane.
    after = controller->lockedState();
    EXPECT_EQ(StateReducer::paneID(fresh, after), StateReducer::paneID(target, after));
    for (const auto& slot : after.closedTabSlots()) EXPECT_NE(slot.expected, true);
}

}  // namespace
}  // namespace orvane
