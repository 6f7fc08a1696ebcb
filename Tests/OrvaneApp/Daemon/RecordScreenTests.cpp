// The controller's display recording against the simulated desktop on virtual time: the
// answer, the capped run, the frames on disk and the trace line; and the live snapshot's
// pruning of the remembered see-through windows.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "Capture/BackdropCapture.h"
#include "Daemon/DaemonConfiguration.h"
#include "Daemon/DaemonServices.h"
#include "Daemon/Desktop/DesktopFollower.h"
#include "Daemon/Diagnostics/DiagnosticsRequests.h"
#include "Daemon/OrvaneDaemonController.h"
#include "Diagnostics/InputTrace.h"
#include "Persistence/CheckpointStore.h"
#include "QuietDaemonServices.h"
#include "Sim/FakeProcesses.h"
#include "Sim/ManualRuntime.h"
#include "Sim/RecordingUI.h"
#include "Sim/SimCaptureService.h"
#include "Sim/SimDesktop.h"
#include "TestSupport/FixedDisplayProvider.h"
#include "TestSupport/StateBuilder.h"
#include "TestSupport/StaticWindowSystem.h"
#include "TestSupport/TemporaryDirectory.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using namespace orvane::testing;

/// One sim display of 1512 × 982 whose stream gives the frames a test scripts; windows 101
/// and 102 tiled in the model. Every test lets the recordings it starts finish, so that
/// nothing of the fixture is used after it is gone.
class RecordScreenTest : public ::testing::Test {
  protected:
    // The see-through set is reached through static calls and so outlives a single fixture. It is
    // emptied here and again in the destructor, under its lock, so that window numbers from one
    // test cannot turn up in the next.
    RecordScreenTest() {
        // Members are built before this body runs, so the trace already exists when its marker
        // file appears, but no controller has been started yet.
        writeFileText(folder.path() / "marker", "");
        desktop.addDisplay({{0, 0, 1512, 982}, "Main", "D1"});
        // The platform keeps only the address of the service, which is a member of the same
        // fixture. It has to be set before start() hands the platform to the controller.
        platform.capture = &service;
        std::lock_guard guard(BackdropCapture::lock());
        BackdropCapture::seeThrough().clear();
    }
    ~RecordScreenTest() override {
        std::lock_guard guard(BackdropCapture::lock());
        BackdropCapture::seeThrough().clear();
    }

    // The tree and the window records name the same two windows, so the model agrees with itself
    // from the start: 101 in the left leaf, 102 in the right, split at 0.5.
    static OrvaneState startState() {
        return StateBuilder()
            .display("D1")
            .workspace("W1", "Main")
            .tree("W1", "D1", hsplit("S", 0.5, leaf("A", {101}), leaf("B", {102})))
            .windows("W1", "D1", {101, 102})
            .build();
    }

    // The live windows and the displays are derived from the very state the controller gets, so
    // what it observes matches its model. The state is moved in the last statement, after
    // everything that reads it.
    std::shared_ptr<OrvaneDaemonController> start() {
        OrvaneState state = startState();
        windowSystem->live = observed(state);
        displays->set(state.displays);
        DaemonServices services = quietDaemonServices(platform, windowSystem, displays);
        services.trace = &trace;
        auto store = std::make_shared<CheckpointStore>(folder.path() / "data");
        return OrvaneDaemonController::start(
            services, {(folder.path() / "d.sock").string(), folder.path() / "data", true, false},
            store, std::move(state));
    }

    // Passes the display and the seconds on unchanged, so any limit a test sees comes from the
    // controller. The answer comes back before virtual time moves; a test must advance the runtime
    // to get frames.
    IPCResponse record(OrvaneDaemonController& controller, int64_t display, double seconds) {
        return controller.handle(
            IPCRequest{"r1", commands::RecordScreen{recording.string(), display, seconds}});
    }

    // A directory iterator gives no fixed order, so the names are sorted; being zero-padded, they
    // then stand in time order. The iterator throws if the directory does not exist, so this is
    // for use after a recording has run.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(recording))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Flushes first so that lines already traced are in the file when it is read. A log that does
    // not exist yet reads as empty text, and the search for a line then simply fails.
    std::string traced() {
        trace.flush();
        return fs::exists(folder.path() / "trace.log") ? readFileText(folder.path() / "trace.log")
                                                       : std::string();
    }

    // One grey surface shared by all scripted frames: the tests tell frames apart by time, not by
    // content.
    platform::SharedSurface picture = [] {
        auto surface = platform::Surface::make(96, 62);
        std::memset(surface->baseAddress(), 0x80, surface->allocationSize());
        return surface;
    }();

    // Declared first because the paths below are built from it, and therefore destroyed last,
    // after the trace that writes into it.
    TemporaryDirectory folder;
    fs::path recording = folder.path() / "rec";
    InputTrace trace{(folder.path() / "marker").string(), (folder.path() / "trace.log").string(),
                     SystemClock::shared()};
    // The order of these members matters: the desktop takes the runtime, the service takes both,
    // and the platform refers to all of them, so each is built after what it uses.
    platform::ManualRuntime runtime;
    platform::SimDesktop desktop{runtime};
    platform::SimCaptureService service{desktop, runtime};
    platform::RecordingUI ui;
    platform::FakeProcesses processes;
    platform::Platform platform{desktop,   desktop, desktop, desktop, desktop,
                                processes, runtime, ui,      desktop};
    std::shared_ptr<StaticWindowSystem> windowSystem = std::make_shared<StaticWindowSystem>();
    std::shared_ptr<FixedDisplayProvider> displays = std::make_shared<FixedDisplayProvider>();
};

