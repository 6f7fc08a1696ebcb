// The controller keeping its model true on the simulated desktop, on virtual time: the
// event intake's debouncing, live snapshots, reconcile passes and display changes.

#include <gmock/gmock.h>

#include "Codec/JSONCodec.h"
#include "Daemon/Desktop/DesktopFollower.h"
#include "Daemon/DesktopHooks.h"
#include "LiveDesktopFixture.h"
#include "Reconcile/LayoutReconciler.h"
#include "Reducer/DisplayTransitionGuard.h"
#include "TestSupport/StateBuilder.h"
#include "WindowList.h"
#include "Windows/WindowEventObserver.h"

namespace orvane::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Observer = WindowEventObserver;

// Both windows are opened while the fixture is built, so they are on the desktop before the
// controller exists and its first snapshot finds them. Their frames overlap, which tiling has to
// undo.
struct LiveDesktop : LiveDesktopFixture {
    platform::Pid app = launch("com.example.editor");
    platform::WindowNumber first = open(app, {100, 100, 600, 400}, "First");
    platform::WindowNumber second = open(app, {200, 150, 600, 400}, "Second");

    /// The frame the model wants for a window now.
    Rect wanted(uint32_t id) {
        // Worked out afresh from the current model on each call, so the answer can change after a
        // command or a snapshot. The window must have a visible frame in the model, or the lookup
        // by id fails.
        return LayoutReconciler::desiredVisibleFrames(controller->lockedState()).at(id);
    }
};

TEST_F(LiveDesktop, TheFirstSnapshotTilesTheWindowsAndAQuietReconcileMovesNothing) {
    auto& daemon = start();
    EXPECT_EQ(daemon.lockedState().windows.size(), 2u);
    EXPECT_EQ(desktop.frame(first), wanted(first));
    EXPECT_TRUE(daemon.desktop().liveMatchesModel());
    // Starting has already made batches of its own, so the test compares with this count instead
    // of zero.
    const int batches = mover->batches;
    daemon.desktop().scheduleReconcile(0);
    runtime.advance(5);
    EXPECT_EQ(mover->batches, batches);
    EXPECT_THAT(intervals.at("Reconcile"), ElementsAre(0)) << "a clean pass asks for no follow-up";
}

TEST_F(LiveDesktop, ALaunchWaitsLongerUnlessAnotherWindowSetEventReplacesIt) {
    auto& daemon = start();
    // The flag marks a launch, whose sync waits 1.1 s instead of 0.15 s.
    daemon.desktop().handleWindowEvent(Observer::WindowSetMayHaveChanged{app, true});
    runtime.advance(3);
    EXPECT_THAT(intervals.at("LiveSync"), ::testing::Contains(1100));
    EXPECT_EQ(intervals.at("LiveSync").front(), 1100);

    intervals.restart();
    daemon.desktop().handleWindowEvent(Observer::WindowSetMayHaveChanged{app, true});
    runtime.advance(0.5);
    // Sent at 0.5 s, while the launch's sync is still pending for 1.1 s. It replaces that request,
    // so the sync runs at 500 + 150 = 650 ms and none is left for 1100.
    daemon.desktop().handleWindowEvent(Observer::WindowSetMayHaveChanged{app, false});
    runtime.advance(3);
    auto syncs = intervals.at("LiveSync");
    ASSERT_FALSE(syncs.empty());
    EXPECT_EQ(syncs.front(), 650) << "the later request wins, with its own 0.15 s";
    EXPECT_EQ(std::count(syncs.begin(), syncs.end(), 1100), 0);
}

TEST_F(LiveDesktop, AGeometryBurstLeadsToOnePassAfterTheLastEvent) {
    auto& daemon = start();
    // Events fall at 0, 0.1 and so on up to 1.9 s, each sooner than the 0.35 s delay of the one
    // before. Every event therefore pushes the pass back, and only the last one's delay runs out.
    for (int i = 0; i < 20; ++i) {
        daemon.desktop().handleWindowEvent(Observer::GeometryMayHaveChanged{});
        runtime.advance(0.1);
    }
    runtime.advance(3);
    EXPECT_THAT(intervals.at("Reconcile"), ElementsAre(1900 + 350));
}

