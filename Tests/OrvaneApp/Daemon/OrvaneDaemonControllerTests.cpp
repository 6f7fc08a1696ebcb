#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <future>
#include <limits>
#include <thread>

#include "Daemon/DaemonConfiguration.h"
#include "Daemon/DaemonServices.h"
#include "Daemon/Desktop/DesktopFollower.h"
#include "Daemon/Effects/WorkspaceLanding.h"
#include "Daemon/Model/ModelStore.h"
#include "Daemon/OrvaneDaemonController.h"
#include "Daemon/WindowMoveQueue.h"
#include "Overlays/ReshuffleCover.h"
#include "Persistence/CheckpointStore.h"
#include "Persistence/LayoutAutosave.h"
#include "Persistence/LayoutHistory.h"
#include "Persistence/SavedWorkspaceStore.h"
#include "Platform.h"
#include "Posix/PosixRuntime.h"
#include "Protocol/StateError.h"
#include "Sim/FakeProcesses.h"
#include "Sim/ManualRuntime.h"
#include "Sim/RecordingUI.h"
#include "Sim/SimDesktop.h"
#include "TestSupport/SocketTestSupport.h"
#include "TestSupport/StateBuilder.h"
#include "Windows/DisplayProvider.h"
#include "Windows/WindowParkingStrategy.h"
#include "Windows/WindowSystem.h"

namespace orvane {
namespace {

using namespace orvane::testing;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

/// Everything the stand-ins are asked to do, in one order.
struct CallLog {
    // In the PosixRuntime tests the ax queue's thread logs while the test's own thread may log or
    // read, so both add() and take() hold this lock.
    std::mutex mutex;
    std::vector<std::string> lines;
    void add(std::string line) {
        std::lock_guard guard(mutex);
        lines.push_back(std::move(line));
    }
    std::vector<std::string> take() {
        // Copying out and clearing happen under one lock, so no line is lost or returned twice,
        // and a second take() shows just what came after the first.
        std::lock_guard guard(mutex);
        return std::exchange(lines, {});
    }
};

// Reports `live` as the windows on the desktop and logs the calls that would act on a window.
// Frames and positions are left out of the lines, so tests built on it check which window was
// touched and when, not where it went.
class LoggingWindowSystem final : public WindowSystem {
  public:
    explicit LoggingWindowSystem(CallLog& log) : log_(log) {}
    std::vector<WindowRecord> live;
    /// Runs (once) while the windows are being read.
    std::function<void()> duringEnumeration;
    std::vector<WindowRecord> enumerateWindows(const std::vector<DisplayInfo>&) override {
        // The hook is emptied before it is called, so neither a retry nor an enumeration started
        // by the hook itself runs it again. `live` is copied after the hook, so a change the hook
        // makes to it shows in this same reading.
        if (auto during = std::exchange(duringEnumeration, nullptr)) during();
        return live;
    }
    void setFrame(uint32_t id, const Rect&) override { log_.add("setFrame " + std::to_string(id)); }
    void focus(uint32_t id) override { log_.add("focus " + std::to_string(id)); }
    void raise(uint32_t id) override { log_.add("raise " + std::to_string(id)); }
    void close(uint32_t id) override { log_.add("close " + std::to_string(id)); }
    bool isAccessibilityTrusted() override { return true; }
    bool isMinimized(uint32_t) override { return false; }
    bool isNativeFullScreen(uint32_t) override { return false; }
    void forgetAllExcept(const std::set<uint32_t>&) override {}
    void setPosition(uint32_t id, double, double) override {
        log_.add("setPosition " + std::to_string(id));
    }
    void rememberOwners(const std::map<uint32_t, int32_t>&) override {}

  private:
    CallLog& log_;
};

// The list stays as the test set it. The fixture fills it from the start state, which is where the
// "displays=2" of the ready line comes from.
class FixedDisplays final : public DisplayProvider {
  public:
    std::vector<DisplayInfo> displays;
    std::vector<DisplayInfo> currentDisplays() override { return displays; }
};

/// Logs each batch when it runs on the ax queue.
class LoggingMover final : public WindowMoveQueue {
  public:
    explicit LoggingMover(CallLog& log) : log_(log) {}
    // The text is put together at once but logged when the batch runs, so its place in the log
    // shows the order on the ax queue and not the order of the enqueue calls. A park of 1 followed
    // by a frame for 2 gives "moves park 1 place 2".
    void enqueue(std::vector<WindowMove> moves, const WindowTable&, Scheduler& axQueue) override {
        std::string line = "moves";
        for (const auto& move : moves) {
            line += (move.isPark() ? " park " : " place ") + std::to_string(move.windowID());
        }
        // The task takes its own copy of `hold`, so a future set later affects later batches only.
        // A default shared_future is not valid and means no wait. The mover itself is captured as
        // a plain pointer and must outlive the queued tasks.
        axQueue.async([this, line, hold = hold] {
            if (hold.valid()) hold.wait();
            log_.add(line);
        });
    }
    /// When set, batches wait for it before they run.
    std::shared_future<void> hold;

