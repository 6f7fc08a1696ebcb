/*
 * Checks how the X screen is presented as displays: their bounds, visible frames, UUIDs, change
 * callbacks, the pointer's place and the pictures taken of them. The tests alter a private server
 * through xrandr or client windows, let the desktop catch up, and compare what it reports. Two
 * coordinate systems meet here: display bounds and window positions count down from the main
 * display's top left corner, while screen frames and the mouse location count up from the bottom.
 */
#include <xcb/xcb.h>

#include "OrvanePlatform/X11/X11TestFixture.h"
#include "X11/X11ScreenCapture.h"

namespace orvane::platform {
namespace {

using X11DisplayServerTest = X11Test;

class X11TwoMonitorTest : public X11Test {
  protected:
    void prepareServer(test::XvfbServer& s) override { ASSERT_TRUE(s.splitIntoTwoMonitors()); }
};

TEST_F(X11DisplayServerTest, OneScreenIsOneMainDisplayAndStrutsNarrowItsVisibleFrame) {
    const auto displays = desktop->onlineDisplays();
    ASSERT_EQ(displays.size(), 1u);
    EXPECT_EQ(desktop->mainDisplay(), displays[0]);
    EXPECT_EQ(desktop->bounds(displays[0]), (Rect{0, 0, 1920, 1080}));
    auto screens = desktop->screens();
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_EQ(screens[0].screenNumber, displays[0]);
    EXPECT_EQ(screens[0].frame, (ScreenRect{0, 0, 1920, 1080}));
    EXPECT_EQ(screens[0].visibleFrame, screens[0].frame);

    // A panel at the top and a dock on the left keep their strips.
    auto& client = startClient();
    // The strut values run left, right, top, bottom, so this one keeps 30 pixels at the top and
    // the next one 64 at the left.
    client.openWindow("Top x=0 y=0 w=1920 h=30 type=dock strut=0,0,30,0");
    client.openWindow("Left x=0 y=30 w=64 h=1050 type=dock strut=64,0,0,0");
    desktop->settle();
    // 1920 - 64 = 1856 wide and 1080 - 30 = 1050 high. With y counting up, the strip at the top
    // lowers the height and leaves y at 0.
    EXPECT_EQ(desktop->screens()[0].visibleFrame, (ScreenRect{64, 0, 1856, 1050}));
}

TEST_F(X11TwoMonitorTest, TwoMonitorsAreTwoDisplaysWithStableUUIDs) {
    const auto displays = desktop->onlineDisplays();
    ASSERT_EQ(displays.size(), 2u);
    const auto main = desktop->mainDisplay();
    EXPECT_EQ(main, displays[0]);
    EXPECT_EQ(desktop->bounds(displays[0]), (Rect{0, 0, 960, 1080}));
    EXPECT_EQ(desktop->bounds(displays[1]), (Rect{960, 0, 960, 1080}));
    const auto screens = desktop->screens();
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_EQ(screens[0].localizedName, "Left");
    EXPECT_EQ(screens[1].frame, (ScreenRect{960, 0, 960, 1080}));

    const auto left = desktop->uuidString(displays[0]);
    const auto right = desktop->uuidString(displays[1]);
    ASSERT_TRUE(left && right);
    EXPECT_NE(*left, *right);
    // A UUID in text form: 32 hexadecimal digits and 4 hyphens.
    EXPECT_EQ(left->size(), 36u);
    EXPECT_EQ(desktop->uuidString(12345), std::nullopt);

    // The same monitors on a fresh server read the same.
    desktop.reset();
    server.reset();
    server = test::XvfbServer::start();
    ASSERT_TRUE(server);
    ASSERT_TRUE(server->splitIntoTwoMonitors());
    // Connects after the split, so the new desktop finds both monitors from the start.
    auto again = X11Desktop::connect(runtime, server->display());
    ASSERT_TRUE(again.ok());
    desktop = std::move(again).value();
    const auto after = desktop->onlineDisplays();
    ASSERT_EQ(after.size(), 2u);
    // Compared with the values from the first server, so a UUID must not depend on ids that one
    // server run hands out.
    EXPECT_EQ(desktop->uuidString(after[0]), left);
    EXPECT_EQ(desktop->uuidString(after[1]), right);
}

TEST_F(X11TwoMonitorTest, GlobalCoordinatesStartAtTheMainMonitor) {
    // Both monitors are removed so that they can be defined again with the output "screen" on the
    // right-hand one. The geometry reads width/millimetres x height/millimetres + x + y, and
    // "none" gives a monitor no output.
    ASSERT_EQ(server->xrandr({"--delmonitor", "Left"}), 0);
    ASSERT_EQ(server->xrandr({"--delmonitor", "Right"}), 0);
    ASSERT_EQ(server->xrandr({"--setmonitor", "Right", "960/254x1080/286+960+0", "screen"}), 0);
    ASSERT_EQ(server->xrandr({"--setmonitor", "Left", "960/254x1080/286+0+0", "none"}), 0);
    // Now the right-hand monitor holds the primary output.
    desktop->settle();
    const auto main = desktop->mainDisplay();
    EXPECT_EQ(desktop->bounds(main), (Rect{0, 0, 960, 1080}));
    auto& client = startClient();
    const auto xid = client.openWindow("A x=1000 y=50 w=300 h=200");
    const auto a = windowElement(client.pid(), xid);
    // The main monitor starts at root x 960, so root x 1000 is global 1000 - 960 = 40.
    EXPECT_EQ(axPoint(read(a, "AXPosition")), (Point{40, 50}));
    ASSERT_EQ(desktop->setAttribute(a, "AXPosition", Point{-900, 10}), AXError::success);
    // The client sees root coordinates: -900 + 960 = 60. Places left of the main monitor are
    // negative, here and in the window list below.
    EXPECT_EQ(client.command("geometry A"), "geometry A 60 10 300 200");
    auto rows = desktop->copyWindowInfo(WindowList::optionIncludingWindow, xid);
    EXPECT_EQ(rows->front().find(WindowList::bounds)->find("X")->number(), -900);
}

TEST_F(X11DisplayServerTest, AModeChangeCallsTheReconfigurationCallback) {
    std::vector<std::pair<DisplayID, std::uint32_t>> calls;
    auto subscription = desktop->onReconfiguration(
        [&](DisplayID d, std::uint32_t flags) { calls.emplace_back(d, flags); });
    const auto display = desktop->mainDisplay();
    // The mode's name and its pixel clock in MHz are followed by four horizontal and four vertical
    // timings, the first of each being the visible size.
    ASSERT_EQ(server->xrandr({"--newmode", "1280x720", "74.25", "1280", "1390", "1430", "1650",
                              "720", "725", "730", "750"}),
              0);
    ASSERT_EQ(server->xrandr({"--addmode", "screen", "1280x720"}), 0);
    ASSERT_EQ(server->xrandr({"--output", "screen", "--mode", "1280x720"}), 0);
    // One change makes at least two calls, one before it and one after it that carries the flags.
    ASSERT_TRUE(waitUntil([&] { return calls.size() >= 2; }));
    EXPECT_EQ(calls[0], std::make_pair(display, DisplayChange::beginConfiguration));
    EXPECT_EQ(calls[1].first, display);
    EXPECT_TRUE(calls[1].second & DisplayChange::setMode);
    EXPECT_EQ(desktop->bounds(display), (Rect{0, 0, 1280, 720}));

    // Once the subscription ends, nothing more is called.
    subscription.reset();
    calls.clear();
    ASSERT_EQ(server->xrandr({"--output", "screen", "--mode", "1920x1080"}), 0);
    // Once the bounds have changed, the desktop has taken in the new mode. Draining then runs what
    // is still queued, so an empty list does not just mean that the test looked too early.
    ASSERT_TRUE(waitUntil([&] { return desktop->bounds(display).width == 1920; }));
    runtime.drain();
    EXPECT_TRUE(calls.empty());
}

TEST_F(X11DisplayServerTest, MouseLocationIsYUp) {
    auto* c = desktop->connection().raw();
    xcb_warp_pointer(c, XCB_NONE, desktop->connection().root(), 0, 0, 0, 0, 100, 200);
    desktop->connection().sync();
    // 200 pixels down a 1080-pixel screen is 1080 - 200 = 880 up.
    EXPECT_EQ(desktop->mouseLocation(), (ScreenPoint{100, 880}));
}

TEST_F(X11TwoMonitorTest, CaptureGivesOnePicturePerMonitorWithTheClientsPixels) {
    auto& client = startClient();
    client.openWindow("Red x=100 y=100 w=200 h=100 color=ff0000");
    // On the right monitor this window starts at x 1060 - 960 = 100, so the point (150, 250) read
    // below is inside it.
    client.openWindow("Blue x=1060 y=200 w=100 h=100 color=0000ff");
    X11ScreenCapture capture(desktop->connection());
    EXPECT_TRUE(capture.preflightAccess());
    auto displays = capture.shareableDisplays();
    ASSERT_TRUE(displays);
    ASSERT_EQ(displays->size(), 2u);
    EXPECT_EQ((*displays)[0].width, 960);
    EXPECT_EQ((*displays)[0].height, 1080);
    auto left = capture.captureDisplay((*displays)[0].display, 960, 1080);
    auto right = capture.captureDisplay((*displays)[1].display, 960, 1080);
    ASSERT_TRUE(left && right);
    auto rgb = [](const PixelBuffer& picture, int x, int y) {
        const auto* p = picture.at(x, y);
        return static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 |
               p[0];
    };
    EXPECT_EQ(rgb(*left, 150, 150), 0xFF0000u);
    // Red ends at x 300, so x 350 must match a corner that no window touches. The root's colour
    // need not be known.
    EXPECT_EQ(rgb(*left, 350, 150), rgb(*left, 5, 5));  // the root beside it
    EXPECT_EQ(rgb(*right, 150, 250), 0x0000FFu);
    EXPECT_EQ(right->at(0, 0)[3], 0xFF);
    // Another size is the same picture scaled by nearest pixel.
    auto half = capture.captureDisplay((*displays)[0].display, 480, 540);
    ASSERT_TRUE(half);
    EXPECT_EQ(half->width, 480);
    // (75, 75) at half size is (150, 150) on the display, inside Red.
    EXPECT_EQ(rgb(*half, 75, 75), 0xFF0000u);
    EXPECT_FALSE(capture.captureDisplay(4242, 960, 1080));
}

}  // namespace
}  // namespace orvane::platform
