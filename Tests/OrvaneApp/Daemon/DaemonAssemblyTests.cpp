// The program as its entry assembles it, over the simulated desktop on virtual time: what a
// client does to its windows (close, iconify, refuse a size), a held button, a resume and a
// restart reach the model through the program's own wiring. The model is read from the
// published copy, which nothing refreshes first.

#include <gmock/gmock.h>

#include "Daemon/CheckpointRecovery.h"
#include "Daemon/Desktop/DesktopFollower.h"
#include "Geometry/PaneLayoutEngine.h"
#include "Palette/CommandPalette.h"
#include "Persistence/LayoutAutosave.h"
#include "Persistence/SavedWorkspaceStore.h"
#include "Reconcile/LayoutReconciler.h"
#include "Reducer/DisplayTransitionGuard.h"
#include "Sim/EventInjector.h"
#include "Sim/FakeProcesses.h"
#include "Sim/ManualRuntime.h"
#include "Sim/RecordingUI.h"
#include "Sim/SimDesktop.h"
#include "Sim/SimWindowHost.h"
#include "TabBars/TabBarOverlayManager.h"
#include "TestSupport/SimProgram.h"

namespace orvane::testing {
namespace {

/// One 1600 × 900 display "MAIN" with an editor's two windows, and the program's assembly
/// over it with its interface (panels on the sim's window host).
struct Assembled : ::testing::Test, SimProgram {
    // These members are set in order before each test body: the display exists before the windows,
    // and the editor before open() uses its pid. The program itself does not run until start().
    platform::DisplayID display =
        desktop.addDisplay(platform::SimDisplaySpec{{0, 0, 1600, 900}, "Main", "MAIN"});
    platform::Pid editor = launch("com.example.editor");
    platform::WindowNumber first = open(editor, {100, 100, 600, 400}, "First");
    platform::WindowNumber second = open(editor, {200, 150, 600, 400}, "Second");

    platform::Pid launch(std::string bundleID) {
        platform::SimAppSpec spec;
        spec.name = bundleID + " app";
        spec.bundleID = std::move(bundleID);
        return desktop.launchApp(spec);
    }
    platform::WindowNumber open(platform::Pid pid, Rect frame, std::string title,
                                std::optional<platform::Size> minSize = std::nullopt) {
        platform::SimWindowSpec spec;
        spec.pid = pid;
        spec.frame = frame;
        spec.title = std::move(title);
        spec.minSize = minSize;
        return desktop.openWindow(spec);
    }

    /// Starts the program from `state` (the checkpoint), tiles the display when asked and
    /// lets the start-up and the first display change's protection run out.
    OrvaneDaemonController& start(OrvaneState state = CheckpointRecovery::defaultState(),
                                  bool resuming = false, bool tile = true, bool headless = false) {
        // The last field is the reverse of resuming, so a plain start sets it and a resumed one
        // does not. Tests that restart from a checkpoint pass tile as false, so that the frames
        // they see come from the checkpoint and not from a fresh tiling.
        return SimProgram::start({std::move(state), headless, resuming, tile, !resuming});
    }