  private:
    CallLog& log_;
};

// One object plays both the strategy and its shutdown side, so the steps of a shutdown land in the
// same log as the moves. park() stays silent because parks show up in the mover's lines.
class LoggingParking final : public WindowParkingStrategy, public ParkingShutdown {
  public:
    explicit LoggingParking(CallLog& log) : log_(log) {}
    std::string name() const override { return "corner-park"; }
    void unpark(const std::vector<uint32_t>& ids) override {
        // The number is how many windows were unparked, not an id: unparking 1 and 2 logs "unpark
        // 2".
        log_.add("unpark " + std::to_string(ids.size()));
    }
    void park(const std::vector<uint32_t>&, const std::map<uint32_t, Rect>&) override {}
    void forgetAllExcept(const std::set<uint32_t>&) override {}
    void beginStopping() override {
        // The line has to be logged before the promise is fulfilled. A batch waiting on it may run
        // on another thread right away, and its own line could otherwise come first.
        log_.add("stopping");
        if (stopped) stopped->set_value();
    }
    // Borrowed from the test, which keeps the promise alive until shutdown has begun. A promise
    // can be fulfilled once, so a second beginStopping() with this set would throw.
    std::promise<void>* stopped = nullptr;
    /// How long a restore takes, on whichever thread runs it.
    std::chrono::milliseconds restoreTakes{0};
    // With no delay a single line is logged. With one, "restored" follows after the sleep, which
    // lets a test tell a restore that has begun from one that has finished.
    void restoreAll() override {
        log_.add("restoreAll");
        if (restoreTakes.count() == 0) return;
        std::this_thread::sleep_for(restoreTakes);
        log_.add("restored");
    }

  private:
    CallLog& log_;
};

// Tokens count up from 1 and appear in both lines, so a test can match a cover going down with the
// one that went up. Emptying the log does not reset the count: a cover raised during start() has
// already used a number.
class LoggingCover final : public ReshuffleCover {
  public:
    explicit LoggingCover(CallLog& log) : log_(log) {}
    int64_t begin(PreparingReason) override {
        log_.add("cover up " + std::to_string(next_));
        return next_++;
    }
    void end(int64_t token) override { log_.add("cover down " + std::to_string(token)); }

  private:
    CallLog& log_;
    int64_t next_ = 1;
};

class DaemonControllerTest : public ::testing::Test {
  protected:
    // Displays and windows are copied from the same state the controller starts with, so the
    // simulated desktop and the model agree until a test changes one of them.
    DaemonControllerTest() {
        displays->displays = startState().displays;
        windowSystem->live = {startState().windows.at(1), startState().windows.at(2),
                              startState().windows.at(3)};
    }

    // Both workspaces sit on D1: W1 is active and splits windows 1 and 2, while W2, named "Dev",
    // holds window 3. D2 has no tree. Tests depend on these ids, on the names and on W1 being
    // active at the start.
    static OrvaneState startState() {
        return StateBuilder()
            .display("D1")
            .display("D2")
            .workspace("W1", "Main")
            .workspace("W2", "Dev")
            .tree("W1", "D1", hsplit("S", 0.5, leaf("A", {1}), leaf("B", {2})))
            .windows("W1", "D1", {1, 2})
            .tree("W2", "D1", leaf("C", {3}))
            .windows("W2", "D1", {3})
            .build();
    }

    // An empty socketPath means d.sock in the fixture's directory. When `on` is given, the
    // controller runs on that platform's queues, and the drain below reaches only the work on the
    // fixture's manual runtime.
    std::shared_ptr<OrvaneDaemonController> start(bool headless = true, std::string socketPath = "",
                                                  platform::Platform* on = nullptr) {
        // The callbacks capture the fixture, so a test can change `fullScreen` after the start and
        // the next question sees it, and the output and error text piles up in one string each.
        DaemonServices services{on ? *on : platform,
                                windowSystem,
                                displays,
                                parking,
                                mover,
                                cover,
                                nullptr,
                                [this] { return fullScreen; },
                                [this](std::string_view text) { output += text; },
                                [this](std::string_view text) { errors += text; }};
        if (socketPath.empty()) socketPath = socketDirectory.path() + "/d.sock";
        auto store = std::make_shared<CheckpointStore>(dataDir());
        // On a test's first start the fixture has written no checkpoint, so this also checks that
        // reading a folder without one succeeds.
        EXPECT_TRUE(store->read().ok());
        auto controller = OrvaneDaemonController::start(
            services, {socketPath, dataDir(), headless, false}, store, startState());
        // The interface start-up (with its first retile under the cover) runs first.
        runtime.drain();
        // Drops the lines of the start-up, so a test's expectations begin with its own first
        // action.
        log.take();
        return controller;
    }

