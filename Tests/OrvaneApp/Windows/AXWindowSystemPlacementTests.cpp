// Placement on the sim's call log: the order of writes in each situation, the read-back
// corrections, full screen and minimised windows, and "AXEnhancedUserInterface" in and
// outside application lanes.

#include "Windows/AXWindowSystem.h"

#include <gtest/gtest.h>

#include <cmath>

#include "SimWindowSystem.h"

namespace orvane {
namespace {

using namespace platform;

// Drives window placement against a simulated desktop with a second display at x 1440 to 3360, and
// judges it by three records: the log of accessibility calls, the frame the window ends up with,
// and the frames reported through onPlacementObserved. A test opens a window, places it, then
// compares the writes in order, because the same final frame can be reached by a wrong sequence.
// The log and the observed list both grow within a test, so they are cleared between placements
// that are judged separately.
struct Placement : ::testing::Test, SimWindowSystem {
    DisplayID right = desktop.addDisplay(SimDisplaySpec{{1440, 0, 1920, 1080}, "Right", "RIGHT"});
    Pid app = launch("com.example.editor");
    std::vector<std::tuple<std::uint32_t, Rect, Rect>> observed;

    void SetUp() override {
        windows.onPlacementObserved = [this](std::uint32_t w, const Rect& requested,
                                             const Rect& seen) {
            observed.emplace_back(w, requested, seen);
        };
    }
    // Opens a window of the editor and returns with an empty call log, so that writes() afterwards
    // holds just what the placement under test did. The drain comes before the clearing so that
    // work queued by the opening has run and its calls are cleared too. A maxSize makes the window
    // refuse larger sizes, which is how the correction tests get a frame that differs from the
    // request.
    WindowNumber openAt(Rect frame, std::optional<Size> maxSize = std::nullopt) {
        SimWindowSpec spec;
        spec.pid = app;
        spec.frame = frame;
        spec.maxSize = maxSize;
        const auto number = desktop.openWindow(spec);
        runtime.drain();
        desktop.clearAXCalls();
        return number;
    }
    /// The writes to the window, as "size 500x400" and "position (1, 2)".
    std::vector<std::string> writes() {
        std::vector<std::string> lines;
        // Reads are skipped, and a write is told apart by the type of its value: a point is a
        // position, a size is a size, and the rest is printed as the attribute's name with true or
        // false.
        for (const auto& call : desktop.axCalls()) {
            if (call.kind != AXCall::Kind::set) continue;
            if (auto p = axPoint(call.value))
                lines.push_back("position (" + text(p->x) + ", " + text(p->y) + ")");
            else if (auto s = axSize(call.value))
                lines.push_back("size " + text(s->width) + "x" + text(s->height));
            else
                lines.push_back(call.name + (axBool(call.value) == true ? " true" : " false"));
        }
        return lines;
    }
    // Drops the fraction, so expectations are written with whole points; 100.5 would print as 100.
    static std::string text(double v) { return std::to_string(static_cast<long long>(v)); }
};

TEST_F(Placement, TheOrderOfWritesFollowsTheSituation) {
    using Lines = std::vector<std::string>;
    struct Case {
        const char* name;
        Rect from;
        Rect to;
        Lines expected;
    };
    // The third case shows the intermediate size: going from 800x600 to 1000x400, the first write
    // takes the smaller of each dimension, 800x400, and the full width follows once the window has
    // moved. Parked windows skip that step. At (3359, 1079) an 800x600 window has its centre at
    // (3759, 1379), beyond the right display's corner at (3360, 1080), so it is sized once and
    // then moved, even when it grows.
    const Case cases[] = {
        {"shrinking on one display: size first",
         {100, 100, 800, 600},
         {50, 50, 400, 300},
         Lines{"size 400x300", "position (50, 50)"}},
        {"growing on one display: position first",
         {100, 100, 400, 300},
         {50, 50, 800, 600},
         Lines{"position (50, 50)", "size 800x600"}},
        {"to another display, shown: shrunk in place first",
         {100, 100, 800, 600},
         {1500, 50, 1000, 400},
         Lines{"size 800x400", "position (1500, 50)", "size 1000x400"}},
        // Parked in the far corner: its centre lies on no display.
        {"back from parking: size first",
         {3359, 1079, 800, 600},
         {1500, 50, 1000, 900},
         Lines{"size 1000x900", "position (1500, 50)"}},
        {"parked, centres on no display either way",
         {3359, 1079, 800, 600},
         {3359, -599, 900, 600},
         Lines{"size 900x600", "position (3359, -599)"}},
    };
    // A fresh window for each case keeps the starting frame exact. One report per placement is
    // expected, with requested and seen frames equal because nothing limits these windows.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto window = openAt(c.from);
        observed.clear();
        windows.setFrame(window, c.to);
        EXPECT_EQ(writes(), c.expected);
        EXPECT_EQ(desktop.frame(window), c.to);
        ASSERT_EQ(observed.size(), 1u);
        EXPECT_EQ(observed[0], std::tuple(window, c.to, c.to));
    }
}

TEST_F(Placement, AFrameThatCannotBeReadIsMovedBeforeItIsSized) {
    // Unreadable through an error, and through values no window has.
    const auto window = openAt({100, 100, 800, 600});
    // One failure is enough to spoil the read made before writing. With a readable frame this
    // would be a shrink, 800x600 to 400x300, and the size would go first; without one the position
    // leads.
    desktop.failCalls("AXPosition", AXError::cannotComplete, 1, app);
    windows.setFrame(window, {50, 50, 400, 300});
    EXPECT_EQ(writes(), (std::vector<std::string>{"position (50, 50)", "size 400x300"}));

    const auto broken = openAt({100, 100, 800, 600});
    // The position read succeeds here but yields NaN, which has to be treated like a failed read.
    // A comparison with NaN is false, so a frame accepted as it stands could not be sorted into
    // growing or shrinking.
    desktop.moveWindow(broken, {std::nan(""), 100, 800, 600});
    // Its window-list row is no window without finite bounds; the mover knows its owner.
    windows.rememberOwners({{broken, app}});
    desktop.clearAXCalls();
    windows.setFrame(broken, {50, 50, 400, 300});
    EXPECT_EQ(writes(), (std::vector<std::string>{"position (50, 50)", "size 400x300"}));
    EXPECT_EQ(desktop.frame(broken), (Rect{50, 50, 400, 300}));
}

TEST_F(Placement, ReadBackCorrections) {
    struct Case {
        const char* name;
        // Three ranges follow from the cases: a shortfall of 2 is accepted, 8 leads to a second
        // write of size and position, and 200 also to centring. The exact thresholds lie somewhere
        // between these values and are not pinned down here.
        double narrowerBy;  ///< how much the window's maximum width falls short of the target
        std::vector<std::string> expected;
        double x;
    };
    // Target (100, 50, 700, 500), growing from 400x300: position first.
    const std::vector<std::string> once{"position (100, 50)", "size 700x500"};
    const std::vector<std::string> twice{"position (100, 50)", "size 700x500", "size 700x500",
                                         "position (100, 50)"};
    const Case cases[] = {
        {"fits", 0, once, 100},
        {"2 pt narrower: within tolerance", 2, once, 100},
        {"8 pt narrower: written again, not centred", 8, twice, 100},
        {"200 pt narrower: written again and centred", 200,
         [&] {
             // Half of the missing width goes to the left: 100 + 200 / 2 = 200.
             auto lines = twice;
             lines.push_back("position (200, 50)");
             return lines;
         }(),
         200},
    };
    const Rect target{100, 50, 700, 500};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The maximum height of 800 is well above the target's 500, so the width alone falls
        // short. Starting at 400x300 keeps each case a growing one, which fixes the order of the
        // first two writes.
        const auto window = openAt({20, 20, 400, 300}, Size{700 - c.narrowerBy, 800});
        observed.clear();
        windows.setFrame(window, target);
        EXPECT_EQ(writes(), c.expected);
        // The report carries the frame after the corrections, not the first read-back: for 200 the
        // seen frame is (200, 50, 500, 500), while the requested one stays the target. A window
        // within tolerance is still reported with its real width, 698 for a shortfall of 2.
        const Rect seen{c.x, 50, 700 - c.narrowerBy, 500};
        EXPECT_EQ(desktop.frame(window), seen);
        ASSERT_EQ(observed.size(), 1u);
        EXPECT_EQ(observed[0], std::tuple(window, target, seen));
    }
}

