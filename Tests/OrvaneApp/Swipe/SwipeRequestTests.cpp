// The socket's workspace swipe in the program as its entry assembles it, over a simulated
// desktop of two displays with its interface: tracked and untracked, both ways, it ends on
// the neighbour it set out for, as on X11.

#include <gmock/gmock.h>

#include "Swipe/InteractiveSwipeController.h"
#include "TestSupport/SimProgram.h"

namespace orvane::testing {
namespace {

struct SwipeRequest : ::testing::Test, SimProgram {
    platform::DisplayID mainDisplay =
        desktop.addDisplay(platform::SimDisplaySpec{{0, 0, 1600, 900}, "Main", "MAIN"});
    platform::DisplayID sideDisplay =
        desktop.addDisplay(platform::SimDisplaySpec{{1600, 0, 1280, 800}, "Side", "SIDE"});
    platform::Pid editor = launchApp();
    platform::WindowNumber first = openWindow(editor, {100, 100, 600, 400}, "First");
    platform::WindowNumber second = openWindow(editor, {1700, 100, 600, 400}, "Second");

    SwipeRequest() { start({.tiled = true}); }

    std::string active() { return controller->publishedState().activeWorkspaceID; }
};

TEST_F(SwipeRequest, EveryKindOfSwipeEndsOnTheNeighbourItSetOutFor) {
    ASSERT_TRUE(controller->handle(IPCRequest{"second", commands::MoveWindow{second, "2"}}).ok);
    runtime.advance(1);
    // Reached by a switch first, not by a swipe.
    ASSERT_TRUE(controller->handle(IPCRequest{"switch", commands::SwitchWorkspace{"2"}}).ok);
    runtime.advance(1);
    struct Case {
        const char* from;
        bool forward, tracked;
        const char* to;
    };
    const Case cases[] = {
        {"2", false, true, "1"}, {"1", true, true, "2"},   {"2", false, true, "1"},
        {"1", true, false, "2"}, {"2", false, false, "1"}, {"1", true, true, "2"},
        {"2", true, true, "3"},  {"3", false, true, "2"},  {"2", false, true, "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + (c.forward ? " forward" : " back") +
                     (c.tracked ? " tracked" : " untracked"));
        ASSERT_EQ(active(), c.from);
        ASSERT_TRUE(
            controller->handle(IPCRequest{"swipe", commands::SwipeWorkspace{c.forward, c.tracked}})
                .ok);
        runtime.advance(2);
        EXPECT_EQ(active(), c.to);
        EXPECT_FALSE(controller->swipeController()->coverIsUp);
        if (active() != c.to) return;
    }
}

}  // namespace
}  // namespace orvane::testing