    std::filesystem::path dataDir() const {
        return std::filesystem::path(socketDirectory.path()) / "data";
    }

    // Calls the controller directly and not through the socket. The ids run r1, r2 and so on from
    // `requests`, which lets a test work out the id it should get back.
    IPCResponse send(OrvaneDaemonController& controller, OrvaneCommand command) {
        return controller.handle(IPCRequest{"r" + std::to_string(++requests), std::move(command)});
    }

    SocketDirectory socketDirectory;
    platform::ManualRuntime runtime;
    platform::SimDesktop desktop{runtime};
    platform::RecordingUI ui;
    platform::FakeProcesses processes;
    // One SimDesktop fills the first six places but one, so the desktop services of the platform
    // share the same simulated windows and permissions.
    platform::Platform platform{desktop, desktop,   desktop, desktop,
                                desktop, processes, runtime, ui};
    CallLog log;
    std::shared_ptr<LoggingWindowSystem> windowSystem = std::make_shared<LoggingWindowSystem>(log);
    std::shared_ptr<FixedDisplays> displays = std::make_shared<FixedDisplays>();
    std::shared_ptr<LoggingParking> parking = std::make_shared<LoggingParking>(log);
    std::shared_ptr<LoggingMover> mover = std::make_shared<LoggingMover>(log);
    std::shared_ptr<LoggingCover> cover = std::make_shared<LoggingCover>(log);
    bool fullScreen = false;
    std::string output;
    std::string errors;
    int requests = 0;
};

TEST_F(DaemonControllerTest, StartPublishesTheStartingStateAndWritesTheReadyLine) {
    auto controller = start();
    std::string socketPath = socketDirectory.path() + "/d.sock";
    EXPECT_EQ(output, "ORVANE_READY socket=" + socketPath + " parking=corner-park displays=2\n");
    // Readers outside the lock see the starting model, not Main/Dev/Comms.
    EXPECT_EQ(controller->publishedState().activeWorkspaceID, "W1");
    EXPECT_EQ(controller->publishedState().workspaces.size(), 2u);
    EXPECT_TRUE(std::filesystem::exists(socketPath));
    controller->shutdown();
    EXPECT_FALSE(std::filesystem::exists(socketPath));
}

TEST_F(DaemonControllerTest, ASocketPathTooLongEndsWithTheErrorLineAndStatus1) {
    // A Unix socket address has room for about a hundred bytes of path, 104 on macOS and 108 on
    // Linux, so 120 letters are too many whatever the directory is called.
    std::string longPath = socketDirectory.path() + "/" + std::string(120, 's');
    try {
        start(true, longPath);
        FAIL() << "the process should have ended";
    } catch (const platform::ProcessExit& exit) {
        EXPECT_EQ(exit.status, 1);
    }
    EXPECT_EQ(errors, "ORVANE_ERROR Socket path too long: " + longPath + "\n");
    EXPECT_EQ(output, "");
}

TEST_F(DaemonControllerTest, RefusesEveryModelCommandWhileHandingOffButStillPublishes) {
    auto controller = start();
    controller->beginHandingOff();
    auto refused = send(*controller, commands::SwitchWorkspace{"Dev"});
    EXPECT_FALSE(refused.ok);
    // A refusal during the hand-off carries the reason but no state, unlike a failed save, which
    // does answer with the state.
    EXPECT_EQ(refused.error, "Tindra is pausing.");
    EXPECT_FALSE(refused.state);
    // The lock-free stage still answers.
    EXPECT_TRUE(send(*controller, commands::Ping{}).ok);

    // The autosave of the first live snapshot is written; later changes are published only.
    controller->autosave().flush();
    std::filesystem::path autosaveFile = dataDir() / "workspaces" / "Autosave.json";
    ASSERT_TRUE(std::filesystem::exists(autosaveFile));
    // With the file gone, any later autosave would show up as the file coming back.
    std::filesystem::remove(autosaveFile);
    OrvaneState changed = controller->lockedState();
    changed.workspaces[0].name = "Renamed";
    // Installing into the model directly goes around the command refusal, so what is tested is the
    // publishing and the autosave and not the command entry.
    controller->model().install(changed);
    EXPECT_EQ(controller->publishedState().workspaces[0].name, "Renamed");
    // Gives a delayed autosave time to come due. The flush after it would also write anything
    // still pending, so a missing file means nothing was scheduled at all.
    runtime.advance(5);
    controller->autosave().flush();
    EXPECT_FALSE(std::filesystem::exists(autosaveFile));
    controller->shutdown();
}

TEST_F(DaemonControllerTest, AutosavesStateChangesWhenNotHandingOff) {
    auto controller = start();
    ASSERT_TRUE(send(*controller, commands::SwitchWorkspace{"Dev"}).ok);
    controller->shutdown();  // flushes the autosave
    // A store of its own over the same folder shows what reached the disk, not what the controller
    // still had in memory.
    SavedWorkspaceStore store(dataDir());
    EXPECT_THAT(store.listNames(), ::testing::Contains("Autosave"));
}

TEST_F(DaemonControllerTest, AWorkspaceSwitchWaitsOutFullScreenUnlessHeadless) {
    fullScreen = true;
    {
        // The inner scope ends the first controller before the second starts, since both use the
        // same socket path and data folder. The full-screen answer stays true for both, so the
        // headless flag alone makes the difference.
        auto controller = start(false);
        auto refused = send(*controller, commands::SwitchWorkspace{"Dev"});
        EXPECT_EQ(
            refused.error,
            "Workspaces stay put while a window is in full screen; leave full screen to switch.");
        controller->shutdown();
    }
    auto headless = start(true);
    auto switched = send(*headless, commands::SwitchWorkspace{"Dev"});
    EXPECT_TRUE(switched.ok);
    ASSERT_TRUE(switched.state);
    EXPECT_EQ(switched.state->activeWorkspaceID, "W2");
    headless->shutdown();
}

TEST_F(DaemonControllerTest, SavedLayoutCommandsEndToEnd) {
    auto controller = start();
    // The steps build on each other: the saved "Work" is what the later load finds, and the
    // history entries counted further down come from the load, the snapshot and the restore in
    // turn.
    EXPECT_TRUE(send(*controller, commands::SaveWorkspace{"Work", false}).ok);
    auto listed = send(*controller, commands::ListSavedWorkspaces{});
    ASSERT_TRUE(listed.savedWorkspaces);
    EXPECT_THAT(*listed.savedWorkspaces, ::testing::Contains("Work"));

    // The name is looked up before anything is archived, so a load that fails leaves the history
    // empty.
    auto missing = send(*controller, commands::LoadWorkspace{"Nowhere"});
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.error, errorDescription(stateErrors::SavedWorkspaceNotFound{"Nowhere"}));
    EXPECT_TRUE(send(*controller, commands::ListLayoutHistory{}).savedWorkspaces->empty())
        << "a failed load writes no undo point";

