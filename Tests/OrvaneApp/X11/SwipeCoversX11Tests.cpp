// The swipe's covers on our X11 windows under Xvfb split into two 1920 × 1080 monitors:
// the strip's halves on screen, and display captures that leave the covers out.

#include <gtest/gtest.h>

#include "Animator.h"
#include "Capture/SurfaceCapture.h"
#include "OrvanePlatform/X11/X11TestFixture.h"
#include "Swipe/InteractiveSwipeController.h"
#include "TestSupport/X11/CompositorProcess.h"
#include "TextSystem.h"
#include "Theme.h"
#include "X11/X11CaptureService.h"
#include "X11/X11WindowHost.h"

namespace orvane::platform {
namespace {

// Written as 0xRRGGBB. The two differ by at least 34 in each channel, far more than near()
// tolerates, so one can't pass for the other.
constexpr std::uint32_t outgoingColour = 0xCC2200, incomingColour = 0x0044EE;

// A full-monitor picture in one colour. Cairo takes channels from 0 to 1, hence the division: 0xCC
// is 204, giving 0.8.
SharedSurfaceFrame solid(std::uint32_t rgb) {
    return SurfaceCapture::drawing({1920, 1080}, std::nullopt, [rgb](cairo_t* cr, int, int) {
        cairo_set_source_rgb(cr, ((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0,
                             (rgb & 255) / 255.0);
        cairo_paint(cr);
    });
}

/// Two side-by-side 1920 × 1080 monitors, "Left" the primary.
bool splitIntoTwo1920x1080(const test::XvfbServer& server) {
    // Each geometry gives width/mm x height/mm + x + y. "none" makes the second monitor one
    // without an output, as the single virtual output belongs to "Left". The chain stops at the
    // first command that fails.
    return server.xrandr({"--setmonitor", "Left", "1920/508x1080/286+0+0", "screen"}) == 0 &&
           server.xrandr({"--setmonitor", "Right", "1920/508x1080/286+1920+0", "none"}) == 0 &&
           server.xrandr({"--output", "screen", "--primary"}) == 0;
}

// Compares channel by channel, because a difference of 1 in red is 65536 in the packed number.
// With the tolerance of 3, 0x4F9B07 is near 0x4E9A06, while 0x529A06 is not. Bits above the lower
// 24 are ignored.
bool near(std::uint32_t rgb, std::uint32_t expected, int tolerance = 3) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((rgb >> shift) & 255) - int((expected >> shift) & 255)) > tolerance)
            return false;
    return true;
}

class SwipeCoversX11 : public X11Test {
  protected:
    // Starts its own server instead of calling the base SetUp, since two monitors side by side
    // need a screen 3840 wide. The monitors are split before the desktop connects, so it finds
    // both from the start.
    void SetUp() override {
        std::string error;
        server = test::XvfbServer::start(3840, 1080, &error);
        ASSERT_TRUE(server) << error;
        ASSERT_TRUE(splitIntoTwo1920x1080(*server));
        auto connected = X11Desktop::connect(runtime, server->display());
        ASSERT_TRUE(connected.ok()) << connected.error();
        desktop = std::move(connected).value();
        host = X11WindowHost::create(*desktop, runtime);
        captures = std::make_unique<X11CaptureService>(*desktop, runtime.clock());
        swipe = InteractiveSwipeController::create(
            {OverlayContext{runtime, *host, *desktop, animator, *text, theme}, *captures}, {});
        for (auto display : desktop->onlineDisplays())
            if (auto uuid = desktop->uuidString(display)) uuids.push_back(*uuid);
        ASSERT_EQ(uuids.size(), 2u);
        swipe->cache.keepDisplays({uuids.begin(), uuids.end()});
        // A connection of the test's own, so that pixels are read as another client would see
        // them.
        c = xcb_connect(server->display().c_str(), nullptr);
        ASSERT_EQ(xcb_connection_has_error(c), 0);
        root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    }
    // The controller was built from the host, the captures and the desktop, so it goes first and
    // the base class's part last. `c` is still null when SetUp stopped early, hence the check.
    void TearDown() override {
        swipe.reset();
        captures.reset();
        host.reset();
        if (c) xcb_disconnect(c);
        compositor.reset();
        X11Test::TearDown();
    }

    /// Covers over both monitors towards "2", with `outgoing` the outgoing pictures
    /// installed and caught up.
    void coverBoth(bool outgoing = true) {
        // The incoming pictures are stored under "2" before buildStages, so they are in the cache
        // when the stages for "1" and "2" are made.
        for (const auto& uuid : uuids)
            swipe->cache.storeCapture(SwipePicture::captured(solid(incomingColour)), "2", uuid,
                                      swipe->cache.ticket("2"));
        swipe->direction = SwipeDirection::left;
        swipe->buildStages({"1", "2"});
        runtime.drain();
        if (outgoing) installOutgoing();
    }
    void installOutgoing() {
        InteractiveSwipeController::FrameTable outgoing;
        for (const auto& uuid : uuids) outgoing[uuid] = solid(outgoingColour);
        swipe->installOutgoing(outgoing);
        // Moves the simulated clock on, which draining alone is not relied on to do, so that work
        // timed after the install has finished before pixels are read.
        runtime.advance(0.2);
    }

