// The buried-window guard over the sim: how much cover raises a pop-up, which pop-ups are
// measured at all, the retries of one not on screen, and the memory of raises and of
// on-request checks.

#include "Windows/BuriedWindowGuard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Sim/ManualRuntime.h"
#include "Sim/SimDesktop.h"
#include "TestSupport/StateBuilder.h"
#include "TestSupport/TemporaryDirectory.h"
#include "WindowList.h"

namespace orvane {
namespace {

using namespace platform;
using Strings = std::vector<std::string>;

// The height of 160 gives round shares: a cover of the same width that is 40, 80 or 120 points
// high hides 0.25, 0.50 or 0.75 of it.
const Rect popupFrame{100, 100, 160, 160};

// Runs the guard on virtual time over a simulated desktop, with its surroundings replaced by
// members a test can set or read: state and transitioning go in, raised, listQueries and the trace
// file come out. A test opens windows, asks for a check and advances the runtime; without that no
// delayed measurement happens. Members are built in the order they are declared, so the folder,
// runtime, desktop and trace must stay above the guard that uses them.
struct BuriedGuard : ::testing::Test {
    // The body runs after the members are built, so the marker is absent while trace is
    // constructed and present from the start of each test.
    BuriedGuard() { testing::writeFileText(folder.path() / "marker", ""); }

    testing::TemporaryDirectory folder;
    ManualRuntime runtime;
    SimDesktop desktop{runtime};
    DisplayID display = desktop.addDisplay(SimDisplaySpec{{0, 0, 1440, 900}, "Main", "D1"});
    Pid popupApp = desktop.launchApp(SimAppSpec{});
    Pid coverApp = desktop.launchApp(SimAppSpec{});
    InputTrace trace{(folder.path() / "marker").string(), (folder.path() / "trace.log").string(),
                     runtime.clock()};
    OrvaneState state = testing::StateBuilder()
                            .display("D1")
                            .workspace("W1", "Main")
                            .workspace("W2", "Other")
                            .build();
    bool transitioning = false;
    std::vector<WindowNumber> raised;
    int listQueries = 0;
    BuriedWindowGuard guard{
        [this] { return state; },
        [this](WindowNumber w) { raised.push_back(w); },
        [this] { return transitioning; },
        runtime,
        [this] {
            // Counts the measuring passes, including those that find nothing. The tests tell
            // retries and dropped requests apart by this number, as neither raises a window.
            ++listQueries;
            std::vector<ListedWindow> windows;
            const auto rows = desktop.copyWindowInfo(
                WindowList::optionOnScreenOnly | WindowList::optionExcludeDesktopElements, 0);
            for (const auto& row : rows.value_or(PlistArray{}))
                if (auto w = ListedWindow::fromRow(row)) windows.push_back(*w);
            return windows;
        },
        trace};