TEST_F(LiveDesktop, ASpaceChangeThenGeometry) {
    auto& daemon = start();
    daemon.desktop().handleWindowEvent(Observer::SpaceChanged{});
    runtime.advance(0.2);
    // At 0.2 s this asks for a pass 0.35 s later, at 550 ms. It leaves the Space change's live
    // sync alone, since syncs and passes are pending separately.
    daemon.desktop().handleWindowEvent(Observer::GeometryMayHaveChanged{});
    runtime.advance(3);
    // The geometry's request replaced the Space change's 0.9 s pass; the live sync at 0.8 s
    // asks for another pass 0.3 s after it.
    EXPECT_THAT(intervals.at("Reconcile"), ElementsAre(550, 1100));
    EXPECT_EQ(intervals.at("LiveSync").at(1), 800) << "the first is the pass's own refresh";
}

TEST_F(LiveDesktop, TheSwipeCoverHoldsBackLiveSyncsUntilItIsDown) {
    bool coverUp = false;
    // Set before the start, which connects the hooks, and answering false until then so that the
    // start's own syncs are not held back.
    hooks.swipeCoverIsUp = [&] { return coverUp; };
    auto& daemon = start();
    coverUp = true;
    daemon.desktop().scheduleLiveSync(0);
    runtime.advance(1.0);
    EXPECT_THAT(intervals.at("LiveSync"), IsEmpty());
    coverUp = false;
    runtime.advance(1.0);
    // Nothing schedules a new sync once the cover is down, so the held one must keep retrying by
    // itself. Its first retry after 1000 ms comes at 1050, and the pass it asks for follows 300 ms
    // later.
    EXPECT_EQ(intervals.at("LiveSync").front(), 1050);
    EXPECT_EQ(intervals.at("Reconcile").front(), 1050 + 300);
}

TEST_F(LiveDesktop, AHeadlessDaemonNeverReconcilesButStillSyncs) {
    auto& daemon = start(true);
    // Neither the direct request nor the geometry event may lead to a pass. The single sync at 100
    // ms also shows that no pass ran a refresh of its own.
    daemon.desktop().scheduleReconcile(0.1);
    daemon.desktop().handleWindowEvent(Observer::GeometryMayHaveChanged{});
    daemon.desktop().scheduleLiveSync(0.1);
    runtime.advance(3);
    EXPECT_THAT(intervals.at("Reconcile"), IsEmpty());
    EXPECT_THAT(intervals.at("LiveSync"), ElementsAre(100));
}

TEST_F(LiveDesktop, NothingRunsOnceShutdownBegan) {
    auto& daemon = start();
    daemon.desktop().scheduleLiveSync(0.2);
    daemon.desktop().scheduleReconcile(0.2);
    // Lets the requests reach their queues without moving virtual time, so both are still waiting
    // for 0.2 s when the shutdown begins.
    runtime.drain();
    daemon.shutdown();
    // Requests made after the shutdown are tested as well as those pending before it, including
    // the direct refresh that uses no timer.
    daemon.desktop().scheduleLiveSync(0.1);
    daemon.desktop().handleWindowEvent(Observer::SpaceChanged{});
    daemon.desktop().refreshLiveSnapshot();
    runtime.advance(3);
    EXPECT_THAT(intervals.at("LiveSync"), IsEmpty());
    EXPECT_THAT(intervals.at("Reconcile"), IsEmpty());
}

TEST_F(LiveDesktop, PendingWorkOfAReleasedControllerDoesNothing) {
    auto& daemon = start();
    daemon.desktop().scheduleLiveSync(0.2);
    daemon.desktop().scheduleReconcile(0.2);
    runtime.drain();
    // The pending closures outlive the controller, and their time comes in the advance below. From
    // here on `daemon` must not be used, as it refers to the released object.
    controller.reset();
    runtime.advance(3);
    EXPECT_THAT(intervals.at("LiveSync"), IsEmpty());
    EXPECT_THAT(intervals.at("Reconcile"), IsEmpty());
}

