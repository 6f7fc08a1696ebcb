/*
 * Runs an OrvaneDaemonController over a simulated desktop, processes and UI through the two ways
 * management ends: the permission is lost, or pauseManagement is called. A test starts the
 * controller, triggers one of them and drains the runtime, where the hand-off shows up as a
 * detached spawn followed by a simulated process exit. Outcomes are then read from recorded
 * spawns, titles, alerts and log lines, and from the checkpoint and layout history on disk.
 * Refused pauses must leave the daemon managing.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>

#include "Daemon/AccessMonitor.h"
#include "Daemon/DaemonConfiguration.h"
#include "Daemon/DaemonServices.h"
#include "Daemon/Desktop/DesktopFollower.h"
#include "Daemon/ManagementAccess.h"
#include "Daemon/OrvaneDaemonController.h"
#include "Daemon/WindowMoveQueue.h"
#include "Persistence/CheckpointStore.h"
#include "Persistence/LayoutHistory.h"
#include "Platform.h"
#include "Sim/FakeProcesses.h"
#include "Sim/ManualRuntime.h"
#include "Sim/RecordingUI.h"
#include "Sim/SimDesktop.h"
#include "TestSupport/FixedDisplayProvider.h"
#include "TestSupport/SocketTestSupport.h"
#include "TestSupport/StateBuilder.h"
#include "TestSupport/StaticWindowSystem.h"
#include "TestSupport/TemporaryDirectory.h"
#include "Windows/WindowParkingStrategy.h"

namespace orvane {
namespace {

using namespace orvane::testing;
using platform::FakeProcesses;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Drops the moves it is given, so the tests see only the controller's own bookkeeping.
class NoMoves final : public WindowMoveQueue {
  public:
    void enqueue(std::vector<WindowMove>, const WindowTable&, Scheduler&) override {}
};

// Serves as both the parking strategy and its shutdown side, and counts restoreAll, the call that
// tells whether parked windows were brought back before the hand-off.
class CountingParking final : public WindowParkingStrategy, public ParkingShutdown {
  public:
    std::string name() const override { return "corner-park"; }
    void unpark(const std::vector<uint32_t>&) override {}
    void park(const std::vector<uint32_t>&, const std::map<uint32_t, Rect>&) override {}
    void forgetAllExcept(const std::set<uint32_t>&) override {}
    void beginStopping() override {}
    void restoreAll() override { ++restores; }
    std::atomic<int> restores{0};
};

class PauseTest : public ::testing::Test {
  protected:
    PauseTest() {
        processes.setOwnExecutablePath("/opt/tindra/Orvane");
        // The old process carries --resume-management so that the tests can see it replaced: the
        // relaunch is expected to receive --paused, --socket, p, without the executable path in
        // front.
        processes.setArguments({"/opt/tindra/Orvane", "--resume-management", "--socket", "p"});
    }

    static OrvaneState startState() {
        return StateBuilder()
            .display("D1")
            .workspace("W1", "Main")
            .workspace("W2", "Dev")
            .tree("W1", "D1", leaf("A", {1}))
            .windows("W1", "D1", {1})
            .build();
    }

    // The display provider is given the state's displays before the controller starts, so the live
    // desktop and the model agree and start-up has no display change to absorb. The closing drain
    // runs the start-up work, so what a test observes later comes from its own trigger.
    std::shared_ptr<OrvaneDaemonController> start(OrvaneState state = startState(),
                                                  bool headless = false) {
        displays->set(state.displays);
        DaemonServices services{platform,
                                windowSystem,
                                displays,
                                parking,
                                std::make_shared<NoMoves>(),
                                nullptr,
                                nullptr,
                                {},
                                [](std::string_view) {},
                                [](std::string_view) {}};
        auto store = std::make_shared<CheckpointStore>(dataDir());
        // The store is read before it is handed over; a data folder with no checkpoint yet must
        // count as a successful read.
        EXPECT_TRUE(store->read().ok());
        auto controller = OrvaneDaemonController::start(
            services, {socketDirectory.path() + "/d.sock", dataDir(), headless, false}, store,
            std::move(state));
        runtime.drain();
        return controller;
    }

    std::filesystem::path dataDir() const {
        return std::filesystem::path(socketDirectory.path()) / "data";
    }

    /// Runs every queue until the process ends; its exit status.
    std::optional<int> runToExit() {
        try {
            // The simulated exit is an exception that unwinds out of drain. Returning nullopt
            // therefore means the queued work ran and the daemon is still alive, which is what the
            // refused pauses check.
            runtime.drain();
        } catch (const platform::ProcessExit& exit) {
            return exit.status;
        }
        return std::nullopt;
    }

    // Filters the recorded process calls down to detached launches, the kind a relaunch uses, so
    // other calls don't disturb the counts.
    std::vector<FakeProcesses::Call> spawns() const {
        std::vector<FakeProcesses::Call> detached;
        for (auto& call : processes.calls())
            if (call.kind == FakeProcesses::Kind::detached) detached.push_back(call);
        return detached;
    }

    // Reads through a new store, so the result is what reached the disk and not what the
    // controller holds in memory. A failed read and an absent checkpoint both give nullopt.
    std::optional<OrvaneState> checkpoint() const {
        CheckpointStore store(dataDir());
        auto read = store.read();
        if (!read.ok() || !read.value()) return std::nullopt;
        return *read.value();
    }

    SocketDirectory socketDirectory;
    // Declaration order matters from here on: desktop is built from runtime, and platform from
    // desktop, processes, runtime and ui, so those must be constructed before it.
    platform::ManualRuntime runtime;
    platform::SimDesktop desktop{runtime};
    platform::RecordingUI ui;
    FakeProcesses processes;
    platform::Platform platform{desktop, desktop,   desktop, desktop,
                                desktop, processes, runtime, ui};
    std::shared_ptr<testing::StaticWindowSystem> windowSystem =
        std::make_shared<testing::StaticWindowSystem>();
    std::shared_ptr<FixedDisplayProvider> displays = std::make_shared<FixedDisplayProvider>();
    std::shared_ptr<CountingParking> parking = std::make_shared<CountingParking>();
};

// With headless set, losing trust changes nothing: canManageDesktop stays true, no revocation
// follows and draining ends without an exit.
TEST_F(PauseTest, HeadlessAlwaysManagesAndHasNoMonitor) {
    auto controller = start(startState(), true);
    windowSystem->trusted = false;
    EXPECT_TRUE(controller->canManageDesktop());
    EXPECT_FALSE(controller->accessMonitor());
    EXPECT_FALSE(runToExit());
    EXPECT_FALSE(controller->managementAccess().isRevoked());
}

TEST_F(PauseTest, ALossIsPermanentInvalidatesThePortsOnceAndHandsOffOnce) {
    auto controller = start();
    ASSERT_TRUE(controller->accessMonitor());
    int invalidated = 0;
    controller->managementAccess().registerPort([&] { ++invalidated; });
    controller->managementAccess().registerPort([&] { ++invalidated; });
    EXPECT_TRUE(controller->canManageDesktop());

    windowSystem->trusted = false;
    // The first refusal revokes access and invalidates both ports, one increment each. The second
    // finds no ports left, so the count stays at 2, and it must not queue another hand-off.
    EXPECT_FALSE(controller->canManageDesktop());
    EXPECT_FALSE(controller->canManageDesktop());
    EXPECT_EQ(invalidated, 2);
    EXPECT_EQ(controller->managementAccess().portCount(), 0u);
    windowSystem->trusted = true;  // granted again: still no management in this process
    EXPECT_FALSE(controller->canManageDesktop());
    int late = 0;
    controller->managementAccess().registerPort([&] { ++late; });
    EXPECT_EQ(late, 1);

    // The refusals above only started the hand-off; the spawn and the exit happen when the queues
    // run.
    EXPECT_EQ(runToExit(), 0);
    EXPECT_EQ(invalidated, 2);
    ASSERT_EQ(spawns().size(), 1u);
    EXPECT_EQ(spawns()[0].path, "/opt/tindra/Orvane");
    EXPECT_THAT(spawns()[0].arguments, ElementsAre("--paused", "--socket", "p"));
    EXPECT_TRUE(controller->hasShutDown());
    EXPECT_FALSE(controller->accessMonitor()->isPolling());
    EXPECT_EQ(checkpoint(), controller->lockedState());
    auto log = ui.logLines();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_THAT(log[0], HasSubstr("Parked windows stay where they are until management resumes"));
    // No pause archive: the permission, not the user, ended management.
    EXPECT_TRUE(LayoutHistory(dataDir()).names().empty());
}

TEST_F(PauseTest, ALiveSyncWithoutThePermissionChangesNothingAndStartsTheHandOff) {
    auto controller = start();
    const OrvaneState before = controller->lockedState();
    windowSystem->trusted = false;
    displays->set({});
    controller->desktop().refreshLiveSnapshot();  // no displays: not even asked
    EXPECT_FALSE(controller->managementAccess().isRevoked());
    // A second display that a sync would take into the model.
    auto two = before.displays;
    // The model knows only D1, so a sync that got through would have to change it. An unchanged
    // state shows that the permission is checked before the displays are applied.
    two.push_back(builderDisplay("D2", 1));
    displays->set(two);
    controller->desktop().refreshLiveSnapshot();
    EXPECT_TRUE(controller->managementAccess().isRevoked());
    EXPECT_EQ(controller->lockedState(), before);
    EXPECT_EQ(runToExit(), 0);
}

TEST_F(PauseTest, TheMonitorNoticesTheLossWhileTheSettingsAppIsInFront) {
    auto controller = start();
    // Polling begins once the settings app becomes the active one; the drain lets the monitor
    // receive that activation.
    desktop.activate(desktop.launchApp({.bundleID = AccessMonitor::settingsBundleID}));
    runtime.drain();
    ASSERT_TRUE(controller->accessMonitor()->isPolling());
    windowSystem->trusted = false;
    std::optional<int> status;
    try {
        // Nothing in this test calls canManageDesktop, so the revocation has to come from a poll
        // within this quarter second. The exit is thrown out of advance, hence the catch here in
        // place of runToExit.
        runtime.advance(0.25);
    } catch (const platform::ProcessExit& exit) {
        status = exit.status;
    }
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(controller->managementAccess().isRevoked());
    EXPECT_EQ(spawns().size(), 1u);
}

TEST_F(PauseTest, ASealRefusedAfterALossIsLoggedAndTheHandOffGoesOn) {
    OrvaneState frozen = startState();
    // A frozen checkpoint makes the final save fail, which must not hold up the hand-off: the
    // process still exits with 0 and spawns its successor, but no checkpoint is written.
    frozen.checkpointFrozen = true;
    auto controller = start(frozen);
    windowSystem->trusted = false;
    // Called for its effect, not its answer: this query is what discovers the loss.
    controller->canManageDesktop();
    EXPECT_EQ(runToExit(), 0);
    auto log = ui.logLines();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1],
              "Tindra: retaining previous checkpoint after access loss: The checkpoint was not "
              "saved because the displays are still changing.");
    EXPECT_EQ(spawns().size(), 1u);
    EXPECT_EQ(checkpoint(), std::nullopt);
}

TEST_F(PauseTest, PausingTwiceHandsOffOnceAfterArchivingAndSealing) {
    auto controller = start();
    const int64_t epoch = controller->moveEpoch();
    controller->pauseManagement();
    // The second call sets the title again, hence two "Pausing" entries, but adds no second
    // hand-off: one spawn, one epoch step, one restore and one archive.
    controller->pauseManagement();
    EXPECT_EQ(runToExit(), 0);
    // The first title is the status item's at start-up.
    EXPECT_THAT(ui.statusTitles(), ElementsAre("W1 \u00B7 Main", "Pausing\u2026", "Pausing\u2026"));
    ASSERT_EQ(spawns().size(), 1u);
    EXPECT_THAT(spawns()[0].arguments, ElementsAre("--paused", "--socket", "p"));
    EXPECT_EQ(controller->moveEpoch(), epoch + 1);
    // Unlike a lost permission, which leaves parked windows where they are, a pause restores them
    // first.
    EXPECT_EQ(parking->restores, 1);
    EXPECT_EQ(checkpoint(), controller->lockedState());
    LayoutHistory history(dataDir());
    ASSERT_EQ(history.names().size(), 1u);
    EXPECT_THAT(history.names()[0], ::testing::EndsWith("-before-pause"));
    // Handed off and shut down: every request is refused as the socket refuses it.
    auto refused = controller->handle(IPCRequest{"r", commands::SwitchWorkspace{"Dev"}});
    EXPECT_EQ(refused.error, "Daemon shutting down");
    EXPECT_TRUE(ui.alerts().empty());
}

class TransitionPauseTest : public PauseTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TransitionPauseTest, IsRefusedAndTheTitleComesBack) {
    OrvaneState state = startState();
    // True freezes the checkpoint, false removes the displays; either way the displays count as
    // still changing and the pause is refused with the same alert.
    if (GetParam()) {
        state.checkpointFrozen = true;
    } else {
        state.displays.clear();
    }
    auto controller = start(state);
    const int64_t epoch = controller->moveEpoch();
    controller->pauseManagement();
    EXPECT_FALSE(runToExit());
    EXPECT_THAT(ui.statusTitles(),
                ElementsAre("W1 \u00B7 Main", "Pausing\u2026", "W1 \u00B7 Main"));
    ASSERT_EQ(ui.alerts().size(), 1u);
    const auto alert = ui.alerts()[0];
    EXPECT_EQ(alert.messageText, "Tindra couldn\u2019t pause");
    EXPECT_EQ(alert.informativeText, "Wait for the displays to finish changing and try again.");
    EXPECT_EQ(alert.windowLevel, 27);
    EXPECT_TRUE(alert.activateFirst);
    EXPECT_TRUE(spawns().empty());
    EXPECT_TRUE(LayoutHistory(dataDir()).names().empty());
    // A refused pause leaves no trace: the epoch has not moved, nothing was archived or spawned,
    // and requests are still served.
    EXPECT_EQ(controller->moveEpoch(), epoch);
    EXPECT_TRUE(controller->handle(IPCRequest{"r", commands::SwitchWorkspace{"Dev"}}).ok);
}

INSTANTIATE_TEST_SUITE_P(FrozenOrDisplayless, TransitionPauseTest, ::testing::Bool());

TEST_F(PauseTest, AnArchiveThatCannotBeWrittenKeepsManaging) {
    std::filesystem::create_directories(dataDir());
    // A plain file sits where the history folder belongs, so the archive can't be written. The
    // pause stops there: no checkpoint is saved and no process spawned, and the daemon keeps
    // running.
    writeFileText(dataDir() / "history", "a file where the folder should be");
    auto controller = start();
    controller->pauseManagement();
    EXPECT_FALSE(runToExit());
    ASSERT_EQ(ui.alerts().size(), 1u);
    EXPECT_EQ(ui.alerts()[0].informativeText,
              "Couldn\u2019t save a recovery copy. Check available storage and try again.");
    EXPECT_EQ(checkpoint(), std::nullopt);
    EXPECT_TRUE(spawns().empty());
}

TEST_F(PauseTest, ARelaunchThatFailsTellsTheUserAndStillExits) {
    // Arranged before start, so the failure is waiting when the hand-off launches the paused
    // process. By then the pause can't be undone, so the daemon still exits with 0 and the alert
    // tells the user to reopen the app.
    processes.failNextSpawn("/opt/tindra/Orvane", {2, "No such file or directory"});
    auto controller = start();
    controller->pauseManagement();
    EXPECT_EQ(runToExit(), 0);
    ASSERT_EQ(ui.alerts().size(), 1u);
    EXPECT_EQ(ui.alerts()[0].messageText, "Your layout was saved");
    EXPECT_EQ(ui.alerts()[0].informativeText,
              "Tindra couldn\u2019t open the paused menu. Reopen Tindra to resume.");
    EXPECT_EQ(ui.alerts()[0].windowLevel, 27);
}

}  // namespace
}  // namespace orvane