    // Goes straight to the controller's request handler and returns its answer; effects that the
    // controller queues need runtime.advance() before they can be seen.
    IPCResponse send(OrvaneCommand command) {
        return controller->handle(IPCRequest{"test", std::move(command)});
    }
    OrvaneState model() { return controller->publishedState(); }
    /// Where the model wants the window now.
    std::optional<Rect> wanted(uint32_t id) {
        // A window that is hidden or unknown has no entry here and yields nullopt. Tests that
        // dereference the result do so for windows they expect to be shown.
        auto frames = LayoutReconciler::desiredVisibleFrames(model());
        auto found = frames.find(id);
        if (found == frames.end()) return std::nullopt;
        return found->second;
    }
    bool tracked(uint32_t id) {
        return controller->desktop().allPaneTrackedWindowIDs().count(id) != 0;
    }
    /// Whether the window lies wholly inside the display.
    bool onDisplay(uint32_t id) {
        // False also for a window the desktop does not know. The edges count as inside: x 800 with
        // width 800 reaches 1600 and passes, while a window parked at 100000 fails.
        auto frame = desktop.frame(id);
        return frame && frame->x >= 0 && frame->y >= 0 && frame->x + frame->width <= 1600 &&
               frame->y + frame->height <= 900;
    }
};

TEST_F(Assembled, AWindowItsClientClosesLeavesTheModelAtOnceAndTheOtherTakesItsRoom) {
    start();
    ASSERT_TRUE(tracked(first) && tracked(second));
    const Rect half = *wanted(second);

    desktop.closeWindow(first);
    // 0.2 s without any refresh from the test: the record has to vanish because the close itself
    // reaches the model.
    runtime.advance(0.2);
    EXPECT_EQ(model().windows.record(first), nullptr);
    EXPECT_FALSE(tracked(first));
    runtime.advance(1);
    // The remaining window takes the freed room. With a half of 780 the limit is 1170, which a
    // full-width tile passes and an unchanged one does not, whatever the gaps take.
    EXPECT_GT(wanted(second)->width, half.width * 1.5);
    EXPECT_EQ(desktop.frame(second), wanted(second));
}

TEST_F(Assembled, AnIconifiedTileStaysMinimisedInItsSlotAndComesBackThere) {
    start();
    // Comparing pane IDs later shows that the window kept its slot, which a frame alone could not
    // while the window is minimised.
    const std::optional<std::string> pane = model().activeLayouts().at("MAIN").paneID(first);
    ASSERT_TRUE(pane);

    desktop.setMinimized(first, true);
    runtime.advance(2);
    const WindowRecord* record = model().windows.record(first);
    ASSERT_NE(record, nullptr) << "iconified is not closed";
    EXPECT_TRUE(record->isMinimized());
    EXPECT_EQ(model().activeLayouts().at("MAIN").paneID(first), pane);

    // The away placeholder's "Show" button.
    EXPECT_TRUE(send(commands::RestoreMinimized{first}).ok);
    runtime.advance(2);
    EXPECT_FALSE(model().windows.record(first)->isMinimized());
    EXPECT_EQ(model().activeLayouts().at("MAIN").paneID(first), pane);
    EXPECT_EQ(desktop.frame(first), wanted(first));
}

TEST_F(Assembled, AWindowsMinimumWidthIsLearnedFromItsPlacementAndTheLayoutMakesRoom) {
    const platform::WindowNumber wide =
        open(editor, {300, 200, 950, 400}, "Wide", platform::Size{900, 100});
    // Closed before start() so that two windows remain. Equal halves of 1600 give at most 800
    // each, under the 900 minimum, so an even split cannot be carried out and the refusal teaches
    // the model the limit.
    desktop.closeWindow(second);
    start();
    runtime.advance(3);
    const WindowRecord* record = model().windows.record(wide);
    ASSERT_NE(record, nullptr);
    ASSERT_TRUE(record->sizeConstraints);
    EXPECT_GE(wanted(wide)->width, 900);
    EXPECT_TRUE(onDisplay(wide));
    EXPECT_TRUE(onDisplay(first));
    EXPECT_TRUE(controller->desktop().liveMatchesModel());
}

TEST_F(Assembled, AWindowDraggedWithTheButtonHeldIsLeftAloneUntilTheRelease) {
    start();
    const Rect home = *wanted(first);
    // The button is down before the window moves, so the change counts as a drag in progress; in
    // the other order the move could be put back at once.
    host.setPressedButtons(1);
    desktop.moveWindow(first, {300, 300, 500, 300});
    runtime.advance(2);
    EXPECT_EQ(desktop.frame(first), (Rect{300, 300, 500, 300}));

    host.setPressedButtons(0);
    runtime.advance(2);
    EXPECT_EQ(desktop.frame(first), home);
}

// The application's own full screen of a tile: its display shows no tab bars while it lasts,
// the window is left full screen and workspaces stay put; leaving it brings both back.
TEST_F(Assembled, AFullScreenTileTakesTheChromeOffItsDisplayUntilItLeaves) {
    const platform::WindowNumber third = open(editor, {300, 200, 600, 400}, "Third");
    start();
    auto paneOf = [&](uint32_t id) { return model().activeLayouts().at("MAIN").paneID(id); };
    ASSERT_TRUE(paneOf(first) && paneOf(second) && paneOf(third));
    // The first two as tabs of one pane, beside the third.
    ASSERT_TRUE(send(commands::TabWindow{second, first}).ok);
    // Start-up may have put the third window in the same pane as the first; then it is split off,
    // so that the pane with tabs and the third's pane are distinct either way.
    if (paneOf(third) == paneOf(first)) {
        ASSERT_TRUE(send(commands::TileWindow{third, first, SplitAxis::horizontal}).ok);
    }
    runtime.advance(2);
    ASSERT_EQ(paneOf(first), paneOf(second));
    ASSERT_NE(paneOf(third), paneOf(first));
    ASSERT_EQ(controller->tabBars()->latestBars().size(), 1u);
    const Rect slot = *wanted(third);

    // Set through the window's accessibility element and not by a command, so the program has to
    // notice the change for itself.
    ASSERT_EQ(
        desktop.setAttribute(desktop.windowElement(third), "AXFullScreen", platform::AXValue(true)),
        platform::AXError::success);
    runtime.advance(3);
    const WindowRecord* record = model().windows.record(third);
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->isInUserFullScreen());
    EXPECT_TRUE(controller->tabBars()->latestBars().empty());
    EXPECT_TRUE(desktop.isFullScreen(third));
    EXPECT_EQ(desktop.frame(third), (Rect{0, 0, 1600, 900}));
    const IPCResponse refused = send(commands::SwitchWorkspace{"Dev"});
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.error.value_or("").find("full screen"), std::string::npos);