TEST_F(Placement, ABatchWritesEveryFrameBeforeItReadsAnyBackAndMendsEachAsOne) {
    const auto fits = openAt({20, 20, 400, 300});
    // Can be at most 500 wide and is asked for 700, so it gets centred at 600 + (700 - 500) / 2 =
    // 700. The other window has no limit and must get no further writes.
    const auto narrow = openAt({30, 30, 400, 300}, Size{500, 800});
    desktop.clearAXCalls();
    observed.clear();
    windows.setFrames({{fits, {100, 50, 700, 500}}, {narrow, {600, 300, 700, 500}}});
    EXPECT_EQ(writes(),
              (std::vector<std::string>{
                  "position (100, 50)", "size 700x500", "position (600, 300)", "size 700x500",
                  // The read-backs: the narrow one is written again, then centred.
                  "size 700x500", "position (600, 300)", "position (700, 300)"}));
    EXPECT_EQ(desktop.frame(fits), (Rect{100, 50, 700, 500}));
    EXPECT_EQ(desktop.frame(narrow), (Rect{700, 300, 500, 500}));
    // Reports come in the order of the batch, one for each window, with the corrected frame for
    // the narrow one.
    EXPECT_EQ(observed, (std::vector<std::tuple<std::uint32_t, Rect, Rect>>{
                            {fits, {100, 50, 700, 500}, {100, 50, 700, 500}},
                            {narrow, {600, 300, 700, 500}, {700, 300, 500, 500}}}));
    EXPECT_FALSE(windows.movesWithoutWaitingOnApplications()) << "the sim's calls can wait";
}