// A whole number keeps one decimal, 0.1 is not spelled out to its full binary value, and a very
// large number takes the exponent form. Zero and negative lengths are repeated as asked.
TEST(RecordingMessage, KeepsTheRequestedSecondsInTheirShortestForm) {
    const std::vector<std::pair<double, std::string>> cases{
        {45, "45.0"}, {2.5, "2.5"}, {0, "0.0"}, {-5, "-5.0"}, {0.1, "0.1"}, {1e16, "1e+16"}};
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(DiagnosticsRequests::recordingMessage(3, seconds),
                  "Recording display 3 for " + text + " s");
}

TEST_F(RecordScreenTest, AnswersAtOnceAndRecordsAtMostThirtySecondsOnATaskOfItsOwn) {
    service.scriptStream({{picture, 0.0, platform::StreamSample::complete},
                          {picture, 0.1, 1},  // not complete: skipped
                          {picture, 0.5, platform::StreamSample::complete},
                          {picture, 29.5, platform::StreamSample::complete},
                          {picture, 35.0, platform::StreamSample::complete}});
    auto controller = start();
    // Forgets the sleeps made while starting, so that the list checked below holds the recording's
    // own.
    runtime.clearSleeps();

    auto answer = record(*controller, 0, 45);
    EXPECT_TRUE(answer.ok);
    EXPECT_EQ(answer.id, "r1");
    EXPECT_EQ(answer.message, "Recording display 0 for 45.0 s");
    EXPECT_FALSE(fs::exists(recording));  // nothing of the recording ran yet

    // Sixty virtual seconds go past both the stop at 30 s and the last scripted frame at 35 s.
    runtime.advance(60);
    EXPECT_EQ(runtime.sleeps(), std::vector<double>{30});
    // The frame at 35 s came after the stop at 30 s.
    EXPECT_EQ(files(), (std::vector<std::string>{"00000.jpg", "00500.jpg", "29500.jpg"}));
    const auto configuration = service.lastStreamConfiguration();
    ASSERT_TRUE(configuration);
    // The stream is narrower than the display and keeps its shape: 982 × 960 / 1512 is about
    // 623.5, which becomes 623.
    EXPECT_EQ(configuration->width, 960);
    EXPECT_EQ(configuration->height, 623);
    // Five frames were scripted; the incomplete one and the one after the stop are not counted.
    EXPECT_NE(traced().find("record " + recording.string() + ": 3 frames written\n"),
              std::string::npos)
        << traced();
    controller->shutdown();
}

TEST_F(RecordScreenTest, AShortRecordingKeepsItsLength) {
    service.scriptStream({{picture, 1.0, platform::StreamSample::complete},
                          {picture, 3.0, platform::StreamSample::complete}});
    auto controller = start();
    runtime.clearSleeps();
    EXPECT_EQ(record(*controller, 0, 2.5).message, "Recording display 0 for 2.5 s");
    runtime.advance(10);
    EXPECT_EQ(runtime.sleeps(), std::vector<double>{2.5});
    // The name counts milliseconds from the first frame, not from the start: the frame at 1.0 s is
    // 00000. The one at 3.0 s comes after the stop at 2.5 s.
    EXPECT_EQ(files(), std::vector<std::string>{"00000.jpg"});
    controller->shutdown();
}

TEST_F(RecordScreenTest, AMissingDisplayIsAnsweredAsStartedAndTracedAsMissing) {
    auto controller = start();
    // Displays are numbered from 0, so 1 is just past the only one. The low 32 bits of 1 << 40 are
    // all zero, so a number cut to 32 bits would wrongly find display 0.
    for (const int64_t display : {int64_t{1}, int64_t{1} << 40}) {
        auto answer = record(*controller, display, 2);
        EXPECT_TRUE(answer.ok);
        runtime.advance(5);
        EXPECT_NE(traced().find("record " + recording.string() + ": no display " +
                                std::to_string(display) + "\n"),
                  std::string::npos)
            << traced();
    }
    // The directory is there although no frame was written; otherwise the listing itself would
    // throw.
    EXPECT_TRUE(files().empty());
    controller->shutdown();
}

TEST_F(RecordScreenTest, WithoutScreenCaptureAccessNothingStarts) {
    auto controller = start();
    desktop.setScreenCaptureAccess(false);
    // An unchanged count of pending work shows that the refusal came before anything was queued.
    const auto pendingBefore = runtime.pendingCount();
    auto answer = record(*controller, 0, 5);
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.error, "Tindra lacks Screen Recording permission");
    EXPECT_FALSE(answer.message);
    EXPECT_EQ(runtime.pendingCount(), pendingBefore);
    runtime.advance(10);
    EXPECT_FALSE(fs::exists(recording));
    controller->shutdown();
}

TEST_F(RecordScreenTest, ALiveSnapshotForgetsSeeThroughWindowsThatAreGone) {
    auto controller = start();
    {
        std::lock_guard guard(BackdropCapture::lock());
        BackdropCapture::seeThrough() = {101, 103, 999};
    }
    // 103 is on screen but not yet in the model; 999 is gone.
    auto live = observed(startState());
    // Copies the record of a live window and gives it a new number, which yields a complete record
    // for 103.
    live.push_back(live.front());
    live.back().id = 103;
    controller->desktop().applyLiveSnapshot(startState().displays, live);
    {
        std::lock_guard guard(BackdropCapture::lock());
        EXPECT_EQ(BackdropCapture::seeThrough(), (std::set<platform::WindowNumber>{101, 103}));
    }
    controller->shutdown();
}

}  // namespace
}  // namespace orvane