    ASSERT_EQ(desktop.setAttribute(desktop.windowElement(third), "AXFullScreen",
                                   platform::AXValue(false)),
              platform::AXError::success);
    runtime.advance(3);
    EXPECT_FALSE(model().windows.record(third)->isInUserFullScreen());
    EXPECT_EQ(controller->tabBars()->latestBars().size(), 1u);
    EXPECT_EQ(desktop.frame(third), slot);
}

TEST_F(Assembled, ARestartPutsBackWhatThePreviousProcessLeftParkedOrShown) {
    start();
    EXPECT_TRUE(send(commands::MoveWindow{second, "2"}).ok);
    runtime.advance(2);
    // Taken before stop(), as a copy, so that it can feed two later starts.
    OrvaneState checkpoint = model();
    ASSERT_EQ(checkpoint.windows.record(second)->workspaceID, "2");
    stop();

    // Killed in the middle of a switch: the shown window still parked, the hidden one
    // already back on screen.
    desktop.moveWindow(first, {100000, 100000, 400, 300});
    desktop.moveWindow(second, {100, 100, 400, 300});
    // Both modes must repair the desktop from the same checkpoint, so the end of the loop
    // scrambles the windows again for the second pass.
    for (bool headless : {false, true}) {
        SCOPED_TRACE(headless ? "headless" : "managing");
        start(checkpoint, false, false, headless);
        EXPECT_EQ(desktop.frame(first), wanted(first));
        // The hidden window stood at 100, 100 on the display; the start has to park it again, as
        // workspace "2" is not the active one.
        EXPECT_FALSE(onDisplay(second));
        stop();
        desktop.moveWindow(first, {100000, 100000, 400, 300});
        desktop.moveWindow(second, {100, 100, 400, 300});
    }
}