    auto loaded = send(*controller, commands::LoadWorkspace{"Work"});
    EXPECT_TRUE(loaded.ok) << loaded.error.value_or("");
    EXPECT_TRUE(loaded.state);
    auto history = send(*controller, commands::ListLayoutHistory{}).savedWorkspaces.value();
    // A load that succeeds first archives the layout it replaces, marked "before-restore".
    ASSERT_EQ(history.size(), 1u);
    EXPECT_THAT(history[0], HasSubstr("before-restore"));

    // Moves the clock on so that the snapshot does not fall in the same second as the load's undo
    // point.
    runtime.advance(1);
    auto snapshot = send(*controller, commands::SnapshotLayoutHistory{"by hand"});
    ASSERT_TRUE(snapshot.savedWorkspaces);
    // The answer names just the entry that was written, not the whole history, and that name is
    // what the restore below passes back.
    ASSERT_EQ(snapshot.savedWorkspaces->size(), 1u);
    EXPECT_FALSE(snapshot.state);

    auto restoreMissing = send(*controller, commands::RestoreLayoutHistory{"nope"});
    EXPECT_EQ(restoreMissing.error, "No layout history entry nope (see: orvane layout history)");

    runtime.advance(1);  // history entries are named by the second
    auto restored =
        send(*controller, commands::RestoreLayoutHistory{snapshot.savedWorkspaces->front()});
    EXPECT_TRUE(restored.ok) << restored.error.value_or("");
    // Three entries: the undo point of the load, the snapshot "by hand" and the undo point of this
    // restore.
    EXPECT_EQ(send(*controller, commands::ListLayoutHistory{}).savedWorkspaces->size(), 3u)
        << "the restore archived its own undo point";
    controller->shutdown();
}

TEST_F(DaemonControllerTest, RestoreRefusesAHistoryEntryWhoseWindowNumbersWereReused) {
    auto controller = start();
    auto snapshot = send(*controller, commands::SnapshotLayoutHistory{"before"});
    ASSERT_TRUE(snapshot.ok);
    OrvaneState reused = controller->lockedState();
    // Window 1 keeps its number but now belongs to another application, so putting the entry back
    // would move a window it was not recorded for.
    reused.windows.at(1).bundleID = "com.example.other";
    controller->model().install(reused);
    auto refused =
        send(*controller, commands::RestoreLayoutHistory{snapshot.savedWorkspaces->front()});
    EXPECT_EQ(refused.error, "A window identifier was reused. Choose a more recent history entry.");
    // Still the one snapshot: the refusal comes before an undo point is written.
    EXPECT_EQ(send(*controller, commands::ListLayoutHistory{}).savedWorkspaces->size(), 1u);
    controller->shutdown();
}

// Follows seven effects through the controller. Neighbouring parks and frames are gathered into
// one batch, and a focus, close or unpark ends the batch before it, so a window is not focused
// ahead of the moves that were asked for first.
TEST_F(DaemonControllerTest, EffectsRunInOrderWithFocusBehindTheMovesAndCountMoveBatches) {
    auto controller = start();
    int64_t epoch = controller->moveEpoch();
    std::vector<SideEffect> effects = {
        effects::ParkWindows{{1}},      effects::SetWindowFrame{2, Rect{0, 0, 5, 5}},
        effects::FocusWindow{2},        effects::CloseWindow{3},
        effects::UnparkWindows{{1, 2}}, effects::SetWindowFrame{2, Rect{1, 1, 5, 5}},
        effects::FocusWindow{1}};
    EXPECT_EQ(controller->execute(effects, std::nullopt), std::nullopt);
    // Two batches were queued, so the epoch rises by 2: one holds the park of 1 and the frame of
    // 2, the other the frames after the unpark. Focusing, closing and unparking do not count.
    EXPECT_EQ(controller->moveEpoch(), epoch + 2);
    runtime.drain();
    // Window 2 has a frame of its own in the step, so only 1 goes back to its recorded frame.
    EXPECT_THAT(log.take(), ElementsAre("moves park 1 place 2", "focus 2", "close 3", "unpark 2",
                                        "moves place 1 place 2", "focus 1"));
    controller->shutdown();
}

// A reading of the windows is out of date if moves are queued while it is under way. The
// controller then drops it and reads again later, and the test watches window 3 to see which
// reading was applied.
TEST_F(DaemonControllerTest, ASnapshotTakenWhileMovesWereQueuedIsDroppedAndTakenAgain) {
    auto controller = start();
    windowSystem->live.pop_back();  // window 3 closed
    // Queuing a park from inside the reading changes the move epoch between its start and its end.
    // The hook runs once, so the retry meets no new moves and its result is kept.
    windowSystem->duringEnumeration = [&] {
        controller->execute({effects::ParkWindows{{2}}}, std::nullopt);
    };
    controller->desktop().refreshLiveSnapshot();
    EXPECT_TRUE(controller->lockedState().windows.contains(3));
    runtime.advance(0.2);
    EXPECT_TRUE(controller->lockedState().windows.contains(3));
    // The two steps add up to 0.3 s. At 0.2 s the retry is not yet due and window 3 is still in
    // the model; at 0.25 s it runs and finds the window gone.
    runtime.advance(0.1);
    EXPECT_FALSE(controller->lockedState().windows.contains(3)) << "the retry 0.25 s later";
    controller->shutdown();
}

TEST_F(DaemonControllerTest, ALandingDropsFocusWhenTheDesktopMovedOn) {
    auto controller = start();
    // W1 is the active workspace, so a landing meant for W2 is out of date and its focus is
    // dropped. The second call differs only in naming W1, and there the focus goes through.
    controller->execute({effects::FocusWindow{1}}, WorkspaceLanding{1, "W2", std::nullopt});
    runtime.drain();
    EXPECT_TRUE(log.take().empty());
    controller->execute({effects::FocusWindow{1}}, WorkspaceLanding{1, "W1", std::nullopt});
    runtime.drain();
    EXPECT_THAT(log.take(), ElementsAre("focus 1"));
    controller->shutdown();
}

TEST_F(DaemonControllerTest, AFailedSaveAnswersTheErrorWithTheInstalledState) {
    auto controller = start();
    std::filesystem::create_directories(dataDir());
    // A plain file stands where the folder for saved workspaces belongs, so the save fails at the
    // file system and not because of the layout itself.
    std::ofstream(dataDir() / "workspaces") << "not a folder";
    auto answer = send(*controller, commands::SaveWorkspace{"Work", false});
    EXPECT_FALSE(answer.ok);
    EXPECT_THAT(answer.error.value_or(""), HasSubstr("Could not save the layout. "));
    EXPECT_TRUE(answer.state) << "the client learns the state that is installed";
    controller->shutdown();
}

// Runs the same two failing saves in both orders. The answer follows the order and not the kind of
// error, and a failed save does not keep the next effect from running.
TEST_F(DaemonControllerTest, OfSeveralFailedSavesTheLastErrorIsAnswered) {
    auto controller = start();
    std::filesystem::create_directories(dataDir());
    std::ofstream(dataDir() / "workspaces") << "not a folder";
    const OrvaneState state = controller->lockedState();
    auto invalid = SavedWorkspaceSnapshot::capturing(state, "Broken", Date{0}, false);
    // No workspace has this id, so the snapshot is refused for its content, while the valid one
    // fails because of the folder. That gives two different errors to tell apart.
    invalid.activeWorkspaceID = "missing";
    const auto valid = SavedWorkspaceSnapshot::capturing(state, "Work", Date{0}, false);
    // The expected texts come from the store itself, so the test does not depend on the wording of
    // the system's error.
    const auto folderError = "Could not save the layout. " +
                             SavedWorkspaceStore(dataDir()).save(valid).error().description();
    const auto invalidError = "Could not save the layout. " +
                              SavedWorkspaceStore(dataDir()).save(invalid).error().description();
    // If both texts were the same, the checks below would pass whichever error was kept.
    ASSERT_NE(folderError, invalidError);

    EXPECT_EQ(controller->execute(
                  {effects::SaveNamedWorkspace{invalid}, effects::SaveNamedWorkspace{valid}},
                  std::nullopt),
              folderError);
    EXPECT_EQ(controller->execute(
                  {effects::SaveNamedWorkspace{valid}, effects::SaveNamedWorkspace{invalid}},
                  std::nullopt),
              invalidError);
    controller->shutdown();
}

TEST_F(DaemonControllerTest, ShutdownRunsOnceRestoringParkedWindowsAfterQueuedMoves) {
    // Real queues: the moves queued before shutdown run on the ax queue's own thread.
    platform::PosixRuntime posix;
    // The real runtime and platform are declared before the controller, so they are destroyed
    // after it and its queues outlive it.
    platform::Platform real{desktop, desktop, desktop, desktop, desktop, processes, posix, ui};
    auto controller = start(true, "", &real);
    // The batch is still parking when shutdown begins.
    std::promise<void> stopped;
    parking->stopped = &stopped;
    // The batch cannot log until beginStopping() has fulfilled the promise, which makes the order
    // certain on real threads: "stopping", then the batch, then the restore queued behind it.
    mover->hold = stopped.get_future().share();
    controller->execute({effects::ParkWindows{{1}}}, std::nullopt);
    controller->shutdown();
    EXPECT_THAT(log.take(), ElementsAre("stopping", "moves park 1", "restoreAll"));
    EXPECT_FALSE(std::filesystem::exists(socketDirectory.path() + "/d.sock"));
    // A second shutdown does nothing: no second stop and no second restore.
    controller->shutdown();
    EXPECT_TRUE(log.take().empty());
    EXPECT_TRUE(controller->hasShutDown());
}

TEST_F(DaemonControllerTest, ShutdownRestoresParkedWindowsOnceWhenTheAxQueueDoesNotGetThere) {
    auto controller = start();
    controller->execute({effects::ParkWindows{{1}}}, std::nullopt);
    // The virtual ax queue does not run during the wait: the restore happens after a second
    // on this thread, and the queued one, run later, does nothing.
    controller->shutdown();
    // The ax queue gets to run only here, after the shutdown, so the park batch logs last. The
    // queued restore finds the work done and adds no second "restoreAll".
    runtime.drain();
    EXPECT_THAT(log.take(), ElementsAre("stopping", "restoreAll", "moves park 1"));
}

TEST_F(DaemonControllerTest, ShutdownWaitsForARestoreTheAxQueueHasBegun) {
    // The restore runs on the ax queue's thread and takes longer than the wait for the queue:
    // shutdown returns only once it is done, so no window is left parked at exit.
    platform::PosixRuntime posix;
    platform::Platform real{desktop, desktop, desktop, desktop, desktop, processes, posix, ui};
    auto controller = start(true, "", &real);
    // Half a second longer than the wait for the queue. If shutdown gave up on a restore already
    // under way, "restored" would be missing from the log when it returns.
    parking->restoreTakes = std::chrono::milliseconds(1500);
    controller->shutdown();
    EXPECT_THAT(log.take(), ElementsAre("stopping", "restoreAll", "restored"));
}

// The static entry takes a weak pointer, so a late request does not keep the controller alive.
// Once the last owner is gone, the caller still gets an answer under its own id, with the reason
// and no state.
TEST_F(DaemonControllerTest, ARequestAfterTheControllerIsGoneIsAnsweredShuttingDown) {
    auto controller = start();
    std::weak_ptr<OrvaneDaemonController> weak = controller;
    controller->shutdown();
    controller.reset();
    auto answer = OrvaneDaemonController::handle(weak, IPCRequest{"x1", commands::GetState{}});
    EXPECT_EQ(answer.id, "x1");
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.error, "Daemon shutting down");
    EXPECT_FALSE(answer.state);
}

