/*
 * Drives WindowMover on a manually advanced clock, so the start and end of each move can be
 * compared as exact milliseconds. A test builds a table of window records, passes moves to run or
 * enqueue, and then reads the list of moves kept by the fake window system. The fake's write
 * latency and extra delays sleep on the same runtime, which is how one application's lane is made
 * slower than another's. The signpost log shows how many runs took place, since a run leaves one
 * begin and one end.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Diagnostics/Perf.h"
#include "Sim/ManualRuntime.h"
#include "Sim/SimDesktop.h"
#include "TestSupport/FakeWindowSystem.h"
#include "TestSupport/FixedDisplayProvider.h"
#include "TestSupport/TemporaryDirectory.h"
#include "WindowList.h"
#include "Windows/CornerParkingStrategy.h"
#include "Windows/WindowMover.h"

namespace orvane {
namespace {

using Strings = std::vector<std::string>;
namespace key = platform::WindowList;

// Parked windows are expected at 1439, 899 in the tests below, one point inside the right and
// bottom edges of this 1440 by 900 display. A change to this frame changes those expected strings.
const DisplayInfo laptop{"L", "Built-in", {0, 0, 1440, 900}, {0, 25, 1440, 875}, true};
const Rect shown{100, 100, 800, 600};

// The lock covers events because intervals may begin and end on threads other than the test's. The
// tests read events without it, after run has returned or the queue is drained.
class CountingLog final : public SignpostLog {
  public:
    bool isEnabled() const override { return true; }
    std::uint64_t makeSignpostID() override { return ++ids; }
    void beginInterval(std::string_view name, std::uint64_t, std::string_view) override {
        std::lock_guard guard(mutex);
        events.push_back("begin " + std::string(name));
    }
    void endInterval(std::string_view name, std::uint64_t, std::string_view) override {
        std::lock_guard guard(mutex);
        events.push_back("end " + std::string(name));
    }
    std::atomic<std::uint64_t> ids{0};
    std::mutex mutex;
    Strings events;
};

class WindowMoverTest : public ::testing::Test {
  protected:
    // Members are built before this body runs, so trace already holds the marker's path when the
    // file is created.
    WindowMoverTest() {
        testing::writeFileText(folder.path() / "marker", "");
        Perf::setLog(&signposts);
    }
    ~WindowMoverTest() override {
        runtime.advance(10);  // lets lanes still running finish while the mover exists
        // Perf was given the address of signposts, so it is cleared here while that member still
        // exists, and after the advance, so that late lanes still find a log.
        Perf::setLog(nullptr);
    }

    WindowRecord record(uint32_t id, int32_t pid, Rect frame = shown) {
        WindowRecord r;
        r.id = id;
        r.pid = pid;
        r.frame = frame;
        return r;
    }
    /// The moves as "<ms> <move>", the time rounded to whole milliseconds.
    Strings timeline() const {
        Strings lines;
        for (const auto& move : ax.moves())
            lines.push_back(std::to_string(std::lround(move.atMs)) + " " + move.describe());
        return lines;
    }
    double nowMs() { return runtime.clock().uptimeSeconds() * 1000 - startMs; }

    // The order of declaration matters: later members are built from earlier ones, and destruction
    // runs backwards, so mover goes before the fakes it uses.
    testing::TemporaryDirectory folder;
    platform::ManualRuntime runtime;
    platform::SimDesktop sim{runtime};
    double startMs = runtime.clock().uptimeSeconds() * 1000;
    testing::FakeWindowSystem ax{runtime.clock(), [this](double s) { runtime.sleepFor(s); }};
    testing::FixedDisplayProvider displays{{laptop}};
    platform::PlistArray listed;
    int listQueries = 0;
    WindowListRows rows = [this] {
        ++listQueries;
        return listed;
    };
    CornerParkingStrategy parking{ax, displays, rows, runtime};
    InputTrace trace{(folder.path() / "marker").string(), (folder.path() / "trace.log").string(),
                     runtime.clock()};
    CountingLog signposts;
    // The lane callback runs its body inside ax.inLane, which puts "lane 10" into the expected
    // strings; a move made outside it shows "lane -".
    WindowMover mover{ax,
                      parking,
                      [this](int32_t pid, const std::function<void()>& body) { ax.inLane(pid, body); },
                      runtime,
                      rows,
                      sim,
                      trace};
    std::shared_ptr<Scheduler> axQueue =
        runtime.serialQueue("com.kelvora.orvane.ax", QualityOfService::userInteractive);
};

TEST_F(WindowMoverTest, LanesPlaceInParallelAndParkOnlyAfterEveryPlace) {
    ax.writeLatency = 0.005;  // a frame takes 10 ms, a park 5 ms
    WindowTable known{
        {1, record(1, 10)}, {2, record(2, 10)}, {3, record(3, 20)}, {4, record(4, 20)}};
    mover.run({WindowMove::park(2), WindowMove::place(1, Rect{0, 0, 10, 10}),
               WindowMove::place(3, Rect{5, 5, 20, 20}), WindowMove::place(4, Rect{1, 1, 30, 30})},
              known);
    EXPECT_EQ(timeline(),
              (Strings{"0 frame 1 (0, 0, 10, 10) lane 10", "0 frame 3 (5, 5, 20, 20) lane 20",
                       "10 frame 4 (1, 1, 30, 30) lane 20",
                       // Lane 10 was done at 10 ms, but parks wait for lane 20.
                       "20 position 2 (1439, 899) lane 10"}));
    // Two frames of 10 ms in the longer lane plus one park of 5 ms; one after another, the four
    // moves would take 35 ms.
    EXPECT_EQ(nowMs(), 25);
    EXPECT_EQ(ax.rememberedOwners(),
              (std::map<uint32_t, int32_t>{{1, 10}, {2, 10}, {3, 20}, {4, 20}}));
    EXPECT_EQ(listQueries, 0);  // every window had a record
    EXPECT_EQ(signposts.events, (Strings{"begin WindowMoves", "end WindowMoves"}));
}

TEST_F(WindowMoverTest, MovesThatNeverWaitOnAnApplicationRunAsOneBatchOnTheRunsThread) {
    ax.withoutWaiting = true;
    ax.writeLatency = 0.005;
    WindowTable known{
        {1, record(1, 10)}, {2, record(2, 10)}, {3, record(3, 20)}, {4, record(4, 30)}};
    mover.run({WindowMove::park(2), WindowMove::place(1, Rect{0, 0, 10, 10}), WindowMove::park(4),
               WindowMove::place(3, Rect{5, 5, 20, 20})},
              known);
    // No lane threads: every place in one call, then every park, all on this thread.
    EXPECT_EQ(timeline(),
              (Strings{"0 frame 1 (0, 0, 10, 10) lane -", "10 frame 3 (5, 5, 20, 20) lane -",
                       "20 position 2 (1439, 899) lane -", "25 position 4 (1439, 899) lane -"}));
    EXPECT_EQ(ax.frameBatches, 1);
    // Here the times add up instead of overlapping: two frames until 20 ms, then parks at 20 and
    // 25 ms. Within each kind the order of the batch holds.
    EXPECT_EQ(nowMs(), 30);
    EXPECT_EQ(signposts.events, (Strings{"begin WindowMoves", "end WindowMoves"}));

    // Parks alone make no place call.
    ax.clearMoves();
    mover.run({WindowMove::park(1)}, known);
    EXPECT_EQ(timeline(), (Strings{"30 position 1 (1439, 899) lane -"}));
    EXPECT_EQ(ax.frameBatches, 1);
}

TEST_F(WindowMoverTest, ParksOnlyRunAtOnceSideBySide) {
    ax.writeLatency = 0.005;
    WindowTable known{{1, record(1, 10)}, {2, record(2, 20)}, {3, record(3, 30)}};
    mover.run({WindowMove::park(1), WindowMove::park(2), WindowMove::park(3)}, known);
    auto lines = timeline();
    std::sort(lines.begin(), lines.end());  // side by side: no order among the lanes
    EXPECT_EQ(lines,
              (Strings{"0 position 1 (1439, 899) lane 10", "0 position 2 (1439, 899) lane 20",
                       "0 position 3 (1439, 899) lane 30"}));
    // One park's 5 ms, not the 15 ms that three in a row would take.
    EXPECT_EQ(nowMs(), 5);
}

TEST_F(WindowMoverTest, OwnersOfWindowsWithoutRecordComeFromTheWindowList) {
    auto row = [](uint32_t id, int32_t pid) {
        return platform::PlistValue(platform::PlistDict{
            {std::string(key::number), std::int64_t{id}},
            {std::string(key::ownerPID), pid},
            {std::string(key::layer), 0},
            {std::string(key::bounds),
             platform::PlistDict{{"X", 0.0}, {"Y", 0.0}, {"Width", 10.0}, {"Height", 10.0}}}});
    };
    listed = {row(9, 77), row(9, 78), row(1, 99)};
    WindowTable known{{1, record(1, 10)}};
    mover.run(
        {WindowMove::place(1, shown), WindowMove::place(9, shown), WindowMove::place(5, shown)},
        known);
    // The record wins over the list, the first row over later ones; 5 has no owner at all.
    EXPECT_EQ(ax.log(), (Strings{"frame 1 (100, 100, 800, 600) lane 10",
                                 "frame 9 (100, 100, 800, 600) lane 77",
                                 "frame 5 (100, 100, 800, 600) lane -"}));
    // One read serves both windows without a record, 9 and 5.
    EXPECT_EQ(listQueries, 1);
    EXPECT_EQ(ax.rememberedOwners(), (std::map<uint32_t, int32_t>{{1, 10}, {9, 77}}));
}

TEST_F(WindowMoverTest, BatchesEnqueuedBeforeTheRunJoinItInOrder) {
    WindowTable known{{1, record(1, 10)}, {2, record(2, 10)}};
    // Nothing runs before the drain, so the next batch joins the moves that the run posted here
    // will take.
    mover.enqueue({WindowMove::place(2, Rect{0, 0, 20, 20})}, known, *axQueue);
    // Window 2 is placed again here: its 20 by 20 frame is dropped, and the 30 by 30 one is
    // written after window 1, at the later move's position in the order.
    mover.enqueue(
        {WindowMove::place(1, Rect{0, 0, 10, 10}), WindowMove::place(2, Rect{0, 0, 30, 30})}, known,
        *axQueue);
    mover.enqueue({}, known, *axQueue);
    Strings seenByLaterWork;
    axQueue->async([&] { seenByLaterWork = ax.log(); });
    runtime.drain();
    const Strings expected{"frame 1 (0, 0, 10, 10) lane 10", "frame 2 (0, 0, 30, 30) lane 10"};
    EXPECT_EQ(ax.log(), expected);
    EXPECT_EQ(seenByLaterWork, expected);
    EXPECT_EQ(signposts.events, (Strings{"begin WindowMoves", "end WindowMoves"}));

    // A batch after that run took its moves posts the next run.
    mover.enqueue({WindowMove::park(1)}, known, *axQueue);
    runtime.drain();
    EXPECT_EQ(signposts.events.size(), 4u);
    EXPECT_EQ(ax.log().back(), "position 1 (1439, 899) lane 10");
}

TEST_F(WindowMoverTest, SlowLaneParksItsOwnWindowsAfterItsLastPlace) {
    // A frame costs twice this latency, 2 ms, so the extra 398 ms below makes 400.
    ax.writeLatency = 0.001;
    ax.setExtraDelay(1, 0.398);  // lane 10 places for 400 ms
    WindowTable known{
        {1, record(1, 10)}, {2, record(2, 10)}, {3, record(3, 20)}, {4, record(4, 20)}};
    Strings seenAtReturn;
    double returnedAtMs = 0;
    mover.enqueue({WindowMove::place(1, shown), WindowMove::park(2), WindowMove::place(3, shown),
                   WindowMove::park(4)},
                  known, *axQueue);
    axQueue->async([&] {
        returnedAtMs = nowMs();
        seenAtReturn = timeline();
    });
    runtime.drain();
    // Lane 20 placed at once but parked only when the reveal wait ran out.
    EXPECT_EQ(seenAtReturn, (Strings{"0 frame 3 (100, 100, 800, 600) lane 20",
                                     "250 position 4 (1439, 899) lane 20"}));
    // The wait ended at 250 ms and the park of window 4 took 1 ms. The run does not stay for lane
    // 10, whose place of window 1 is still going and so is not yet listed.
    EXPECT_EQ(returnedAtMs, 251);
    runtime.advance(1);
    // Moves are listed as they finish but show the time they began: frame 1 started at 0 and ended
    // at 400 ms, so it follows the park of 250 ms.
    EXPECT_EQ(
        timeline(),
        (Strings{"0 frame 3 (100, 100, 800, 600) lane 20", "250 position 4 (1439, 899) lane 20",
                 "0 frame 1 (100, 100, 800, 600) lane 10", "400 position 2 (1439, 899) lane 10"}));
}

TEST_F(WindowMoverTest, HandedOverParkSkipsAWindowALaterRunPlacedAgain) {
    // Switching away and straight back: run 1 hides window 2 behind a slow lane of the same
    // app, run 2 shows window 2 again before that lane gets to its parks.
    ax.setExtraDelay(1, 0.4);
    WindowTable known{{1, record(1, 10)}, {2, record(2, 10)}, {3, record(3, 10)}};
    mover.enqueue({WindowMove::place(1, shown), WindowMove::park(2), WindowMove::park(3)}, known,
                  *axQueue);
    runtime.drain();  // run 1 returned at 250 ms, its parks handed over to the lane
    mover.enqueue({WindowMove::place(2, Rect{0, 0, 640, 480})}, known, *axQueue);
    runtime.advance(1);
    // At 400 ms the lane has two parks left but carries out just the one for window 3. Parking
    // window 2 then would hide what run 2 showed at 250 ms.
    EXPECT_EQ(timeline(), (Strings{"250 frame 2 (0, 0, 640, 480) lane 10",
                                   "0 frame 1 (100, 100, 800, 600) lane 10",
                                   "400 position 3 (1439, 899) lane 10"}));
    EXPECT_EQ(ax.frame(2), (Rect{0, 0, 640, 480}));
    EXPECT_EQ(parking.allParkedWindowIDs(), std::set<uint32_t>{3});
}

TEST_F(WindowMoverTest, BatchesOfEightOrMoreWriteOneTraceLine) {
    const auto slow = sim.launchApp({.name = "Slow"});
    ax.writeLatency = 0.001;
    ax.setExtraDelay(1, 0.018);
    WindowTable known;
    std::vector<WindowMove> batch;
    for (uint32_t id = 1; id <= 8; ++id) {
        known.insert_or_assign(id, record(id, id <= 4 ? slow : 4242));
        batch.push_back(WindowMove::place(id, shown));
    }
    // Seven moves, one below the limit, so the single line counted later must come from the batch
    // of eight.
    mover.run(std::vector<WindowMove>(batch.begin(), batch.begin() + 7), known);
    ax.setExtraDelay(1, 0.018);
    mover.run(batch, known);
    trace.flush();
    const auto text = testing::readFileText(folder.path() / "trace.log");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    // Lane Slow takes four frames of 2 ms and 18 ms extra, 26 ms in all, against 8 ms for the
    // other lane. With no parks in the batch, the reveal time equals that of the slowest lane.
    EXPECT_NE(text.find(" moves: 8 in 2 lanes, revealed in 26 ms, slowest Slow 26 ms\n"),
              std::string::npos)
        << text;
}

}  // namespace
}  // namespace orvane