TEST_F(LiveDesktop, AWindowThatRefusesItsFrameIsTriedTwicePerTargetIn6Seconds) {
    auto& daemon = start();
    // The mover notes a placement before it looks at `refuse`, so each attempt is counted although
    // the window stays where it is.
    mover->refuse.insert(first);
    desktop.moveWindow(first, {300, 300, 500, 300});
    daemon.desktop().scheduleReconcile(0);
    runtime.advance(5.5);
    EXPECT_THAT(mover->placementsOf(first, origin), ElementsAre(0, 500))
        << "then nothing until 6 s after the first";
    EXPECT_TRUE(daemon.desktop().liveMatchesModel()) << "a window given up on counts as settled";
    EXPECT_EQ(desktop.frame(second), wanted(second));

    // Nothing asks for a pass while nothing is admitted; a new event after the 6 s does.
    runtime.advance(1.0);
    // Time is now 6.5 s, so the event's pass runs at 6500 + 350 = 6850 ms. The window gets a fresh
    // pair of attempts, the second again 500 ms after the first.
    daemon.desktop().handleWindowEvent(Observer::GeometryMayHaveChanged{});
    runtime.advance(1.0);
    EXPECT_THAT(mover->placementsOf(first, origin), ElementsAre(0, 500, 6850, 7350));
}

TEST_F(LiveDesktop, NoPassWhileAButtonIsDownNorJustAfterItsRelease) {
    // Held down from the start. A pass that finds a button pressed is still recorded as an
    // interval but moves nothing and asks for another 300 ms later, which gives 350, 650, 950 and
    // so on.
    std::uint32_t buttons = 1;
    std::optional<std::chrono::steady_clock::time_point> releasedAt;
    hooks.pressedMouseButtons = [&] { return buttons; };
    hooks.lastMouseUpAt = [&] { return releasedAt; };
    auto& daemon = start();
    desktop.moveWindow(first, {300, 300, 500, 300});
    daemon.desktop().handleWindowEvent(Observer::GeometryMayHaveChanged{});
    runtime.advance(2.0);
    EXPECT_THAT(mover->placementsOf(first, origin), IsEmpty());
    EXPECT_THAT(intervals.at("Reconcile"), ElementsAre(350, 650, 950, 1250, 1550, 1850));

    buttons = 0;
    // The release is stamped with the virtual clock, because the pass compares it with that
    // clock's time.
    releasedAt = runtime.clock().uptime();
    runtime.advance(2.0);
    // Passes at 2.15 and 2.45 find the release too recent; 2.75 is the first after 0.5 s.
    EXPECT_THAT(mover->placementsOf(first, origin), ElementsAre(2750));
    EXPECT_EQ(desktop.frame(first), wanted(first));
}

TEST_F(LiveDesktop, AWindowFillingItsDisplayWaitsForTheFullScreenVerdict) {
    auto& daemon = start();
    const DisplayInfo display = daemon.lockedState().displays.front();
    // A window of exactly this size might be entering full screen, so a pass must not pull it back
    // into its tile at once.
    desktop.moveWindow(first, display.visibleFrame);
    daemon.desktop().scheduleReconcile(0);
    // Ends inside the 1.2 s wait, so the pass at 0 has run and has left the window alone.
    runtime.advance(1.0);
    EXPECT_THAT(mover->placementsOf(first, origin), IsEmpty());
    runtime.advance(2.0);
    EXPECT_THAT(mover->placementsOf(first, origin), ElementsAre(1300))
        << "corrected at the re-check after the 1.2 s wait";
    EXPECT_EQ(desktop.frame(first), wanted(first));
}