TEST_F(DaemonControllerTest, TheProgramsOwnRequestsMeetTheEntrysRulesOnEveryLane) {
    auto controller = start();
    // A history reason is written by the model-locked stage itself, not by the reducer.
    const OrvaneCommand overlong = commands::SnapshotLayoutHistory{std::string(1001, 'r')};
    // One character over the limit of 1000, sent through both lanes: neither may skip the length
    // check.
    for (RequestLane lane : {RequestLane::whole, RequestLane::model}) {
        IPCResponse answer = controller->requests().send(overlong, lane);
        EXPECT_FALSE(answer.ok);
        EXPECT_EQ(answer.error, "Field \"reason\" is longer than 1000 characters.");
    }
    // The refusal came before anything was written. The short reason below is accepted on the
    // model lane, which shows that the length, not the lane, caused the refusal.
    EXPECT_TRUE(controller->layoutHistory().names().empty());
    EXPECT_TRUE(controller->requests()
                    .send(commands::SnapshotLayoutHistory{"kept"}, RequestLane::model)
                    .ok);
    EXPECT_EQ(controller->layoutHistory().names().size(), 1u);
    controller->shutdown();
}

TEST_F(DaemonControllerTest, OddPayloadsAreAnsweredNeverFatal) {
    auto controller = start();
    double nan = std::numeric_limits<double>::quiet_NaN();
    // Empty names, ids and indexes at the ends of their ranges, a path that climbs out of its
    // folder, and lengths that are zero, negative or not a number. Apart from the NaN, the test
    // leaves open whether a payload is accepted; it asks for an answer with the right id.
    const std::vector<OrvaneCommand> commands = {
        commands::SwitchWorkspace{""},
        commands::FocusWindow{std::numeric_limits<uint32_t>::max()},
        commands::DeleteWorkspace{"no such"},
        commands::ReorderTab{"A", std::numeric_limits<int64_t>::max(),
                             std::numeric_limits<int64_t>::min()},
        commands::RenameWorkspace{"", ""},
        commands::RecordScreen{"/tmp", 0, nan},
        commands::RecordScreen{"/tmp", -3, -5},
        commands::ShowAddTab{999},
        commands::LaunchApp{""},
        commands::RestoreLayoutHistory{"../../etc"},
        commands::LoadWorkspace{""},
    };
    for (const auto& command : commands) {
        auto answer = send(*controller, command);
        EXPECT_EQ(answer.id, "r" + std::to_string(requests));
        if (!answer.ok) {
            // A refusal must say why. The index in the message tells which kind of command broke
            // the rule.
            EXPECT_TRUE(answer.error && !answer.error->empty()) << command.index();
        }
    }
    // Comparisons with NaN are false, so a check like "length < 0" would let it through. That is
    // why this payload also has its exact message tested.
    auto nanAnswer = send(*controller, commands::RecordScreen{"/tmp", 0, nan});
    EXPECT_FALSE(nanAnswer.ok);
    EXPECT_EQ(nanAnswer.error, "The recording length must be a finite number of seconds");
    controller->shutdown();
}

