// Real applications under `Orvane --backend x11` with its interface, once under openbox and
// once without a window manager: xterm, galculator and mousepad (GTK 3), featherpad (Qt 5).
// Everything is read from the X server: the client inside its frame, its hints and states,
// the stacking and the focus.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "X11RealApps.h"

namespace orvane::test {
namespace {

using X11RealAppProcessTest = RealAppsTest;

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

INSTANTIATE_TEST_SUITE_P(Managers, X11RealAppProcessTest, ::testing::Bool(), managerName);

}  // namespace
}  // namespace orvane::test