TEST_F(LiveDesktop, APassPlannedBeforeACommandsMovesMakesNoneOfItsOwn) {
    bool commandDuringPlan = true;
    hooks.windowListRows = [&] {
        // A command hands its moves to the mover between the pass's plan and its moves.
        if (std::exchange(commandDuringPlan, false))
            controller->execute({effects::SetWindowFrame{second, wanted(second)}}, std::nullopt);
        return desktop.copyWindowInfo(platform::WindowList::optionExcludeDesktopElements, 0)
            .value_or(platform::PlistArray{});
    };
    auto& daemon = start();
    desktop.moveWindow(first, {300, 300, 500, 300});
    // Armed again, since the start may have used up the first shot.
    commandDuringPlan = true;
    daemon.desktop().scheduleReconcile(0);
    runtime.advance(1);
    // The placement at 0 is the command's own. The pass drops its whole plan, even for the window
    // the command did not touch, because the plan was made before those moves.
    EXPECT_THAT(mover->placementsOf(second, origin), ElementsAre(0));
    EXPECT_THAT(mover->placementsOf(first, origin), ElementsAre(300)) << "replanned 0.3 s later";
}

TEST_F(LiveDesktop, AFailedWindowListingClosesNoTrackedWindow) {
    auto& daemon = start();
    // A failed listing looks like a desktop without windows, so a single one must not empty the
    // model.
    desktop.setWindowListAvailable(false);
    daemon.desktop().refreshLiveSnapshot();
    EXPECT_EQ(daemon.lockedState().windows.size(), 2u) << "one empty listing is not believed";
    desktop.setWindowListAvailable(true);
    // This re-check succeeds and so ends the run of empty listings. The next empty one counts as
    // the first again, as the check after both windows are closed shows.
    runtime.advance(1.0);  // the re-check asked for
    EXPECT_EQ(daemon.lockedState().windows.size(), 2u);

    // Two empty listings in a row are: every window is gone.
    desktop.closeWindow(first);
    desktop.closeWindow(second);
    daemon.desktop().refreshLiveSnapshot();
    EXPECT_EQ(daemon.lockedState().windows.size(), 2u);
    // The re-check finds the list empty a second time, which is what finally removes the windows.
    runtime.advance(1.0);
    EXPECT_TRUE(daemon.lockedState().windows.empty());
}

TEST_F(LiveDesktop, AClosedWindowLeavesTheModelAtTheNextSnapshot) {
    auto& daemon = start();
    // One window is still listed, so the listing is not empty and the missing window is believed
    // gone at once, without a re-check.
    desktop.closeWindow(second);
    daemon.desktop().refreshLiveSnapshot();
    EXPECT_FALSE(daemon.lockedState().windows.contains(second));
    EXPECT_TRUE(daemon.lockedState().windows.contains(first));
}

TEST_F(LiveDesktop, AStateReadAfterAQuietOneSeesEveryChangeSinceThen) {
    // Repeated reads of an unchanged desktop are answered without the reducer and share
    // the text of their model; each kind of change in between still shows in the next
    // read, as the socket writes it.
    auto& daemon = start(true);
    auto read = [&] {
        auto answer = daemon.handle(IPCRequest{"s", commands::GetState{}});
        EXPECT_TRUE(answer.ok);
        JSONStyle socket;
        socket.replaceInvalidUTF8 = true;
        // Decoding the written text and comparing it with the answer's state catches a shared text
        // that has fallen behind its model.
        auto written = decodeJSON<IPCResponse>(*answer.encoded(socket));
        EXPECT_TRUE(written.ok());
        EXPECT_EQ(written.value().state, answer.state);
        return answer.state.value_or(OrvaneState{});
    };
    const OrvaneState quiet = read();
    EXPECT_EQ(read(), quiet);
    EXPECT_EQ(read(), daemon.lockedState());

    desktop.setTitle(first, "Renamed");
    EXPECT_EQ(read().window(first)->title, "Renamed") << "a change of the desktop";
    ASSERT_TRUE(daemon.handle(IPCRequest{"c", commands::CreateWorkspace{"Extra"}}).ok);
    // This read makes the next one a quiet read, so the new workspace must show in a repeated
    // answer as well as in the first after the command.
    read();
    const auto workspaces = read().workspaces;
    EXPECT_TRUE(std::any_of(workspaces.begin(), workspaces.end(), [](const Workspace& w) {
        return w.name == "Extra";
    })) << "a command";
    desktop.closeWindow(second);
    EXPECT_FALSE(read().windows.contains(second)) << "a window gone";
    EXPECT_EQ(read(), daemon.lockedState());
}