    WindowNumber open(Pid pid, Rect frame) {
        SimWindowSpec spec;
        spec.pid = pid;
        spec.frame = frame;
        return desktop.openWindow(spec);
    }
    /// A model record for the window: a pop-up of its application on `workspace`.
    void record(WindowNumber window, Pid pid, std::string workspace = "W1",
                WindowKind kind = WindowKind::transient, bool decoration = false) {
        // The record carries popupFrame even for a window opened elsewhere; the simulated window
        // list has the real frame. Recording the same window again replaces the earlier entry.
        state.windows.insert_or_assign(
            window, WindowRecord::make(window, pid, "app", "App", "", std::nullopt, popupFrame,
                                       "D1", workspace, false, false, kind, std::nullopt));
        if (decoration) state.window(window)->setDecoration(true);
    }
    Strings traceLines() {
        trace.flush();
        Strings lines;
        const std::string text = testing::readFileText(folder.path() / "trace.log");
        std::size_t start = 0;
        while (start < text.size()) {
            const auto end = text.find('\n', start);
            const auto line = text.substr(start, end - start);
            // Cuts off the first word of the line, up to and including the first space, so that
            // expectations need not contain it. The file is read from its beginning at each call,
            // which is why a test with several checks looks at the last line.
            lines.push_back(line.substr(line.find(' ') + 1));
            start = end + 1;
        }
        return lines;
    }
};

TEST_F(BuriedGuard, HalfCoveredOrMoreIsRaised) {
    struct Case {
        const char* name;
        double coverHeight;  // of the 160-point pop-up, from its top edge
        bool raisedExpected;
        const char* line;
    };
    const Case cases[] = {
        {"three quarters", 120, true, "buried popup %u covered=0.75: raising"},
        {"exactly half (128 of 256 points)", 80, true, "buried popup %u covered=0.50: raising"},
        {"a quarter", 40, false, "popup %u covered=0.25: visible"},
        {"nothing in front", 0, false, "popup %u covered=0.00: visible"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto popup = open(popupApp, popupFrame);
        std::optional<WindowNumber> cover;
        if (c.coverHeight > 0) cover = open(coverApp, Rect{100, 100, 160, c.coverHeight});
        // The window opened last lies in front. Were the cover behind the pop-up, the uncovered
        // cases would pass for the wrong reason.
        ASSERT_EQ(desktop.zOrder().front(), cover.value_or(popup));
        record(popup, popupApp);
        raised.clear();
        guard.check({popup});
        runtime.advance(0.2);
        EXPECT_EQ(raised, c.raisedExpected ? std::vector<WindowNumber>{popup}
                                           : std::vector<WindowNumber>{});
        EXPECT_EQ(guard.recentlyRaised(popupApp), c.raisedExpected);
        char line[80];
        std::snprintf(line, sizeof line, c.line, popup);
        EXPECT_EQ(traceLines().back(), line);
        desktop.closeWindow(popup);
        if (cover) desktop.closeWindow(*cover);
        // Two seconds exceed the time a raise counts as recent. Without this the quarter case,
        // which follows a raise for the same application, would find recentlyRaised still true.
        runtime.advance(2);  // lets the raise age out
    }
}

TEST_F(BuriedGuard, RequestsWithinTheDelayAreMeasuredTogetherOnce) {
    const auto first = open(popupApp, popupFrame);
    const auto second = open(popupApp, Rect{600, 100, 100, 100});
    open(coverApp, Rect{0, 0, 1440, 900});  // buries both
    guard.check({first});
    runtime.advance(0.1);
    // Joins the pass already due at 0.2 s and does not postpone it or start another; the repeated
    // request for the first window adds nothing either. One list query therefore serves all three
    // requests.
    guard.check({second});
    runtime.advance(0.05);
    guard.check({first});
    runtime.advance(0.04);
    EXPECT_TRUE(raised.empty());
    runtime.advance(0.01);  // 0.2 s after the first request
    EXPECT_EQ(listQueries, 1);
    // Both, front to back: the second was opened later, so it lies in front.
    EXPECT_EQ(raised, (std::vector<WindowNumber>{second, first}));
    runtime.advance(5);
    EXPECT_EQ(listQueries, 1);
}

TEST_F(BuriedGuard, ARaiseIsRecentForLessThanOneAndAHalfSeconds) {
    const auto popup = open(popupApp, popupFrame);
    open(coverApp, popupFrame);
    // No record is made for this pop-up: a window the model does not know is still measured from
    // the window list.
    guard.check({popup});
    runtime.advance(0.2);
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_FALSE(guard.recentlyRaised(coverApp));
    runtime.advance(1.4);
    EXPECT_TRUE(guard.recentlyRaised(popupApp));
    // Now 1.5 s after the raise, and the limit itself no longer counts as recent.
    runtime.advance(0.1);
    EXPECT_FALSE(guard.recentlyRaised(popupApp));
    // A raise made elsewhere can be noted by application. It has its own time and does not revive
    // the expired one of the other application.
    guard.noteRaise(coverApp);
    EXPECT_TRUE(guard.recentlyRaised(coverApp));
    EXPECT_FALSE(guard.recentlyRaised(popupApp));
}

TEST_F(BuriedGuard, APopupNeverOnScreenIsRetriedThreeTimesThenForgotten) {
    const WindowNumber missing = 999;  // no record and not in the list
    guard.check({missing});
    runtime.advance(0.2);
    EXPECT_EQ(listQueries, 1);
    runtime.advance(0.6);
    EXPECT_EQ(listQueries, 4);  // three retries, 0.2 s apart
    runtime.advance(5);
    EXPECT_EQ(listQueries, 4);
    // Forgotten: a new request starts a fresh count.
    guard.check({missing});
    runtime.advance(5);
    // Four more passes, one and three retries. A count kept from the first round would have ended
    // this one sooner.
    EXPECT_EQ(listQueries, 8);
}

TEST_F(BuriedGuard, APopupOfAHiddenWorkspaceIsNeverRaisedAndItsCountIsForgotten) {
    const auto popup = open(popupApp, popupFrame);
    open(coverApp, popupFrame);
    record(popup, popupApp, "W2");
    guard.check({popup});
    runtime.advance(1);
    EXPECT_TRUE(raised.empty());
    // Dropped before the window list is even queried.
    EXPECT_EQ(listQueries, 0);

    // Off screen once on the shown workspace, then its workspace is hidden: the retry
    // forgets the count, so a later miss starts from the beginning.
    const WindowNumber offScreen = 998;
    record(offScreen, popupApp, "W1");
    guard.check({offScreen});
    runtime.advance(0.2);
    EXPECT_EQ(listQueries, 1);
    state.window(offScreen)->workspaceID = "W2";
    runtime.advance(0.2);
    EXPECT_EQ(listQueries, 1);
    state.window(offScreen)->workspaceID = "W1";
    guard.check({offScreen});
    runtime.advance(5);
    // One pass from before the workspace was hidden plus a full round of four. Had the earlier
    // miss still counted, fewer retries would have been left and the total would stay below 5.
    EXPECT_EQ(listQueries, 5);
}

TEST_F(BuriedGuard, VerifyingOnRequestMeasuresOneWindowAtMostOnceInFiveSeconds) {
    const auto popup = open(popupApp, popupFrame);
    open(coverApp, popupFrame);
    guard.verifyShown(popup, 0.8);
    runtime.advance(0.79);
    EXPECT_TRUE(raised.empty());
    runtime.advance(0.01);
    EXPECT_EQ(raised, std::vector<WindowNumber>{popup});
    runtime.advance(4.1);  // 4.9 s after the first
    // Refused without a trace line, and without starting the five seconds anew: the request one
    // second later is accepted.
    guard.verifyShown(popup, 0.8);
    runtime.advance(1);
    EXPECT_EQ(raised.size(), 1u);
    guard.verifyShown(popup, 0.25);  // 5.9 s after the first
    runtime.advance(1);
    EXPECT_EQ(raised.size(), 2u);
    const std::string n = std::to_string(popup);
    EXPECT_EQ(traceLines(), (Strings{"popup " + n + " shown on request: checking again in 0.8 s",
                                     "buried popup " + n + " covered=1.00: raising",
                                     "popup " + n + " shown on request: checking again in 0.25 s",
                                     "buried popup " + n + " covered=1.00: raising"}));
}

TEST_F(BuriedGuard, ActivationMeasuresTheShownPopupsOfTheApplication) {
    const auto shown = open(popupApp, popupFrame);
    // Each of the next four windows fails one condition: marked as decoration, a document, on the
    // hidden workspace, or of another application. They start at x 300 or further right while the
    // pop-up ends at 260, so they cover none of it although they lie in front.
    const auto decoration = open(popupApp, Rect{300, 100, 50, 50});
    const auto document = open(popupApp, Rect{400, 100, 50, 50});
    const auto elsewhere = open(popupApp, Rect{500, 100, 50, 50});
    const auto otherApp = open(coverApp, Rect{600, 100, 50, 50});
    record(shown, popupApp);
    record(decoration, popupApp, "W1", WindowKind::transient, true);
    record(document, popupApp, "W1", WindowKind::document);
    record(elsewhere, popupApp, "W2");
    record(otherApp, coverApp);

    transitioning = true;
    // An activation during a switch is dropped, not put off: after the switch there is one query,
    // and it comes from the second activation.
    guard.appActivated(popupApp);
    runtime.advance(1);
    EXPECT_EQ(listQueries, 0);
    transitioning = false;
    guard.appActivated(popupApp);
    runtime.advance(1);
    EXPECT_EQ(listQueries, 1);
    EXPECT_EQ(traceLines(),
              (Strings{"app " + std::to_string(popupApp) +
                           " activated during a workspace switch: pop-ups not checked",
                       "popup " + std::to_string(shown) + " covered=0.00: visible"}));
}

}  // namespace
}  // namespace orvane
