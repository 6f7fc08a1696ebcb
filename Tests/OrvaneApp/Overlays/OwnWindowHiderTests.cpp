/*
 * Runs the hider against a simulated window host and a clock advanced by hand, so the timed return
 * of the hidden windows can be checked without real waiting. It covers which windows a request
 * picks, how many it reports, and which of them come back.
 */
#include "Overlays/OwnWindowHider.h"

#include <gtest/gtest.h>

#include "Sim/ManualRuntime.h"
#include "Sim/SimWindowHost.h"

namespace orvane {
namespace {

namespace WindowLevel = platform::WindowLevel;

TEST(OwnWindowHider, HidesTheMatchingLevelForItsDurationAndLeavesClosedWindowsAlone) {
    platform::ManualRuntime runtime;
    platform::SimDesktop desktop{runtime};
    desktop.addDisplay({});
    platform::SimWindowHost host{desktop, runtime};
    auto bar = host.makeWindow({0, 0, 100, 30}, WindowLevel::statusBar);
    auto closing = host.makeWindow({0, 40, 100, 30}, WindowLevel::statusBar);
    auto floating = host.makeWindow({0, 80, 100, 30}, WindowLevel::floating);
    auto hiddenBefore = host.makeWindow({0, 120, 100, 30}, WindowLevel::statusBar);
    for (auto* w : {bar.get(), closing.get(), floating.get()}) w->orderFront();

    const auto request = HideLevelRequest::parse("25 2");
    EXPECT_EQ(OwnWindowHider::hide(host, runtime.mainQueue(), request), 2u);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(closing->isVisible());
    EXPECT_TRUE(floating->isVisible());
    closing->close();

    // The request asks for 2 seconds: at 1.9 the bar must still be hidden, and the next step
    // reaches 2.1, past the end.
    runtime.advance(1.9);
    EXPECT_FALSE(bar->isVisible());
    runtime.advance(0.2);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_FALSE(hiddenBefore->isVisible());  // was never shown, is not shown now

    EXPECT_EQ(OwnWindowHider::hide(host, runtime.mainQueue(), HideLevelRequest::parse("x")), 0u);
    // Bar and floating are the two windows visible by now.
    EXPECT_EQ(OwnWindowHider::hide(host, runtime.mainQueue(), HideLevelRequest::parse("all")), 2u);
}

}  // namespace
}  // namespace orvane
