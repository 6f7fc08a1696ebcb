/*
 * Covers two helpers for short-lived panels on a simulated desktop. The pool hands out spare
 * panels before making new ones, and resets a panel only when it is reused. The dismissers hang on
 * one global and one local event monitor; a left mouse-up queues them on the main queue, so the
 * tests drain the runtime before looking at what ran.
 */
#include "Overlays/PanelPool.h"

#include <gtest/gtest.h>

#include "Overlays/TransientOverlays.h"
#include "Sim/EventInjector.h"
#include "Sim/ManualRuntime.h"
#include "Sim/SimWindowHost.h"

namespace orvane {
namespace {

namespace WindowLevel = platform::WindowLevel;

struct Scene {
    Scene() {
        desktop.addDisplay({});
        // Covers the whole 1440 by 900 area, so a click away from our own panels lands on another
        // application's window.
        other = desktop.openWindow(
            {.pid = desktop.launchApp({.name = "Editor"}), .frame = {0, 0, 1440, 900}});
        runtime.drain();
    }
    // Order matters: each member below is built from ones above it, and is destroyed before them.
    platform::ManualRuntime runtime;
    platform::SimDesktop desktop{runtime};
    platform::SimWindowHost host{desktop, runtime};
    platform::EventInjector input{host};
    platform::WindowNumber other = 0;
};

TEST(PanelPool, ReusesTheLastRecycledPanelAndKeepsAtMostItsLimit) {
    Scene s;
    int makes = 0, resets = 0;
    PanelPool pool(
        2,
        [&] {
            ++makes;
            return s.host.makeWindow({0, 0, 100, 36}, WindowLevel::floating);
        },
        [&](const PanelPool::Panel&) { ++resets; });

    auto a = pool.take(), b = pool.take(), c = pool.take();
    EXPECT_EQ(makes, 3);
    EXPECT_EQ(resets, 0);  // fresh panels are not reset
    for (auto* p : {&a, &b, &c}) (*p)->orderFront();

    const auto numberB = b->number(), numberC = c->number();
    pool.recycle(a, true);
    pool.recycle(b, true);
    pool.recycle(c, false);  // full: released, and not ordered out first
    EXPECT_EQ(pool.spareCount(), 2u);
    // Two, for a and b: c was passed false.
    EXPECT_EQ(s.host.counters().orderOuts, 2);
    // The pool kept no reference to c, so dropping this last one destroys the window.
    c.reset();
    EXPECT_FALSE(s.desktop.exists(numberC));

    auto again = pool.take();
    EXPECT_EQ(again->number(), numberB);  // most recently returned first
    EXPECT_EQ(resets, 1);
    EXPECT_FALSE(again->isVisible());  // the pool never shows a panel
    EXPECT_EQ(makes, 3);
}

TEST(TransientOverlays, EveryLeftMouseUpRunsEveryDismisserOnTheMainQueue) {
    Scene s;
    TransientOverlays overlays(s.runtime.mainQueue());
    std::vector<std::string> ran;
    overlays.add([&] { ran.push_back("guide"); });
    overlays.add([&] { ran.push_back("tab bar"); });
    overlays.start(s.host);
    // A repeated start must not add a second pair of monitors, or each click would run the
    // dismissers twice.
    overlays.start(s.host);
    EXPECT_EQ(s.host.globalMonitorCount(), 1u);
    EXPECT_EQ(s.host.localMonitorCount(), 1u);

    auto panel = s.host.makeWindow({10, 10, 50, 50}, WindowLevel::floating);
    panel->orderFront();

    s.input.click({700, 500});  // over another application
    EXPECT_TRUE(ran.empty());   // asynchronously, after the event
    s.runtime.drain();
    EXPECT_EQ(ran, (std::vector<std::string>{"guide", "tab bar"}));

    ran.clear();
    s.input.click({20, 20});  // over our own panel: the local monitor
    platform::InputEvent move;
    move.type = platform::InputEvent::Type::mouseMoved;
    s.input.inject(move);  // not a mouse-up: nothing
    s.runtime.drain();
    EXPECT_EQ(ran, (std::vector<std::string>{"guide", "tab bar"}));
    // The move was delivered last, so the entry before it is the click's mouse-up.
    EXPECT_FALSE(s.input.delivered().end()[-2].dropped);  // the local monitor passes the event on

    // Runs at once, with no drain: the two entries from the click become four.
    overlays.dismissAll();  // the command path's direct run
    EXPECT_EQ(ran.size(), 4u);
}

TEST(TransientOverlays, RefusedMonitorsAreTriedAgainOnTheNextStart) {
    Scene s;
    TransientOverlays overlays(s.runtime.mainQueue());
    s.host.setMonitorsRefused(true);
    overlays.start(s.host);
    EXPECT_EQ(overlays.monitorCount(), 0u);
    s.host.setMonitorsRefused(false);
    // The refused start must not count as started, or this call would register nothing.
    overlays.start(s.host);
    EXPECT_EQ(overlays.monitorCount(), 2u);
}

}  // namespace
}  // namespace orvane
