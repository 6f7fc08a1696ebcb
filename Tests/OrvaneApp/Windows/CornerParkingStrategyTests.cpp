/*
 * Moves windows until a single point of them shows at a corner of their display, and checks which
 * windows count as parked, which frame is kept for the way back and which writes are issued. The
 * tests call park with window numbers and the frames known for them, then read the fake window
 * system's log and the strategy's own records. The window list is a fallback for frames the caller
 * does not know, and a counter shows when it was asked. After restoreAll or beginStopping, park
 * moves nothing.
 */
#include <gtest/gtest.h>

#include "Sim/ManualRuntime.h"
#include "TestSupport/FakeWindowSystem.h"
#include "TestSupport/FixedDisplayProvider.h"
#include "WindowList.h"
#include "Windows/CornerParkingStrategy.h"

namespace orvane {
namespace {

using Strings = std::vector<std::string>;
namespace key = platform::WindowList;

// Owner and layer stay fixed; the tests tell rows apart by number and bounds alone.
platform::PlistValue row(uint32_t id, const Rect& bounds) {
    return platform::PlistDict{
        {std::string(key::number), std::int64_t{id}},
        {std::string(key::ownerPID), 77},
        {std::string(key::layer), 0},
        {std::string(key::bounds), platform::PlistDict{{"X", bounds.x},
                                                       {"Y", bounds.y},
                                                       {"Width", bounds.width},
                                                       {"Height", bounds.height}}}};
}

// The laptop's right edge, x = 1440, is the external display's left edge, so what sticks out past
// the laptop's bottom-right corner lands on the external display down to y = 1080. The corner test
// depends on this adjacency.
const DisplayInfo laptop{"L", "Built-in", {0, 0, 1440, 900}, {0, 25, 1440, 875}, true};
const DisplayInfo external{"E", "External", {1440, 0, 1920, 1080}, {1440, 25, 1920, 1055}, false};

class CornerParkingStrategyTest : public ::testing::Test {
  protected:
    platform::ManualRuntime runtime;
    // Reads the manual clock and sleeps through the runtime, so a write latency passes in
    // simulated time. This also fixes the member order: runtime has to be built before ax, and
    // both before parking.
    testing::FakeWindowSystem ax{runtime.clock(), [this](double s) { runtime.sleepFor(s); }};
    testing::FixedDisplayProvider displays{{laptop}};
    platform::PlistArray listed;
    int listQueries = 0;
    CornerParkingStrategy parking{ax, displays,
                                  [this] {
                                      // Runs when a list is asked for, not when parking is built,
                                      // so a test can still fill listed in its body.
                                      ++listQueries;
                                      return listed;
                                  },
                                  runtime};
};

TEST_F(CornerParkingStrategyTest, ParksInTheBottomRightCornerAndRemembersTheFrame) {
    const Rect frame{100, 100, 800, 600};
    parking.park({5}, {{5, frame}});
    // One point stays visible each way: x = 0 + 1440 - 1 = 1439 and y = 0 + 900 - 1 = 899.
    EXPECT_EQ(ax.log(), Strings{"position 5 (1439, 899) lane -"});
    EXPECT_EQ(parking.allParkedWindowIDs(), std::set<uint32_t>{5});
    EXPECT_EQ(parking.framesBeforeParking(), (std::map<uint32_t, Rect>{{5, frame}}));
    EXPECT_EQ(listQueries, 0);

    // Parking again with the parked frame moves nothing and keeps the memory.
    ax.clearMoves();
    parking.park({5}, {{5, Rect{1439, 899, 800, 600}}});
    EXPECT_TRUE(ax.log().empty());
    EXPECT_EQ(parking.framesBeforeParking(), (std::map<uint32_t, Rect>{{5, frame}}));

    // Parking with a shown frame again replaces the memory and moves the window again.
    parking.park({5}, {{5, Rect{200, 100, 800, 600}}});
    EXPECT_EQ(ax.log(), Strings{"position 5 (1439, 899) lane -"});
    EXPECT_EQ(parking.framesBeforeParking().at(5), (Rect{200, 100, 800, 600}));
}

TEST_F(CornerParkingStrategyTest, CornerFollowsTheDisplayHoldingTheCentre) {
    displays.set({laptop, external});
    // Centre on the external display: its bottom-right corner.
    parking.park({1}, {{1, Rect{2000, 100, 800, 600}}});
    // The laptop's bottom-right corner would show on the external display: its bottom-left.
    parking.park({2}, {{2, Rect{100, 100, 800, 600}}});
    // Window 1 is centred at (2400, 400), so it goes to x = 1440 + 1920 - 1 = 3359 and y = 1079.
    // Window 2 is centred at (500, 400) on the laptop. At x = 1439 its 800 pt would reach across
    // the external display to 2239, so it goes left, to x = 0 - 800 + 1 = -799.
    EXPECT_EQ(ax.log(),
              (Strings{"position 1 (3359, 1079) lane -", "position 2 (-799, 899) lane -"}));
}

TEST_F(CornerParkingStrategyTest, WindowAlreadyOutOfSightIsMarkedButNotMovedNorRestored) {
    parking.park({3}, {{3, Rect{1439, 898, 800, 600}}});  // 2 pt showing
    EXPECT_TRUE(ax.log().empty());
    EXPECT_EQ(parking.allParkedWindowIDs(), std::set<uint32_t>{3});
    // With no frame remembered, restoreAll has nothing to write for this window and merely clears
    // its mark.
    EXPECT_TRUE(parking.framesBeforeParking().empty());
    parking.restoreAll();
    EXPECT_TRUE(ax.log().empty());
    EXPECT_TRUE(parking.allParkedWindowIDs().empty());
}

TEST_F(CornerParkingStrategyTest, UnknownFramesComeFromTheWindowList) {
    listed = {row(8, Rect{10, 10, 400, 300}), row(8, Rect{20, 30, 400, 300}),
              row(9, Rect{0, 0, 50, 50})};
    // One query covers both windows. Window 4 has a frame from neither source, so it stays
    // unmarked as well as unmoved.
    parking.park({8, 4}, {});
    EXPECT_EQ(listQueries, 1);
    EXPECT_EQ(ax.log(), Strings{"position 8 (1439, 899) lane -"});  // the later row won; 4 unlisted
    EXPECT_EQ(parking.allParkedWindowIDs(), std::set<uint32_t>{8});
    EXPECT_EQ(parking.framesBeforeParking().at(8), (Rect{20, 30, 400, 300}));
}

TEST_F(CornerParkingStrategyTest, RestoreAllPutsBackOnceAndForgottenWindowsStay) {
    parking.park(
        {1, 2, 3},
        {{1, Rect{0, 0, 500, 500}}, {2, Rect{10, 10, 500, 500}}, {3, Rect{20, 20, 500, 500}}});
    // Window 2 loses its mark through unpark, window 3 by missing from the set to keep. Naming 2
    // in that set does not mark it again, so just window 1 is left to restore.
    parking.unpark({2});
    parking.forgetAllExcept({1, 2});
    EXPECT_EQ(parking.allParkedWindowIDs(), std::set<uint32_t>{1});
    ax.clearMoves();
    parking.restoreAll();
    EXPECT_EQ(ax.log(), Strings{"frame 1 (0, 0, 500, 500) lane -"});
    ax.clearMoves();
    parking.restoreAll();
    EXPECT_TRUE(ax.log().empty());
    EXPECT_TRUE(parking.allParkedWindowIDs().empty());
}

TEST_F(CornerParkingStrategyTest, NothingIsParkedOnceShutdownHasBegun) {
    parking.beginStopping();
    parking.park({1}, {{1, Rect{0, 0, 500, 500}}});
    EXPECT_TRUE(ax.log().empty());
    EXPECT_TRUE(parking.allParkedWindowIDs().empty());
}

TEST_F(CornerParkingStrategyTest, RestoreWaitsForAParkAlreadyMovingItsWindows) {
    // A lane's park has marked its windows and is moving them when shutdown begins: the
    // restore must land after those moves, or a window stays in the corner after exit.
    ax.writeLatency = 0.02;
    ax.openWindow(1, Rect{0, 0, 500, 500});
    runtime.globalQueue(QualityOfService::userInteractive).async([this] {
        parking.park({1, 2}, {{1, Rect{0, 0, 500, 500}}, {2, Rect{50, 50, 500, 500}}});
    });
    // A write takes 20 ms of simulated time, so at 10 ms the move of window 2 has not begun.
    runtime.advance(0.01);  // the move of window 1 is under way
    parking.restoreAll();
    runtime.advance(1);
    EXPECT_EQ(ax.frame(1), (Rect{0, 0, 500, 500}));
    EXPECT_EQ(ax.frame(2), (Rect{50, 50, 500, 500}));
    // The order matters as much as the final frames: a restore that ran at 10 ms would be followed
    // by the pending move of window 2, which would undo it.
    EXPECT_EQ(ax.log(),
              (Strings{"position 1 (1439, 899) lane -", "position 2 (1439, 899) lane -",
                       "frame 1 (0, 0, 500, 500) lane -", "frame 2 (50, 50, 500, 500) lane -"}));
    // A park asked for after that moves nothing.
    parking.park({1}, {{1, Rect{0, 0, 500, 500}}});
    runtime.advance(1);
    EXPECT_EQ(ax.log().size(), 4u);
}

}  // namespace
}  // namespace orvane