    std::uint32_t pixelAt(std::int16_t x, std::int16_t y) {
        // Requests of the desktop's connection must have been processed by the server before the
        // other connection reads, or the pixel could predate the last drawing.
        desktop->connection().sync();
        // A round trip on the reading connection; the reply is of no interest and is freed at
        // once.
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        XcbReply<xcb_get_image_reply_t> image(xcb_get_image_reply(
            c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, x, y, 1, 1, ~0u), nullptr));
        // On failure the result has all bits set, which near() sees as white, unlike the colours
        // the tests look for.
        if (!image || xcb_get_image_data_length(image.get()) < 4) return 0xFFFFFFFF;
        const auto* d = xcb_get_image_data(image.get());
        // The bytes come as blue, green, red, so they are put together in reverse to give
        // 0xRRGGBB.
        return std::uint32_t{d[2]} << 16 | std::uint32_t{d[1]} << 8 | d[0];
    }

    // The controller is built with references to the animator, text system and theme. They are
    // declared before it and therefore destroyed after it.
    ui::Animator animator{runtime};
    std::unique_ptr<ui::TextSystem> text = ui::makeFixedAdvanceTextSystem();
    ui::Theme theme;
    std::shared_ptr<X11WindowHost> host;
    std::unique_ptr<X11CaptureService> captures;
    std::shared_ptr<InteractiveSwipeController> swipe;
    std::vector<std::string> uuids;
    xcb_connection_t* c = nullptr;
    xcb_window_t root = XCB_NONE;
    std::unique_ptr<test::CompositorProcess> compositor;
};

TEST_F(SwipeCoversX11, HalfwayEachMonitorShowsTheOutgoingAndIncomingHalves) {
    auto& client = startClient();
    client.openWindow("Desk x=300 y=200 w=600 h=400 color=4e9a06");
    // The client's window must really be painted first; otherwise the later check that the desktop
    // still shows through could fail for the wrong reason.
    ASSERT_TRUE(waitUntil([&] { return near(pixelAt(500, 400), 0x4e9a06); }));
    // Before the outgoing pictures arrive no cover shows (an opaque one would be black): the
    // desktop shows, the incoming picture not yet.
    coverBoth(false);
    swipe->progress = 0.25;
    swipe->applyProgress(false);
    runtime.drain();
    EXPECT_TRUE(near(pixelAt(500, 400), 0x4e9a06));
    // x = 1900 is close to the right edge, where a swipe to the left brings the incoming picture
    // in.
    EXPECT_FALSE(near(pixelAt(1900, 540), incomingColour));

    installOutgoing();
    swipe->progress = 0.5;
    swipe->applyProgress(false);
    runtime.drain();
    // At half progress the seam is at 960 on a 1920 monitor, so 900 and 1020 lie 60 pixels to
    // either side of it. The second monitor adds 1920 to each x, which shows that each monitor
    // moves its own pair of pictures.
    for (int monitor : {0, 1}) {
        const std::int16_t left = std::int16_t(monitor * 1920);
        EXPECT_TRUE(near(pixelAt(left + 100, 540), outgoingColour)) << monitor;
        EXPECT_TRUE(near(pixelAt(left + 900, 540), outgoingColour)) << monitor;
        EXPECT_TRUE(near(pixelAt(left + 1020, 540), incomingColour)) << monitor;
        EXPECT_TRUE(near(pixelAt(left + 1900, 1000), incomingColour)) << monitor;
    }
}

TEST_F(SwipeCoversX11, ADisplayCaptureLeavesTheCoversOutUnderACompositingManager) {
    compositor = test::CompositorProcess::start(server->display());
    ASSERT_TRUE(compositor);
    // The host has to notice the compositing manager before the covers are built, since the test
    // is about captures under one.
    ASSERT_TRUE(waitUntil([&] { return host->isCompositing(); }));
    auto& client = startClient();
    client.openWindow("Desk x=300 y=200 w=600 h=400 color=4e9a06");
    coverBoth();
    // The client's window lies at the same point, so seeing the outgoing colour proves that the
    // cover is above it on screen before the capture is taken.
    ASSERT_TRUE(waitUntil([&] { return near(pixelAt(500, 400), outgoingColour); }));

    auto requests = InteractiveSwipeController::buildRequests(swipe->services(), swipe->coverIDs());
    // Building the requests and capturing both finish later, so each result is waited for before
    // value() is dereferenced.
    ASSERT_TRUE(waitUntil([&] { return requests->isDone(); }));
    const auto table = *requests->value();
    auto pictures = InteractiveSwipeController::capture(swipe->services(), table, {});
    ASSERT_TRUE(waitUntil([&] { return pictures->isDone(); }));
    const auto frames = *pictures->value();
    ASSERT_EQ(frames.size(), 2u);
    // The monitor at the origin: the client's window shows, not the cover over it.
    std::string leftUUID;
    // The table is keyed by display UUID, so the main display's key is found through the display
    // its request filters on.
    for (const auto& [uuid, request] : table)
        if (request.filter.display == desktop->mainDisplay()) leftUUID = uuid;
    auto at = [](const SurfaceFrame& picture) {
        const std::uint8_t* p = picture.surface()->pixel(500 * picture.width() / 1920, 400);
        return std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
    };
    EXPECT_TRUE(near(at(*frames.at(leftUUID)), 0x4e9a06));

    // Without the exclusion the same capture shows the cover.
    auto plain = InteractiveSwipeController::buildRequests(swipe->services(), {});
    ASSERT_TRUE(waitUntil([&] { return plain->isDone(); }));
    auto covered = InteractiveSwipeController::capture(swipe->services(), *plain->value(), {});
    ASSERT_TRUE(waitUntil([&] { return covered->isDone(); }));
    const auto coveredFrames = *covered->value();
    ASSERT_EQ(coveredFrames.count(leftUUID), 1u);
    EXPECT_TRUE(near(at(*coveredFrames.at(leftUUID)), outgoingColour));
}

}  // namespace
}  // namespace orvane::platform