TEST_F(LiveDesktop, AnUnclassifiedWindowIsAskedAboutAgainFiveTimesAtMost) {
    auto& daemon = start(true);  // no reconcile pass, whose refresh would count too
    const platform::Pid silent = launch("com.example.silent");
    open(silent, {300, 300, 500, 400}, "One");
    open(silent, {350, 350, 500, 400}, "Two");
    // Its windows are listed, but the application does not answer the questions that would
    // classify them.
    desktop.setUnresponsive(silent, true);
    daemon.desktop().scheduleLiveSync(0);
    runtime.advance(5);
    auto syncs = intervals.at("LiveSync");
    ASSERT_EQ(syncs.size(), 6u) << "the first and five more, one for both windows";
    // The repeats are spaced at least 300 ms apart, and the 5 s advance leaves time for a seventh
    // sync if the limit did not hold.
    for (std::size_t i = 1; i < syncs.size(); ++i) EXPECT_GE(syncs[i] - syncs[i - 1], 300);

    // Classified, they join the model and nothing more is asked.
    desktop.setUnresponsive(silent, false);
    intervals.restart();
    daemon.desktop().scheduleLiveSync(0);
    runtime.advance(5);
    EXPECT_THAT(intervals.at("LiveSync"), ElementsAre(0));
    // The two windows of the editor and the two that now answer.
    EXPECT_EQ(daemon.lockedState().windows.size(), 4u);
}

TEST_F(LiveDesktop, AChangedDisplaySetKeepsAMissingWindowAndAsksAgain) {
    auto& daemon = start();
    auto displays = daemon.lockedState().displays;
    DisplayInfo extra = displays.front();
    extra.uuid = "EXTRA";
    // Both rectangles move together, so the copy keeps its shape and its visible part stays inside
    // its frame.
    extra.frame.x = extra.visibleFrame.x = 5000;
    displays.push_back(extra);
    std::vector<WindowRecord> observed = enumerate();
    // The snapshot reports a new display and a missing window at once. While displays change a
    // window can drop out of the list for a moment, so its absence needs a second look.
    std::erase_if(observed, [&](const WindowRecord& record) { return record.id == second; });
    daemon.desktop().applyLiveSnapshot(displays, observed);
    EXPECT_TRUE(daemon.lockedState().windows.contains(second)) << "awaiting confirmation";
    runtime.advance(1);
    // The confirming sync is asked for by the snapshot itself, 0.35 s later.
    EXPECT_EQ(intervals.at("LiveSync").front(), 350);
}

TEST_F(LiveDesktop, ABegunTopologyChangeFreezesCorrections) {
    auto& daemon = start();
    desktop.moveWindow(first, {300, 300, 500, 300});
    // No matching end is ever sent, so the freeze lasts for the whole test. Passes still run and
    // are recorded, but they place nothing.
    daemon.desktop().onDisplayReconfigBegin();
    daemon.desktop().scheduleReconcile(0);
    runtime.advance(1);
    // The pass asked for and the one the move's own geometry report asks for: both frozen.
    EXPECT_THAT(intervals.at("Reconcile"), ElementsAre(0, 350));
    EXPECT_THAT(mover->placementsOf(first, origin), IsEmpty());
}

