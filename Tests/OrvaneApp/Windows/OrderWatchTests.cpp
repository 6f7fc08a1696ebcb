// The order watch over the sim: its heartbeat, one check per turn of triggers, the list of
// windows it asks the window server to report on, and its statistics line.

#include "Windows/OrderWatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Sim/ManualRuntime.h"
#include "Sim/SimDesktop.h"
#include "TestSupport/TemporaryDirectory.h"
#include "WindowList.h"

namespace orvane {
namespace {

using namespace platform;
using Strings = std::vector<std::string>;

std::vector<ListedWindow> onScreen(SimDesktop& desktop) {
    std::vector<ListedWindow> windows;
    const auto rows = desktop.copyWindowInfo(
        WindowList::optionOnScreenOnly | WindowList::optionExcludeDesktopElements, 0);
    for (const auto& row : rows.value_or(PlistArray{}))
        if (auto window = ListedWindow::fromRow(row)) windows.push_back(*window);
    return windows;
}

struct Watched : ::testing::Test {
    Watched() { testing::writeFileText(folder.path() / "marker", ""); }

    testing::TemporaryDirectory folder;
    ManualRuntime runtime;
    SimDesktop desktop{runtime};
    DisplayID display = desktop.addDisplay(SimDisplaySpec{});
    Pid app = desktop.launchApp(SimAppSpec{});
    InputTrace trace{(folder.path() / "marker").string(), (folder.path() / "trace.log").string(),
                     runtime.clock()};
    int checks = 0;
    /// How many window lists the watch asked for.
    int listQueries = 0;
    /// The sim's watched list as each check saw it.
    std::vector<std::vector<WindowNumber>> watchedAtCheck;
    std::unique_ptr<WindowServerEvents> events;
    std::unique_ptr<OrderWatch> watch;