TEST_F(DaemonControllerTest, PingAnswersTheVersionWithoutState) {
    auto controller = start();
    auto answer = send(*controller, commands::Ping{});
    EXPECT_TRUE(answer.ok);
    EXPECT_TRUE(answer.version);
    // The ping is answered without the model, so there is no state to send along.
    EXPECT_FALSE(answer.state);
    controller->shutdown();
}

// The cover goes up before the command reaches the refusal, so a refused command has to take it
// down too. That is queued behind the waiting park: lowered at once, "cover down 2" would come
// before "moves park 3".
TEST_F(DaemonControllerTest, ACoverRaisedForARefusedCommandStillGoesAfterTheQueuedMoves) {
    auto controller = start(false);
    controller->execute({effects::ParkWindows{{3}}}, std::nullopt);
    controller->beginHandingOff();
    EXPECT_EQ(send(*controller, commands::TidyAllDisplays{}).error, "Tindra is pausing.");
    runtime.drain();
    // The start-up's retile had the first cover.
    EXPECT_THAT(log.take(), ElementsAre("cover up 2", "moves park 3", "cover down 2"));
    controller->shutdown();
}

TEST_F(DaemonControllerTest, HeadlessShowsNoCover) {
    auto controller = start(true);
    ASSERT_TRUE(send(*controller, commands::TidyAllDisplays{}).ok);
    runtime.drain();
    // The tidying may log moves of its own, so the test looks for the word "cover" and does not
    // expect an empty log.
    for (const auto& line : log.take()) EXPECT_EQ(line.find("cover"), std::string::npos) << line;
    controller->shutdown();
}

