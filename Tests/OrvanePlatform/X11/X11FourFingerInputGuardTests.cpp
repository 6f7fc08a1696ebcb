// The pointer guard on the X server's taps, with a monitor fed by a fake trackpad: what an
// application window sees of XTest clicks with no hand, with four fingers down, and with
// three fingers (held, then replayed with the marker).

#include "Gestures/FourFingerInputGuard.h"

#include "OrvanePlatform/X11/X11EventTapsFixture.h"
#include "Sim/FakeTrackpads.h"
#include "Sim/RecordingUI.h"
#include "TestSupport/FrameScript.h"

namespace orvane::platform {
namespace {

class X11FourFingerInputGuardTest : public X11EventTapsTest {
  protected:
    void SetUp() override {
        X11EventTapsTest::SetUp();
        if (HasFatalFailure()) return;
        monitor = MultitouchGestureMonitor::create(
            {&pads, *desktop, runtime.mainQueue(), SystemClock::shared(), ui, trace},
            [](const FourFingerEvent&) {});
        monitor->startMonitoring();
        guard = std::make_unique<FourFingerInputGuard>(
            FourFingerInputGuard::Services{*taps, SystemClock::shared(), ui, trace, nullptr},
            monitor);
        guard->start();
        for (int i = 0; i < 1000 && !guard->isInstalled(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_TRUE(guard->isInstalled());
    }
    void TearDown() override {
        guard.reset();
        monitor.reset();
        X11EventTapsTest::TearDown();
    }
    void fingers(std::size_t n) {
        pads.sendTouches(
            pad, orvane::testing::FrameScript().land(n, {0.5f, 0.5f}, 0.05f, t).touches(), t);
        t += 0.01;
    }
    /// The presses and releases the client saw within `seconds`, up to a release.
    std::vector<std::string> seenWithin(double seconds) {
        seen.clear();
        nextClientEvent([](std::uint8_t type) { return type == XCB_BUTTON_RELEASE; }, seconds);
        return seen;
    }

    ManualRuntime touchRuntime;
    FakeTrackpads pads{touchRuntime.mainQueue()};
    TouchDevice pad = pads.addDevice();
    RecordingUI ui;
    InputTrace trace{"/nonexistent/orvane-x11-guard-marker", "/nonexistent/trace.log"};
    std::shared_ptr<MultitouchGestureMonitor> monitor;
    std::unique_ptr<FourFingerInputGuard> guard;
    double t = 1;
};

TEST_F(X11FourFingerInputGuardTest, ClicksReachTheWindowExceptUnderAHand) {
    click(200, 250);
    EXPECT_EQ(seenWithin(10), (std::vector<std::string>{"press 150", "release 150"}));

    fingers(4);
    click(200, 250);
    EXPECT_TRUE(seenWithin(0.5).empty());
    pads.sendFrame(pad, {}, t);

    // Three fingers: the press is held until the release, then both are replayed.
    fingers(3);
    click(200, 250);
    EXPECT_EQ(seenWithin(10), (std::vector<std::string>{"press 150", "release 150"}));
}

}  // namespace
}  // namespace orvane::platform