TEST_F(LiveDesktop, TheLayoutIsSettledOnceTheQueuedMovesLanded) {
    auto& daemon = start();
    std::vector<bool> answers;
    std::mutex answered;
    auto ask = [&] {
        daemon.desktop().isLayoutSettled([&](bool settled) {
            std::lock_guard guard(answered);
            answers.push_back(settled);
        });
        // The answer arrives through a callback once the queues have run, so without this the list
        // would still be empty.
        runtime.drain();
    };
    ask();
    // Keeps the window off its frame whatever the mover is told, so the second answer has to be
    // false.
    mover->refuse.insert(first);
    desktop.moveWindow(first, {300, 300, 500, 300});
    ask();
    // Taken after the last drain, because the callback needs the same mutex to add its answer.
    std::lock_guard guard(answered);
    EXPECT_THAT(answers, ElementsAre(true, false));
}

// Adds a second display to the right of the first and a window on it: x 1600 lies between 1440 and
// 1440 + 1280 = 2720. The display is declared first because members are built in order and the
// window needs it there.
struct Displays : LiveDesktop {
    platform::DisplayID side = desktop.addDisplay(
        platform::SimDisplaySpec{{1440, 0, 1280, 800}, "Studio Display", "SIDE"});
    platform::WindowNumber aside = open(app, {1600, 100, 600, 400}, "Aside");
};

TEST_F(Displays, UnplugAndReplugAreBracketedByATopologyChangeUnderTheCover) {
    auto& daemon = start();
    ASSERT_EQ(daemon.lockedState().displays.size(), 2u);
    // Mover and cover now write to one log, which makes the order of moves and cover steps
    // testable. It is attached after the start so that the start's batches stay out.
    mover->log = &coverLog;

    desktop.removeDisplay(side);
    runtime.drain();
    EXPECT_TRUE(daemon.lockedState().checkpointFrozen) << "the change has begun";
    EXPECT_THAT(coverLog, ElementsAre("cover up 1"));
    // Checks just before and just after the 0.05 s settle delay, at 40 and 60 ms.
    runtime.advance(0.04);
    EXPECT_EQ(daemon.lockedState().displays.size(), 2u) << "settles 0.05 s after the last end";
    runtime.advance(0.02);
    EXPECT_FALSE(daemon.lockedState().checkpointFrozen);
    EXPECT_EQ(daemon.lockedState().displays.size(), 1u);
    EXPECT_THAT(coverLog, ElementsAre("cover up 1", "moves", "cover again"))
        << "the cover follows the new screens, waits 0.2 s, then for the moves queued by then";
    runtime.advance(0.3);
    EXPECT_EQ(coverLog.back(), "cover down 1");
    // The unplugged display's window is kept and assigned to the one that remains.
    EXPECT_EQ(daemon.lockedState().windows.at(aside).displayUUID, "MAIN");
    // A pass follows the settle: 0.35 s after the windows it moved at 50 ms reported their
    // new geometry (which replaced the pass the settle asked for at 200 ms).
    runtime.advance(1.0);
    EXPECT_THAT(intervals.at("Reconcile"), ElementsAre(50 + 350)) << "a pass follows the settle";

    // Unplugged and plugged back within the settle delay: one change, to the final set.
    coverLog.clear();
    // Numbering starts over, so the next cover is "cover up 1" again and a second one would show
    // as 2.
    cover->restart();
    auto again = desktop.addDisplay(
        platform::SimDisplaySpec{{1440, 0, 1280, 800}, "Studio Display", "SIDE"});
    // Each 0.02 s gap is shorter than the 0.05 s settle delay, so every change restarts the wait.
    // The intermediate sets are never applied, and one cover spans all three changes.
    runtime.advance(0.02);
    desktop.removeDisplay(again);
    runtime.advance(0.02);
    desktop.addDisplay(platform::SimDisplaySpec{{1440, 0, 1280, 800}, "Studio Display", "SIDE"});
    runtime.advance(1.0);
    EXPECT_EQ(daemon.lockedState().displays.size(), 2u);
    EXPECT_FALSE(daemon.lockedState().checkpointFrozen);
    EXPECT_EQ(coverLog.front(), "cover up 1");
    EXPECT_EQ(coverLog.back(), "cover down 1");
    EXPECT_EQ(std::count(coverLog.begin(), coverLog.end(), "cover up 1"), 1);
}