TEST(PreparingReasonTest, OnlyReshufflingCommandsAreCovered) {
    OrvaneState state = StateBuilder()
                            .display("D1")
                            .workspace("W1", "Main")
                            .workspace("W2", "Dev")
                            .tree("W1", "D1", leaf("A", {1}))
                            .windows("W1", "D1", {1})
                            .build();
    using R = std::optional<PreparingReason>;
    // W1 holds the only window, so deleting it by id or by name, whatever the case, is covered; W2
    // is empty and an unknown name matches nothing, so neither is. D1 already counts as tiled:
    // setting that again needs no cover, while floating does. The unknown D9 has no current mode
    // to match and is covered.
    const std::vector<std::pair<OrvaneCommand, R>> cases = {
        {commands::DeleteWorkspace{"W1"}, PreparingReason::arranging},
        {commands::DeleteWorkspace{"main"}, PreparingReason::arranging},
        {commands::DeleteWorkspace{"W2"}, std::nullopt},
        {commands::DeleteWorkspace{"nowhere"}, std::nullopt},
        {commands::SetDisplayMode{"D1", DisplayMode::tiled}, std::nullopt},
        {commands::SetDisplayMode{"D1", DisplayMode::floating},
         PreparingReason::changingDisplayMode},
        {commands::SetDisplayMode{"D9", DisplayMode::tiled}, PreparingReason::changingDisplayMode},
        {commands::LoadWorkspace{"x"}, PreparingReason::restoringLayout},
        {commands::RestoreLayoutHistory{"x"}, PreparingReason::restoringLayout},
        {commands::TidyAllDisplays{}, PreparingReason::tidying},
        {commands::SwitchWorkspace{"W2"}, std::nullopt},
    };
    for (const auto& [command, reason] : cases) {
        EXPECT_EQ(OrvaneDaemonController::preparingReason(command, state), reason)
            << command.index();
    }
}