TEST_F(Assembled, AfterTheWindowServerRestartedANumberOfAnotherProcessIsANewWindow) {
    start();
    OrvaneState checkpoint = model();
    stop();
    // The numbers of the checkpoint now belong to a process started after it.
    for (uint32_t id : {first, second}) {
        WindowRecord record = *checkpoint.windows.record(id);
        // The window numbers stay the same and the owner differs: a stored pid of editor + 1000
        // against a live pid of editor. The number by itself must not be enough to match a record.
        record.pid = editor + 1000;
        checkpoint.windows.insert_or_assign(id, std::move(record));
    }

    start(checkpoint, false, false);
    for (uint32_t id : {first, second}) {
        const WindowRecord* record = model().windows.record(id);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->pid, editor);
    }
    // Both windows vanish with the switch, so they were taken into the workspace that was active
    // at the start.
    EXPECT_TRUE(send(commands::SwitchWorkspace{"2"}).ok);
    runtime.advance(2);
    EXPECT_FALSE(onDisplay(first));
    EXPECT_FALSE(onDisplay(second));
}

TEST_F(Assembled, ASwitchOfTwentyAndTwentyWindowsWaitsForItsOwnWritesOncePerPlacedWindow) {
    // Ten applications of four windows; the odd ones go to workspace "2".
    std::vector<platform::WindowNumber> windows{first, second};
    std::vector<platform::Pid> apps{editor};
    // Nine more beside the editor. Index i / 4 below gives each four windows: 0 to 3 belong to the
    // editor (first and second among them), 4 to 7 to the next, and 36 to 39 to the tenth.
    for (int i = 1; i < 10; ++i) apps.push_back(launch("com.example.app" + std::to_string(i)));
    for (std::size_t i = 2; i < 40; ++i)
        windows.push_back(
            open(apps[i / 4], {20.0 * i, 10.0 * i, 500, 400}, "W" + std::to_string(i)));
    start(CheckpointRecovery::defaultState(), false, false);
    // Indices 1, 3 … 39 go to "2", twenty windows; the even ones stay on the active workspace.
    for (std::size_t i = 1; i < windows.size(); i += 2)
        ASSERT_TRUE(send(commands::MoveWindow{windows[i], "2"}).ok);
    runtime.advance(2);

    // Reset after the moves have settled, so the counts below belong to the switch and its
    // follow-up alone.
    desktop.resetCallCounts();
    ASSERT_TRUE(send(commands::SwitchWorkspace{"2"}).ok);
    runtime.advance(2);
    const auto counts = desktop.callCounts();
    for (std::size_t i = 0; i < windows.size(); ++i)
        EXPECT_EQ(onDisplay(windows[i]), i % 2 == 1) << "window " << i;
    // A placed window is read back once, after its own writes; a parked one is not read
    // back; the desktop is listed for the switch's follow-up only, never once per window.
    EXPECT_LE(counts.roundTrips, 21u);
    EXPECT_LE(counts.windowLists, 2u);
    EXPECT_LE(counts.reads, 6u * windows.size());
    // 3 × 40 / 2 = 60 writes: twenty placed windows at two each make 40, twenty parked ones at one
    // each make 20. The count is exact, so one repeated write fails it.
    EXPECT_EQ(counts.writes, 3u * windows.size() / 2) << "a position and a size per placed "
                                                         "window, a position per parked one";
}

TEST_F(Assembled, AResumedProcessStartsInsideTheDisplayGuard) {
    start();
    EXPECT_TRUE(send(commands::MoveWindow{second, "2"}).ok);
    runtime.advance(2);
    OrvaneState checkpoint = model();
    stop();

    start(checkpoint, true, false);
    runtime.advance(0.5);
    // The window on the hidden workspace "2" becomes the focused one; without the guard this focus
    // change would switch the workspace, as the second half shows.
    desktop.activate(editor);
    desktop.bringToFront(second);
    desktop.postAccessibilityNotification(editor, "AXFocusedWindowChanged");
    runtime.advance(1);
    EXPECT_EQ(model().activeWorkspaceID, "1") << "a focus change in the first 3 s";

    // A whole protection period more puts the second notification outside the guard, whatever part
    // of the first had gone by.
    runtime.advance(DisplayTransitionGuard::displayProtection);
    desktop.postAccessibilityNotification(editor, "AXFocusedWindowChanged");
    runtime.advance(1);
    EXPECT_EQ(model().activeWorkspaceID, "2");
}

