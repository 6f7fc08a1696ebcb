// Real applications under `Orvane --backend x11` with its interface, once under openbox and
// once without a window manager: xterm, galculator and mousepad (GTK 3), featherpad (Qt 5).
// Everything is read from the X server: the client inside its frame, its hints and states,
// the stacking and the focus.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport/X11/DaemonX11Counts.h"
#include "X11RealApps.h"

namespace orvane::test {
namespace {

class X11RealAppProcessTest : public RealAppsTest {
  protected:
    /// The windows not within their laid-out slots, with where they are: a window fills
    /// its slot to within one of its resize steps, and never outgrows it.
    std::string misplaced(const std::vector<xcb_window_t>& windows) {
        std::string out;
        const auto frames = laidOutFrames();
        for (xcb_window_t w : windows) {
            auto slot = frames.find(w);
            const XBox outer = inspector->outerGeometry(w);
            if (slot == frames.end()) {
                out += inspector->title(w) + " has no slot; ";
                continue;
            }
            const auto hints = inspector->normalHints(w);
            const int stepW = hints ? hints->widthInc.value_or(1) : 1;
            const int stepH = hints ? hints->heightInc.value_or(1) : 1;
            const Rect& r = slot->second;
            const bool inside = outer.x >= r.x - 1 && outer.y >= r.y - 1 &&
                                outer.x + outer.width <= r.x + r.width + 1 &&
                                outer.y + outer.height <= r.y + r.height + 1;
            const bool fills =
                outer.width > r.width - stepW - 1 && outer.height > r.height - stepH - 1;
            if (!inside || !fills)
                out += inspector->title(w) + " at " + describe(outer) + " in slot (" +
                       std::to_string(r.x) + ", " + std::to_string(r.y) + ", " +
                       std::to_string(r.width) + " x " + std::to_string(r.height) + "); ";
        }
        return out;
    }
    /// The learned limits of `w` that its WM_NORMAL_HINTS contradict (frame sizes: the
    /// hints' client size with the manager's frame).
    std::string contradictedLimits(xcb_window_t w) {
        const OrvaneState now = peek();
        const auto record = now.windows.find(w);
        if (record == now.windows.end() || !record->second.sizeConstraints) return {};
        const auto& learned = *record->second.sizeConstraints;
        const auto hints = inspector->normalHints(w);
        if (!hints) return {};
        const XBox inner = inspector->geometry(w), outer = inspector->outerGeometry(w);
        const int extraW = outer.width - inner.width, extraH = outer.height - inner.height;
        std::string out;
        auto check = [&](const char* name, const std::optional<double>& value, bool minimum,
                         std::optional<int> declared, std::optional<int> base, int extra) {
            if (!value) return;
            const std::optional<int> bound = minimum ? (declared ? declared : base) : declared;
            if (!bound || std::abs(*value - (*bound + extra)) > 2)
                out += std::string(name) + " " + std::to_string(*value) + " (declared " +
                       (bound ? std::to_string(*bound + extra) : "none") + "); ";
        };
        check("minWidth", learned.minWidth, true, hints->minWidth, hints->baseWidth, extraW);
        check("minHeight", learned.minHeight, true, hints->minHeight, hints->baseHeight, extraH);
        check("maxWidth", learned.maxWidth, false, hints->maxWidth, std::nullopt, extraW);
        check("maxHeight", learned.maxHeight, false, hints->maxHeight, std::nullopt, extraH);
        return out.empty() ? out : inspector->title(w) + ": " + out;
    }
    /// The root split of the active layout of the first display.
    std::optional<PaneSplit> rootSplit() {
        const OrvaneState now = peek();
        const auto layouts = now.activeLayouts();
        for (const auto& [uuid, layout] : layouts)
            if (layout.rootPane && layout.rootPane->isSplit()) return layout.rootPane->asSplit();
        return std::nullopt;
    }
};

TEST_P(X11RealAppProcessTest, FindsEachApplicationsWindowsAndReadsThemFromTheServer) {
    RealApplication* xterm = startApp({"xterm", "-geometry", "80x24+40+40"});
    RealApplication* calculator = startApp({"galculator"});
    RealApplication* editor = startApp({"featherpad"});
    ASSERT_TRUE(xterm && calculator && editor);
    const xcb_window_t terminal = windowsOf(*xterm).front();
    const xcb_window_t calc = windowsOf(*calculator).front();
    const xcb_window_t pad = windowsOf(*editor).front();

    // Under openbox the client sits inside a frame of the manager's; without one it is the
    // root's child.
    EXPECT_EQ(inspector->hasWindowManager(), underWindowManager());
    for (xcb_window_t w : {terminal, calc, pad}) {
        EXPECT_EQ(inspector->topLevel(w) != w, underWindowManager()) << inspector->title(w);
        EXPECT_GE(inspector->stackPlace(w), 0) << inspector->describeStack();
        const XBox inside = inspector->geometry(w), outside = inspector->outerGeometry(w);
        EXPECT_GE(inside.x, outside.x);
        EXPECT_LE(inside.x + inside.width, outside.x + outside.width);
    }
    // The hints the applications declare: xterm's character cells, galculator's minimum.
    const auto terminalHints = inspector->normalHints(terminal);
    ASSERT_TRUE(terminalHints);
    EXPECT_GT(terminalHints->widthInc.value_or(0), 1);
    EXPECT_GT(terminalHints->heightInc.value_or(0), 1);
    const auto calcHints = inspector->normalHints(calc);
    ASSERT_TRUE(calcHints && calcHints->minWidth);
    EXPECT_GT(*calcHints->minWidth, 100);

    startDaemon(3);
    for (xcb_window_t w : {terminal, calc, pad}) EXPECT_TRUE(tracked(w)) << inspector->title(w);
    // A state the application asks for comes back in _NET_WM_STATE under a manager (without
    // one nobody answers the request but us).
    if (underWindowManager()) {
        inspector->requestNetState(pad, 1, "_NET_WM_STATE_ABOVE");
        EXPECT_TRUE(waitFor([&] { return inspector->hasNetState(pad, "_NET_WM_STATE_ABOVE"); }));
        inspector->requestNetState(pad, 0, "_NET_WM_STATE_ABOVE");
        EXPECT_TRUE(waitFor([&] { return !inspector->hasNetState(pad, "_NET_WM_STATE_ABOVE"); }));
    }
    // A window the daemon focuses holds the input focus.
    ASSERT_TRUE(request(commands::FocusWindow{calc}).ok);
    EXPECT_TRUE(waitFor([&] { return inspector->focusedTopLevel() == inspector->topLevel(calc); }))
        << std::hex << inspector->focusedTopLevel();
}

// Size limits are learned from what a window settled at, never against its hints, and a
// window with resize steps (xterm) is rounded down into its slot, not out of it.
TEST_P(X11RealAppProcessTest, LimitsAgreeWithTheHintsAndStepsStayInsideTheirPanes) {
    RealApplication* calculator = startApp({"galculator"});
    RealApplication* xterm = startApp({"xterm"});
    ASSERT_TRUE(calculator && xterm);
    const xcb_window_t calc = windowsOf(*calculator).front();
    const xcb_window_t terminal = windowsOf(*xterm).front();
    startDaemon(2);
    tile();
    const std::vector<xcb_window_t> both{calc, terminal};
    std::string last;
    EXPECT_TRUE(waitFor([&] { return (last = misplaced(both)).empty(); })) << last;

    // The calculator's pane made narrower than its declared minimum: the layout gives it
    // that minimum, learned from the hints, and neither window covers the other.
    auto split = rootSplit();
    ASSERT_TRUE(split);
    const XBox terminalBefore = inspector->outerGeometry(terminal);
    ASSERT_TRUE(request(commands::ResizePane{split->id, 0.1}).ok);
    EXPECT_TRUE(waitFor([&] {
        const XBox c = inspector->outerGeometry(calc), t = inspector->outerGeometry(terminal);
        const bool apart = c.x + c.width <= t.x + 1 || t.x + t.width <= c.x + 1;
        return apart && misplaced(both).empty() && !(t == terminalBefore);
    })) << misplaced(both)
        << inspector->describeStack();
    const auto hints = inspector->normalHints(calc);
    ASSERT_TRUE(hints && hints->minWidth);
    EXPECT_GE(inspector->geometry(calc).width, *hints->minWidth);
    for (xcb_window_t w : both) EXPECT_EQ(contradictedLimits(w), "");

    // The terminal resizing itself (as on its own request) teaches no maximum, and the
    // retile gives it its pane back. Its slot may still change as the calculator's minimum
    // is learned, so the slot is the measure, and the resize is seen in its notices (the
    // daemon may undo it before a read would see it).
    inspector->watchFrame(terminal);
    inspector->requestSize(terminal, 300, 200);
    ASSERT_TRUE(waitFor([&] {
        return inspector->frameWas(terminal, [](const XBox& b) { return b.width < 400; });
    }));
    ASSERT_TRUE(request(commands::RetileActiveDisplay{}).ok);
    EXPECT_TRUE(waitFor([&] { return misplaced(both).empty(); }))
        << misplaced(both) << describe(inspector->geometry(terminal));
    for (xcb_window_t w : both) EXPECT_EQ(contradictedLimits(w), "");
    const auto terminalRecord = peek().windows.at(terminal);
    EXPECT_FALSE(terminalRecord.sizeConstraints && terminalRecord.sizeConstraints->maxWidth);
}

// A window the manager keeps maximised is tiled: the states are dropped first.
TEST_P(X11RealAppProcessTest, MaximizedWindowsAreTiled) {
    RealApplication* editor = startApp({"featherpad"});
    RealApplication* xterm = startApp({"xterm"});
    ASSERT_TRUE(editor && xterm);
    const xcb_window_t pad = windowsOf(*editor).front();
    const xcb_window_t terminal = windowsOf(*xterm).front();
    inspector->requestNetState(pad, 1, "_NET_WM_STATE_MAXIMIZED_VERT",
                               "_NET_WM_STATE_MAXIMIZED_HORZ");
    if (underWindowManager()) {
        ASSERT_TRUE(waitFor([&] {
            return inspector->hasNetState(pad, "_NET_WM_STATE_MAXIMIZED_HORZ") &&
                   inspector->outerGeometry(pad).width == screenWidth;
        })) << describe(inspector->outerGeometry(pad));
    }
    startDaemon(2);
    tile();
    const std::vector<xcb_window_t> both{pad, terminal};
    std::string last;
    EXPECT_TRUE(waitFor([&] { return (last = misplaced(both)).empty(); }))
        << last << inspector->describeStack();
    EXPECT_FALSE(inspector->hasNetState(pad, "_NET_WM_STATE_MAXIMIZED_VERT"));
    EXPECT_FALSE(inspector->hasNetState(pad, "_NET_WM_STATE_MAXIMIZED_HORZ"));
    if (!underWindowManager()) return;  // nobody maximises without a manager

    // Maximised again later, it does not stay over its neighbour, nor off the top of the
    // screen; the daemon may take it out of the state before a read would see it, so the
    // maximise is seen in the frame's configure notices.
    for (int round = 0; round < 3; ++round) {
        inspector->watchFrame(pad);
        inspector->requestNetState(pad, 1, "_NET_WM_STATE_MAXIMIZED_VERT",
                                   "_NET_WM_STATE_MAXIMIZED_HORZ");
        ASSERT_TRUE(waitFor([&] {
            return inspector->frameWas(pad, [](const XBox& b) { return b.width == screenWidth; });
        })) << "round "
            << round;
        ASSERT_TRUE(request(commands::RetileActiveDisplay{}).ok);
        EXPECT_TRUE(waitFor([&] {
            return misplaced(both).empty() &&
                   !inspector->hasNetState(pad, "_NET_WM_STATE_MAXIMIZED_HORZ");
        })) << "round "
            << round << ": " << misplaced(both);
    }
}

// xterm takes its size in character cells, so never the exact size of its slot: once it has
// the best it can take there, a retile asks the server nothing more of it.
TEST_P(X11RealAppProcessTest, ARetileSendsNothingToATerminalAlreadyAtItsRoundedSize) {
    RealApplication* xterm = startApp({"xterm"});
    ASSERT_TRUE(xterm);
    const xcb_window_t terminal = windowsOf(*xterm).front();
    ::setenv("ORVANE_X11_REPLY_REPORT", "1", 1);
    startDaemon(1);
    ::unsetenv("ORVANE_X11_REPLY_REPORT");
    tile();
    ASSERT_TRUE(waitFor([&] { return misplaced({terminal}).empty(); })) << misplaced({terminal});
    const auto slot = laidOutFrames().at(terminal);
    const auto hints = inspector->normalHints(terminal);
    ASSERT_TRUE(hints && hints->widthInc > 1);
    // Each retile is counted from the flush of the pass before it.
    auto counts = x11CountsSoFar(*daemon);
    ASSERT_TRUE(counts);
    auto retile = [&] {
        if (!request(commands::RetileActiveDisplay{}).ok) return false;
        return waitFor([&] {
            auto now = x11CountsSoFar(*daemon);
            return now && now->flushes > counts->flushes && (counts = now);
        });
    };
    // The passes after the tiling may still be on their way, later on a busy machine, while
    // the manager's answers come in: the count starts once a retile has sent nothing.
    for (int warm = 0;; ++warm) {
        ASSERT_LT(warm, 5) << "every retile still sent something";
        const auto sent = counts->writes;
        ASSERT_TRUE(retile());
        if (counts->writes == sent) break;
    }
    const auto before = *counts;
    for (int pass = 0; pass < 3; ++pass) ASSERT_TRUE(retile()) << "pass " << pass;
    EXPECT_EQ(counts->writes - before.writes, 0u) << describe(inspector->outerGeometry(terminal));
    EXPECT_EQ(laidOutFrames().at(terminal), slot);
    EXPECT_EQ(misplaced({terminal}), "");
}

// Full screen asked by the application itself (F11): without a manager we carry the
// request out, filling the monitor, and give the frame back when it leaves.
TEST_P(X11RealAppProcessTest, AnApplicationsOwnFullScreenRequestIsCarriedOut) {
    RealApplication* editor = startApp({"featherpad"});
    RealApplication* xterm = startApp({"xterm"});
    ASSERT_TRUE(editor && xterm);
    const xcb_window_t pad = windowsOf(*editor).front();
    const xcb_window_t terminal = windowsOf(*xterm).front();
    startDaemon(2);
    tile();
    ASSERT_TRUE(waitFor([&] {
        return misplaced({pad, terminal}).empty();
    })) << misplaced({pad, terminal});

    ASSERT_TRUE(request(commands::FocusWindow{pad}).ok);
    ASSERT_TRUE(waitFor([&] { return inspector->focusedTopLevel() == inspector->topLevel(pad); }));
    const XBox screen{0, 0, screenWidth, screenHeight};
    EXPECT_TRUE(pressUntil("F11", [&] {
        return inspector->hasNetState(pad, "_NET_WM_STATE_FULLSCREEN") &&
               inspector->outerGeometry(pad) == screen;
    })) << describe(inspector->outerGeometry(pad));

    // Under openbox the manager gives it back (its frame's return is not this test's).
    if (underWindowManager()) return;
    ASSERT_TRUE(pressUntil(
        "F11", [&] { return !inspector->hasNetState(pad, "_NET_WM_STATE_FULLSCREEN"); }));
    EXPECT_TRUE(waitFor([&] {
        return misplaced({pad, terminal}).empty();
    })) << misplaced({pad, terminal});
}

INSTANTIATE_TEST_SUITE_P(Managers, X11RealAppProcessTest, ::testing::Bool(), managerName);

}  // namespace
}  // namespace orvane::test
