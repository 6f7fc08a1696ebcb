// The workspace swipe as the interface start-up makes it: its callbacks into the daemon,
// the cover flag that holds back live syncs and the cache trimmed after commands.

#include <gmock/gmock.h>

#include "Daemon/Desktop/DesktopFollower.h"
#include "LiveDesktopFixture.h"
#include "Reducer/StateReducer.h"
#include "Sim/SimCaptureService.h"
#include "Sim/SimWindowHost.h"
#include "Swipe/InteractiveSwipeController.h"
#include "Swipe/SwipeTarget.h"
#include "TabBars/TabBarOverlayManager.h"

namespace orvane::testing {
namespace {

using ::testing::IsEmpty;

// The base fixture supplies the desktop, the virtual-time runtime and the controller. One app
// window is open before start-up, and the constructor swaps simulated windows, monitors, pointer,
// cursors and capture into the platform, so a test calls start() only after that to have the
// daemon built over them. The host and the captures refer to the base's desktop and runtime, which
// outlive them as base members.
struct SwipeStartup : LiveDesktopFixture {
    platform::Pid app = launch("com.example.editor");
    platform::WindowNumber first = open(app, {100, 100, 600, 400}, "First");
    platform::SimWindowHost host{desktop, runtime};
    platform::SimCaptureService captures{desktop, runtime};