    void make(bool withEvents = true) {
        watch.reset();
        if (!withEvents) desktop.setSkyLightAvailable(false);
        events = std::make_unique<WindowServerEvents>(desktop.loadSkyLight(), runtime.mainQueue());
        watch = std::make_unique<OrderWatch>(
            [this] {
                ++checks;
                watchedAtCheck.push_back(desktop.watchedWindows());
            },
            *events, desktop, runtime,
            [this] {
                ++listQueries;
                return onScreen(desktop);
            },
            trace);
    }
    WindowNumber open(Pid pid, Rect frame = Rect{100, 100, 400, 300}, std::int64_t layer = 0) {
        SimWindowSpec spec;
        spec.pid = pid;
        spec.frame = frame;
        spec.layer = layer;
        return desktop.openWindow(spec);
    }
    Strings traceLines() {
        trace.flush();
        Strings lines;
        std::string text = testing::readFileText(folder.path() / "trace.log");
        std::size_t start = 0;
        while (start < text.size()) {
            auto end = text.find('\n', start);
            // Drop the time stamp before the first blank.
            auto line = text.substr(start, end - start);
            lines.push_back(line.substr(line.find(' ') + 1));
            start = end + 1;
        }
        return lines;
    }
};

TEST_F(Watched, HeartbeatIsSlowWithServerEventsAndQuickWithout) {
    for (bool withEvents : {true, false}) {
        SCOPED_TRACE(withEvents ? "with events" : "without events");
        make(withEvents);
        checks = 0;
        runtime.drain();
        watch->start();
        EXPECT_EQ(watch->heartbeat(), withEvents ? 2.0 : 0.25);
        runtime.advance(1.9);
        EXPECT_EQ(checks, withEvents ? 0 : 7);
        runtime.advance(4.1);  // 6 s in all
        EXPECT_EQ(checks, withEvents ? 3 : 24);
        EXPECT_EQ(watch->checks(), checks);
        watch->stop();
        runtime.advance(10);
        EXPECT_EQ(checks, withEvents ? 3 : 24);
    }
}

TEST_F(Watched, StartingTwiceKeepsTheFirstTimerAndItsCounters) {
    make();
    watch->start();
    runtime.advance(3);  // one beat, at 2 s
    watch->start();
    EXPECT_EQ(watch->checks(), 1);
    runtime.advance(1);  // the first timer's second beat, at 4 s
    EXPECT_EQ(checks, 2);
    EXPECT_EQ(watch->checks(), 2);
}

TEST_F(Watched, EveryTriggerOfOneTurnGivesOneCheck) {
    const auto a = open(app), b = open(app);
    make();
    runtime.drain();
    watch->start();
    runtime.drain();
    ASSERT_EQ(desktop.watchedWindows(), (std::vector<WindowNumber>{a, b}));
    checks = 0;
    desktop.moveWindow(a, Rect{0, 0, 300, 300});
    desktop.moveWindow(b, Rect{10, 0, 300, 300});
    desktop.bringToFront(a);
    desktop.activate(app);
    runtime.drain();
    EXPECT_EQ(checks, 1);
    // An activation alone triggers one too.
    desktop.activate(app);
    runtime.drain();
    EXPECT_EQ(checks, 2);
}

TEST_F(Watched, ComingAndGoingRefreshesTheWatchedListBeforeTheCheck) {
    const Pid own = desktop.launchApp(SimAppSpec{});
    desktop.setOwnPid(own);
    const auto b = open(app, Rect{500, 100, 300, 300});
    const auto a = open(app, Rect{100, 100, 300, 300});
    open(own);                            // our own window
    open(app, Rect{0, 0, 1440, 25}, 25);  // another layer
    make();
    runtime.drain();
    watch->start();
    // Sorted by number, not front to back; ours and other layers left out.
    EXPECT_EQ(desktop.watchedWindows(), (std::vector<WindowNumber>{b, a}));
    EXPECT_EQ(listQueries, 1);

    // A change of order or frame does not ask for the list again.
    desktop.bringToFront(b);
    desktop.moveWindow(a, Rect{0, 0, 200, 200});
    runtime.drain();
    EXPECT_EQ(listQueries, 1);

    const auto c = open(app);
    runtime.drain();
    EXPECT_EQ(listQueries, 2);
    ASSERT_FALSE(watchedAtCheck.empty());
    EXPECT_EQ(watchedAtCheck.back(), (std::vector<WindowNumber>{b, a, c}));

    desktop.closeWindow(a);
    runtime.drain();
    EXPECT_EQ(desktop.watchedWindows(), (std::vector<WindowNumber>{b, c}));
}

TEST_F(Watched, WithoutServerEventsNoListIsHandedOver) {
    open(app);
    make(false);
    watch->start();
    runtime.advance(1);
    EXPECT_EQ(listQueries, 0);
    EXPECT_TRUE(desktop.watchedWindows().empty());
    desktop.activate(app);
    runtime.drain();
    EXPECT_EQ(checks, 5);  // four beats and the activation
}

TEST_F(Watched, StopEndsEveryTriggerAndWritesTheStatistics) {
    const auto a = open(app);
    make();
    runtime.drain();
    watch->stop();  // not running: no line
    watch->start();
    runtime.advance(0.5);
    watch->stop();
    EXPECT_FALSE(events->hasOnChange());
    EXPECT_TRUE(desktop.watchedWindows().empty());

    watch->start();
    runtime.advance(4.5);  // two beats
    // The activation posts a check; the watch stops before that check runs.
    desktop.activate(app);
    runtime.mainQueue().async([this] { watch->stop(); });
    runtime.drain();
    desktop.moveWindow(a, Rect{0, 0, 10, 10});
    runtime.advance(10);
    EXPECT_EQ(checks, 2);
    EXPECT_EQ(traceLines(), (Strings{"order watch: 0 checks in 0.5s, 0.00ms each, 0.00ms/s",
                                     "order watch: 2 checks in 4.5s, 0.00ms each, 0.00ms/s"}));
}

TEST(OrderWatchStatistics, LineFormat) {
    EXPECT_EQ(OrderWatch::statisticsLine(4, 10.04, 0.002),
              "order watch: 4 checks in 10.0s, 0.50ms each, 0.20ms/s");
    EXPECT_EQ(OrderWatch::statisticsLine(0, 0, 0),
              "order watch: 0 checks in 0.0s, 0.00ms each, 0.00ms/s");
}

}  // namespace
}  // namespace orvane