TEST_F(Placement, AFrameUnreadableAfterPlacingIsNotReported) {
    const auto window = openAt({100, 100, 400, 300});
    // The application gives its position as a size: no frame can be read, before or after.
    ax.substitute(desktop.windowElement(window), "AXPosition", AXValue(Size{1, 2}));
    // The substituted value stays in place for the whole test, unlike a single failed call, so the
    // read before the writes and the read-back both fail. With no seen frame there is nothing
    // truthful to report, and observed stays empty.
    windows.setFrame(window, {0, 30, 500, 400});
    EXPECT_TRUE(observed.empty());
    // Without a read-back the position is written once more.
    EXPECT_EQ(writes(),
              (std::vector<std::string>{"position (0, 30)", "size 500x400", "position (0, 30)"}));
}

TEST_F(Placement, FullScreenAndMinimisedWindowsAreBroughtBackFirst) {
    SimWindowSpec spec;
    spec.pid = app;
    spec.fullScreen = true;
    const auto full = desktop.openWindow(spec);
    spec.fullScreen = false;
    spec.minimized = true;
    const auto minimized = desktop.openWindow(spec);
    desktop.clearAXCalls();

    windows.setFrame(full, {10, 30, 600, 400});
    // Leaving full screen needs exactly one wait before the window is placed. The list of sleeps
    // accumulates, so it is cleared before the minimised window, which must come back without a
    // wait.
    EXPECT_EQ(runtime.sleeps(), std::vector<double>{AXWindowSystem::fullScreenExitWait});
    EXPECT_EQ(writes().front(), "AXFullScreen false");
    EXPECT_FALSE(desktop.isFullScreen(full));
    EXPECT_EQ(desktop.frame(full), (Rect{10, 30, 600, 400}));

    desktop.clearAXCalls();
    runtime.clearSleeps();
    windows.setFrame(minimized, {10, 30, 600, 400});
    EXPECT_EQ(writes().front(), "AXMinimized false");
    EXPECT_FALSE(desktop.isMinimized(minimized));
    EXPECT_EQ(desktop.frame(minimized), (Rect{10, 30, 600, 400}));
    EXPECT_TRUE(runtime.sleeps().empty());

    // Full screen that cannot be left: no wait, placed anyway.
    spec.minimized = false;
    spec.fullScreen = true;
    const auto stuck = desktop.openWindow(spec);
    desktop.failCalls("AXFullScreen", AXError::cannotComplete, 1, app);
    // The substitute keeps the attribute reading true whatever is written, and the failed call
    // refuses the request to leave. Waiting would gain nothing then, so the placement goes
    // straight on and still writes the position once.
    ax.substitute(desktop.windowElement(stuck), "AXFullScreen", AXValue(true));
    desktop.clearAXCalls();
    windows.setFrame(stuck, {10, 30, 600, 400});
    EXPECT_TRUE(runtime.sleeps().empty());
    EXPECT_EQ(count("set " + std::to_string(stuck) + " AXPosition"), 1u);
}