TEST_F(Displays, TheCallbackEndsWithShutdown) {
    auto& daemon = start();
    const OrvaneState before = daemon.lockedState();
    daemon.shutdown();
    // Unplugged after the shutdown. Comparing the whole state shows that not even the freeze of a
    // beginning change gets through.
    desktop.removeDisplay(side);
    runtime.advance(1.0);
    EXPECT_EQ(daemon.lockedState(), before);
    EXPECT_THAT(coverLog, IsEmpty());
}

TEST_F(Displays, AHeadlessDaemonChangesTopologyWithoutACover) {
    auto& daemon = start(true);
    desktop.removeDisplay(side);
    runtime.advance(1.0);
    EXPECT_EQ(daemon.lockedState().displays.size(), 1u);
    EXPECT_THAT(coverLog, IsEmpty());
}

TEST_F(Displays, WakingAsksForALiveSyncWithoutACover) {
    start();
    desktop.postSystemEvent(platform::SystemEvent::didWake);
    runtime.advance(1.0);
    // The sync comes 0.15 s after the wake. The display set has not changed, so there is nothing
    // to cover.
    EXPECT_EQ(intervals.at("LiveSync").front(), 150);
    EXPECT_THAT(coverLog, IsEmpty());
}

TEST(ContainerSummaryTest, NamesEachWorkspacesLeavesPerDisplay) {
    DisplayInfo studio = builderDisplay("D1", 0);
    studio.name = "Studio Display";
    DisplayInfo unnamed = builderDisplay("D2", 1);
    unnamed.name = "  ";
    OrvaneState state = StateBuilder()
                            .display(studio)
                            .display(unnamed)
                            .workspace("1", "Main")
                            .workspace("2", "Dev")
                            .tree("1", "D1", hsplit("S", 0.5, leaf("A", {1}), leaf("B", {2, 3, 4})))
                            .windows("1", "D1", {1, 2, 3, 4})
                            .build();
    // The name is cut to its first word, and a blank one becomes "?". The tree has two leaves
    // holding 1 and 3 windows, hence 2 and [1, 3]. Workspaces appear by id, and each lists every
    // display even when it has no leaves there.
    EXPECT_EQ(DesktopFollower::containerSummary(state),
              "1: Studio 2\u00D7[1, 3] ? 0\u00D7[] | 2: Studio 0\u00D7[] ? 0\u00D7[]");
}

}  // namespace
}  // namespace orvane::testing

namespace orvane::testing {
namespace {

/// `second` sits on workspace 2 while the display shows 1, so adopting its focus switches
/// the model there.
struct Focus : LiveDesktop {
    std::optional<uint32_t> focused;
    bool poppedUp = false;
    std::vector<platform::Pid> activated;