    SwipeStartup() {
        platform.windows = &host;
        platform.monitors = &host;
        platform.pointer = &host;
        platform.cursors = &host;
        platform.capture = &captures;
        overlays =
            std::make_shared<OverlayServices>(host, host, runtime, ui::makeFixedAdvanceTextSystem(),
                                              [this] { return host.mainHeight(); });
    }
    // The controller belongs to the base, whose members are destroyed after the ones declared
    // here. Left to the base, it would still exist once host and captures were gone, so this body
    // shuts it down and releases it first. A test that stopped before start() may have none, hence
    // the check.
    ~SwipeStartup() override {
        if (controller) controller->shutdown();
        controller.reset();
    }
};

TEST_F(SwipeStartup, TheSwipeReachesTheDaemonThroughItsCallbacks) {
    auto& daemon = start();
    const auto& swipe = daemon.swipeController();
    ASSERT_TRUE(swipe);
    const auto& callbacks = swipe->callbacks;
    EXPECT_THAT(callbacks.pinnedDisplays(), IsEmpty());
    // Workspace 1 is active and first in the list: a swipe to the left leads on to 2, while one to
    // the right has no neighbour and yields a target with a source but no destination.
    EXPECT_EQ(callbacks.resolveTarget(SwipeDirection::left), (SwipeTarget{"1", "2"}));
    EXPECT_EQ(callbacks.resolveTarget(SwipeDirection::right), (SwipeTarget{"1", std::nullopt}));

    callbacks.performSwitch("2");
    EXPECT_EQ(daemon.publishedState().activeWorkspaceID, "2");
    // Workspace 1 now shows nowhere: its window is planned on the display.
    const auto specs = swipe->previewSpecs();
    ASSERT_EQ(specs.size(), 1u);
    EXPECT_EQ(specs[0].workspaceID, "1");
    EXPECT_EQ(specs[0].windows.front().id, first);

    std::optional<bool> settled;
    // The optional tells "no answer yet" from an answer of false. Either answer passes, as long as
    // it comes on the main thread within two virtual seconds.
    callbacks.isSettled([&](bool answer) {
        EXPECT_TRUE(runtime.onMainThread());
        settled = answer;
    });
    runtime.advance(2);
    EXPECT_TRUE(settled.has_value());
}

TEST_F(SwipeStartup, TheChromeWaitsWhileTheSwipesCoversHoldTheScreen) {
    const auto second = open(app, {200, 150, 600, 400}, "Second");
    auto& daemon = start();
    // Both windows as tabs of one pane, which has a bar.
    const auto pane = StateReducer::paneID(first, daemon.lockedState());
    ASSERT_TRUE(pane);
    daemon.handle(IPCRequest{"tab", commands::MoveTabToPane{second, *pane, std::nullopt}});
    runtime.advance(1);
    const auto before = daemon.tabBars()->latestBars();
    ASSERT_FALSE(before.empty());
    auto& swipe = *daemon.swipeController();
    // The stages are built directly, without a gesture, so the switch below happens while the
    // covers are up. The daemon has already moved to workspace 2, yet the bars must stay equal to
    // the copy taken before.
    swipe.buildStages({"1", "2"});
    daemon.handle(IPCRequest{"switch", commands::SwitchWorkspace{"2"}});
    runtime.drain();
    EXPECT_EQ(daemon.tabBars()->latestBars(), before);
    // Once the swipe finishes, lifting the fingers presents the kept frame.
    swipe.finishing = true;
    swipe.onFingersLifted();
    runtime.drain();
    EXPECT_NE(daemon.tabBars()->latestBars(), before);
}

TEST_F(SwipeStartup, AHeadlessDaemonHasNoSwipe) {
    auto& daemon = start(true);
    EXPECT_FALSE(daemon.swipeController());
}

TEST_F(SwipeStartup, TheCoverHoldsBackLiveSyncs) {
    auto& daemon = start();
    daemon.swipeController()->coverIsUp = true;
    // Nothing schedules a second sync below, so the interval recorded after the flag drops shows
    // that the sync was postponed while the cover was up and not thrown away.
    daemon.desktop().scheduleLiveSync(0);
    runtime.advance(1.0);
    EXPECT_THAT(intervals.at("LiveSync"), IsEmpty());
    daemon.swipeController()->coverIsUp = false;
    runtime.advance(1.0);
    EXPECT_THAT(intervals.at("LiveSync"), ::testing::Not(IsEmpty()));
}

TEST_F(SwipeStartup, CommandsDropThePicturesOfWorkspacesThatWentAway) {
    auto& daemon = start();
    auto& cache = daemon.swipeController()->cache;
    cache.ticket("2");
    cache.ticket("gone");
    daemon.handle(IPCRequest{"switch", commands::SwitchWorkspace{"2"}});
    runtime.drain();
    EXPECT_EQ(cache.entries().count("gone"), 0u);
    // The surviving entry is the counterpart: trimming goes by which workspaces still exist and
    // does not empty the whole cache.
    EXPECT_EQ(cache.entries().count("2"), 1u);
}

TEST_F(SwipeStartup, TheSwipeRequestPlaysTheSwipeTrackedOrAsOneAnimation) {
    auto& daemon = start();
    // The first round starts on workspace 1 and swipes forward to 2; the second starts on 2, so
    // `from == "1"` is false and it swipes back to 1. The loop therefore ends on 1, where the
    // backward swipe after it has no target.
    for (bool tracked : {true, false}) {
        SCOPED_TRACE(tracked ? "tracked" : "untracked");
        const std::string from = daemon.publishedState().activeWorkspaceID;
        auto answer =
            daemon.handle(IPCRequest{"swipe", commands::SwipeWorkspace{from == "1", tracked}});
        EXPECT_TRUE(answer.ok);
        EXPECT_EQ(daemon.publishedState().activeWorkspaceID, from);  // answered at once
        runtime.advance(0.05);
        EXPECT_TRUE(daemon.swipeController()->coverIsUp);
        runtime.advance(1.5);
        EXPECT_EQ(daemon.publishedState().activeWorkspaceID, from == "1" ? "2" : "1");
        EXPECT_FALSE(daemon.swipeController()->coverIsUp);
        // The pooled windows stay in the pool after a swipe and are merely hidden.
        for (const auto& [uuid, window] : daemon.swipeController()->pool)
            EXPECT_FALSE(window->isVisible()) << uuid;
    }
    // Past the end of the list a discrete swipe does nothing.
    daemon.handle(IPCRequest{"back", commands::SwipeWorkspace{false, false}});
    runtime.advance(1);
    EXPECT_EQ(daemon.publishedState().activeWorkspaceID, "1");
    EXPECT_FALSE(daemon.swipeController()->coverIsUp);
}

TEST_F(SwipeStartup, TheEndOfADisplayChangeWarmsTheSwipeUpForTheNewDisplays) {
    auto& daemon = start();
    auto& swipe = *daemon.swipeController();
    const auto before = swipe.pool.size();
    EXPECT_EQ(before, daemon.publishedState().displays.size());  // warmed up at start-up
    desktop.addDisplay(platform::SimDisplaySpec{{5000, 0, 800, 600}, "Added", "ADDED"});
    runtime.advance(1);
    EXPECT_EQ(swipe.pool.size(), before + 1);
    // The pool is keyed by the display's identifier, the last field of the spec added above.
    EXPECT_EQ(swipe.pool.count("ADDED"), 1u);
}

}  // namespace
}  // namespace orvane::testing