TEST_F(Placement, AHiddenApplicationIsUnhiddenNotActivated) {
    const auto window = openAt({100, 100, 400, 300});
    desktop.hideApp(app);
    windows.setFrame(window, {0, 30, 500, 400});
    EXPECT_FALSE(desktop.runningApplication(app)->isHidden);
    EXPECT_FALSE(desktop.runningApplication(app)->isActive);
}

TEST_F(Placement, EnhancedUserInterfaceIsSwitchedOffOncePerLane) {
    const auto first = openAt({100, 100, 400, 300});
    const auto second = openAt({200, 200, 400, 300});
    const auto appElement = desktop.application(app);
    const std::string flag = "app " + std::to_string(app) + " AXEnhancedUserInterface";

    // Off: only read, in a lane and outside; never written.
    windows.inLane(app, [&] { windows.setFrame(first, {0, 30, 500, 400}); });
    windows.setFrame(second, {500, 30, 500, 400});
    EXPECT_EQ(log(flag), (std::vector<std::string>{"copy " + flag + " false -> success",
                                                   "copy " + flag + " false -> success"}));

    desktop.setAttribute(appElement, "AXEnhancedUserInterface", AXValue(true));
    desktop.clearAXCalls();
    // Outside a lane the placement does its own bracketing: read, switch off, move and size,
    // switch on. Restoring has to be the last write, or the application would be left without the
    // setting it had.
    windows.setFrame(first, {0, 30, 600, 400});
    const std::string w = std::to_string(first);
    EXPECT_EQ(log("copy " + flag), std::vector<std::string>{"copy " + flag + " true -> success"});
    EXPECT_EQ(log("set "), (std::vector<std::string>{"set " + flag + " false -> success",
                                                     "set " + w + " AXPosition (0, 30) -> success",
                                                     "set " + w + " AXSize 600x400 -> success",
                                                     "set " + flag + " true -> success"}));

    // A lane reads it once around all its placements; the placements inside only look at
    // the thread's mark. A lane of another application does not count.
    desktop.clearAXCalls();
    windows.inLane(app, [&] {
        windows.setFrame(first, {0, 30, 700, 400});
        windows.setPosition(second, 900, 30);
        // Ending this nested lane must leave the outer lane's mark standing. Otherwise the next
        // setFrame would switch the attribute itself and add further lines for this application to
        // the log.
        windows.inLane(app + 1, [] {});
        windows.setFrame(second, {700, 30, 700, 400});
    });
    EXPECT_EQ(log(flag), (std::vector<std::string>{"copy " + flag + " true -> success",
                                                   "set " + flag + " false -> success",
                                                   "set " + flag + " true -> success"}));
    // The first and last calls of the whole log belong to the attribute, so all placements of the
    // lane lie between switching off and restoring.
    EXPECT_EQ(desktop.axLog().front(), "copy " + flag + " true -> success");
    EXPECT_EQ(desktop.axLog().back(), "set " + flag + " true -> success");
    EXPECT_EQ(desktop.frame(second), (Rect{700, 30, 700, 400}));
    // The lane is over: a placement switches the attribute itself again.
    desktop.clearAXCalls();
    windows.setPosition(second, 10, 30);
    // Three calls: the read, the write of false and the write of true.
    EXPECT_EQ(count(flag), 3u);
}

TEST_F(Placement, SetPositionOnlyMoves) {
    const auto window = openAt({100, 100, 400, 300});
    // The target reaches past the bottom of the right display, 1000 + 300 = 1300 against 1080, and
    // is written as given. Parking depends on this: no read, no correction and no report, just one
    // write.
    windows.setPosition(window, 3000, 1000);
    EXPECT_EQ(writes(), std::vector<std::string>{"position (3000, 1000)"});
    EXPECT_EQ(count("copy " + std::to_string(window)), 0u);
    EXPECT_TRUE(observed.empty());
    EXPECT_EQ(desktop.frame(window), (Rect{3000, 1000, 400, 300}));
}

}  // namespace
}  // namespace orvane