TEST(MenuBarTitleTest, NamesTheActiveWorkspace) {
    // Builds a state with just an active id and a list of workspaces, so ids that match nothing,
    // or match twice, can be tried without a daemon.
    auto state = [](std::string active,
                    std::vector<std::pair<std::string, std::string>> workspaces) {
        OrvaneState s;
        s.activeWorkspaceID = std::move(active);
        for (auto& [id, name] : workspaces) s.workspaces.push_back(Workspace{id, name, {}});
        return s;
    };
    EXPECT_EQ(OrvaneDaemonController::menuBarTitle(state("2", {{"1", "Main"}, {"2", "Dev"}})),
              "2 \u00B7 Dev");
    // An active id with no workspace behind it stands in for the missing name, so the title reads
    // "9 · 9" whether the list has other workspaces or is empty. When two share the id, the first
    // one gives the name.
    EXPECT_EQ(OrvaneDaemonController::menuBarTitle(state("9", {{"1", "Main"}})), "9 \u00B7 9");
    EXPECT_EQ(OrvaneDaemonController::menuBarTitle(state("9", {})), "9 \u00B7 9");
    EXPECT_EQ(OrvaneDaemonController::menuBarTitle(state("2", {{"2", "First"}, {"2", "Second"}})),
              "2 \u00B7 First");
}

}  // namespace
}  // namespace orvane