TEST_F(Assembled, TheAutomaticLayoutsNamesAreRefusedForASave) {
    start();
    // Two reserved names in three spellings: the comparison has to ignore letter case.
    for (std::string name : {"Autosave", "autosave - previous session", "AUTOSAVE"}) {
        SCOPED_TRACE(name);
        const IPCResponse response = send(commands::SaveWorkspace{name, false});
        EXPECT_FALSE(response.ok);
        EXPECT_EQ(response.error,
                  "That name is reserved for automatic saves. Choose a different name.");
    }
    EXPECT_TRUE(send(commands::SaveWorkspace{"Morning", false}).ok);
    // A second store on the program's data directory lists the names, so the save is checked
    // independently of the controller that made it.
    const auto names = SavedWorkspaceStore(directory.path() + "/data").listNames();
    EXPECT_THAT(names, ::testing::Not(::testing::Contains(LayoutAutosave::previousSessionName)));
    EXPECT_THAT(names, ::testing::Contains("Morning"));
}

}  // namespace
}  // namespace orvane::testing

namespace orvane::testing {
namespace {

TEST_F(Assembled, ShowPaletteOpensThePaletteAndTypingAWorkspacesNameAndReturnSwitchesToIt) {
    start();
    const std::string home = model().activeWorkspaceID;
    std::string dev;
    for (const auto& workspace : model().workspaces)
        if (workspace.name == "Dev" && dev.empty()) dev = workspace.id;
    ASSERT_FALSE(dev.empty()) << "the first start has a workspace Dev";
    ASSERT_NE(dev, home);
    runtime.advance(1);
    ASSERT_EQ(model().activeWorkspaceID, home);

    ASSERT_TRUE(send(commands::ShowPalette{std::nullopt}).ok);
    runtime.advance(0.2);
    CommandPalette* palette = controller->palette();
    ASSERT_NE(palette, nullptr);
    ASSERT_TRUE(palette->isShown());
    // The panel must be key, as the injected key presses below name no target.
    EXPECT_TRUE(palette->panel()->isKey());

    platform::EventInjector input{host};
    for (const char* key : {"d", "e", "v"}) {
        platform::InputEvent e;
        e.type = platform::InputEvent::Type::keyDown;
        e.characters = key;
        input.inject(e);
    }
    // Return is told by its key code, while the letters above carry characters and no key code.
    platform::InputEvent enter;
    enter.type = platform::InputEvent::Type::keyDown;
    enter.keyCode = ui::KeyCode::returnKey;
    input.inject(enter);
    runtime.advance(2);
    EXPECT_EQ(model().activeWorkspaceID, dev);
    EXPECT_FALSE(palette->panel()->isVisible());

    // The tab bar's "+" opens the new-tab list beside its window; an unknown window is refused.
    EXPECT_FALSE(send(commands::ShowAddTab{424242}).ok);
    ASSERT_TRUE(send(commands::ShowAddTab{first}).ok);
    runtime.advance(0.2);
    EXPECT_TRUE(palette->isShown());
    EXPECT_EQ(palette->mode().kind, CommandPalette::Mode::Kind::newTab);
}

TEST_F(Assembled, LaunchAppFindsTheApplicationByNameAndOpensItWithoutWaiting) {
    desktop.installBundle("/Applications", "Notes", "com.example.notes");
    start();
    IPCResponse found = send(commands::LaunchApp{"notes"});
    // The answer comes before the launch is seen: the name typed in lower case is found, and the
    // message gives the stored name Notes.
    EXPECT_TRUE(found.ok);
    EXPECT_EQ(found.message, "Notes");
    runtime.advance(0.5);
    EXPECT_FALSE(desktop.runningApplications("com.example.notes").empty());
    IPCResponse missing = send(commands::LaunchApp{"Nothing Here"});
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.error, "No app called Nothing Here");
}

}  // namespace
}  // namespace orvane::testing