    OrvaneDaemonController& begin() {
        hooks.focusedWindowID = [this](platform::Pid pid) {
            // Only the editor has a focused window to report; any other application answers with
            // none.
            return pid == app ? focused : std::nullopt;
        };
        hooks.recentlyRaisedPopUp = [this](platform::Pid) { return poppedUp; };
        hooks.appActivated = [this](platform::Pid pid) { activated.push_back(pid); };
        auto& daemon = start();
        // Moves the window to the hidden workspace, so that a change of the active workspace from
        // 1 to 2 proves its focus was adopted.
        EXPECT_TRUE(daemon.handle(IPCRequest{"m", commands::MoveWindow{second, "2"}}).ok);
        runtime.advance(1.0);  // the parking's own focus transition runs out
        desktop.activate(app);
        runtime.drain();  // the observer's reports of that activation find no focused window
        activated.clear();
        // Set only after the activation has been dealt with, so the model is still on workspace 1
        // when a test sends its first report.
        focused = second;
        intervals.restart();
        return daemon;
    }
    // Sends the event as the observer would and drains, since adoption happens on a queue and not
    // within the call. No virtual time passes.
    void report() {
        controller->desktop().handleWindowEvent(Observer::FocusMayHaveChanged{app});
        runtime.drain();
    }
    std::string active() { return controller->lockedState().activeWorkspaceID; }
};

TEST_F(Focus, AReportedWindowIsAdoptedUnlessTheReportIsStale) {
    begin();
    const platform::Pid other = launch("com.example.other");
    desktop.activate(other);
    report();
    EXPECT_EQ(active(), "1") << "its app is no longer in front";
    desktop.activate(app);
    report();
    EXPECT_EQ(active(), "2");
}

TEST_F(Focus, AWindowOfAHiddenWorkspaceIsIgnoredWhileDisplaysSettle) {
    begin();
    // Waking starts the same protection as a display change, during which focus may jump about by
    // itself and must not switch workspaces.
    desktop.postSystemEvent(platform::SystemEvent::didWake);
    runtime.drain();
    report();
    EXPECT_EQ(active(), "1");
    runtime.advance(DisplayTransitionGuard::displayProtection);
    report();
    EXPECT_EQ(active(), "2");
}

TEST_F(Focus, AWindowOfAHiddenWorkspaceIsIgnoredRightAfterItsAppsPopUpWasRaised) {
    begin();
    poppedUp = true;
    report();
    EXPECT_EQ(active(), "1");
    // The hook is asked anew for each report, so clearing the answer is enough and no time has to
    // pass.
    poppedUp = false;
    report();
    EXPECT_EQ(active(), "2");
}

TEST_F(Focus, AReportDuringOurOwnTransitionIsRecheckedOnceAfterIt) {
    auto& daemon = begin();
    daemon.beginFocusTransition(first, std::nullopt, 0.7);
    report();
    runtime.advance(0.5);
    // This second report, at 0.5 s, does not push the re-check back. It stays at 0.7 + 0.05 = 0.75
    // s, between the checks at 0.70 and 0.76 s.
    report();
    EXPECT_EQ(active(), "1");
    runtime.advance(0.2);
    EXPECT_EQ(active(), "1");
    runtime.advance(0.06);  // 0.7 s and 0.05 s after the first report
    EXPECT_EQ(active(), "2");
}

TEST_F(Focus, TheRecheckIgnoresTheWindowAnAppLeftInFrontOfTheSwitch) {
    auto& daemon = begin();
    // Names the application being left instead of a target window. Its window may still be
    // reported as focused after the switch, so the re-check must not go back to it.
    daemon.beginFocusTransition(std::nullopt, app, 0.7);
    report();
    runtime.advance(1.0);
    EXPECT_EQ(active(), "1");
    report();  // a later report of its own is adopted
    EXPECT_EQ(active(), "2");
}

TEST_F(Focus, AnActivationReachesTheBuriedWindowGuardAndFocusAdoptionInItsOrder) {
    auto& daemon = begin();
    // A later connection of other hooks leaves the guard's in their slots.
    DesktopHooks other;
    other.swipeCoverIsUp = [] { return false; };
    // These hooks have no appActivated, and connecting them must not clear the one set before.
    daemon.desktop().connect(other);
    daemon.desktop().handleWindowEvent(Observer::FocusMayHaveChanged{app});
    daemon.desktop().handleWindowEvent(Observer::AppActivated{app});
    // Checked before any drain, so the guard must have run inside handleWindowEvent itself. The
    // focus report alone does not call it, hence a single entry.
    EXPECT_THAT(activated, ElementsAre(app)) << "the guard runs at once, on the main thread";
    EXPECT_EQ(active(), "1") << "adoption waits for the model queue";
    daemon.desktop().handleWindowEvent(Observer::WindowSetMayHaveChanged{app, false});
    runtime.advance(1.0);
    EXPECT_EQ(active(), "2");
    // The window-set event asked for this sync with its usual 0.15 s, undisturbed by the focus and
    // activation events before it.
    EXPECT_EQ(intervals.at("LiveSync").front(), 150);
}

}  // namespace
}  // namespace orvane::testing
