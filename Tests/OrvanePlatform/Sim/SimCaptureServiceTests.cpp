// The simulated capture service: how captures complete (at once, later on virtual time,
// failing, never) and what the pictures show.

#include "Sim/SimCaptureService.h"

#include <gtest/gtest.h>

#include "ScreenCaptureService.h"
#include "Sim/ManualRuntime.h"
#include "Sim/SimDesktop.h"

namespace orvane::platform {
namespace {

// Packs a pixel as 0xRRGGBB. The bytes lie in the order blue, green, red, alpha, so 10 20 30 in
// hex becomes 0x302010. Alpha is left out, and the tests check it on its own.
std::uint32_t rgbAt(const Surface& surface, int x, int y) {
    const auto* p = surface.pixel(x, y);
    return static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[0];
}

// A desktop with one display and one app, and a request for the whole display at its own size, so
// picture coordinates equal desktop coordinates. The order of the members matters: the desktop
// needs the runtime, and the display, the app and the service need the desktop.
struct Captures : ::testing::Test {
    ManualRuntime runtime;
    SimDesktop sim{runtime};
    DisplayID display = sim.addDisplay({{0, 0, 400, 300}, "Main", "MAIN"});
    Pid app = sim.launchApp({.bundleID = "com.example.editor"});
    SimCaptureService service{sim, runtime};
    CaptureRequest request{CaptureFilter::ofDisplay(display), CaptureConfiguration{400, 300}};

    int answers = 0;
    SharedCaptureSample last;
    // Asks for one picture and notes the answer. Without an answer the last sample stays as it
    // was, so the count is what shows whether the callback ran.
    void take() {
        service.screenshot(request, [this](SharedCaptureSample sample) {
            ++answers;
            last = std::move(sample);
        });
    }
};

TEST_F(Captures, ImmediateAnswersInsideTheCallWithTheScene) {
    const auto window = sim.openWindow({.pid = app, .frame = {0, 0, 200, 200}});
    runtime.drain();
    take();
    // Nothing is drained or advanced after the request: by default the answer comes before
    // screenshot returns.
    ASSERT_EQ(answers, 1);
    ASSERT_TRUE(last && last->surface);
    EXPECT_EQ(last->surface->width(), 400);
    EXPECT_EQ(rgbAt(*last->surface, 10, 10), SimDesktop::captureColour(window));
    EXPECT_EQ(last->surface->pixel(10, 10)[3], 0xFF);
    EXPECT_EQ(last->surface->colorSpace(), "sRGB");
    EXPECT_EQ(service.requests(), std::vector<CaptureRequest>{request});
}

TEST_F(Captures, DeferredAnswersAfterItsDelayWithTheSceneThen) {
    service.setCompletion(SimCaptureService::Completion::deferred, 0.5);
    take();
    runtime.advance(0.4);
    EXPECT_EQ(answers, 0);
    // Opened after the request but before its answer at 0.5, the window still shows in the
    // picture, so the scene is drawn when the capture completes.
    const auto window = sim.openWindow({.pid = app, .frame = {0, 0, 200, 200}});
    runtime.advance(0.1);
    ASSERT_EQ(answers, 1);
    ASSERT_TRUE(last);
    EXPECT_EQ(rgbAt(*last->surface, 10, 10), SimDesktop::captureColour(window));
    EXPECT_DOUBLE_EQ(last->presentationTime, runtime.clock().uptimeSeconds());
}

TEST_F(Captures, FailingAnswersNullAndNeverDoesNotAnswer) {
    service.setCompletion(SimCaptureService::Completion::failing);
    take();
    EXPECT_EQ(answers, 1);
    EXPECT_FALSE(last);

    service.setCompletion(SimCaptureService::Completion::never);
    take();
    runtime.advance(60);
    // Still the one answer from the failing request above; the second stays open even after a
    // virtual minute and is counted as unanswered.
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(service.unansweredCount(), 1u);
}

TEST_F(Captures, FailedOrEmptyRequestsAnswerNull) {
    // The failure is good for one capture, so the null answers further down have reasons of their
    // own: a width of zero, then a filter that names nothing.
    sim.failDisplayCaptures(display, 1);
    take();
    EXPECT_EQ(answers, 1);
    EXPECT_FALSE(last);
    request.configuration = CaptureConfiguration{0, 300};
    take();
    EXPECT_FALSE(last);
    request = CaptureRequest{CaptureFilter{}, CaptureConfiguration{10, 10}};
    take();
    // The sample is null throughout, so only the count proves that each request was answered.
    EXPECT_EQ(answers, 3);
    EXPECT_FALSE(last);
}

TEST_F(Captures, WindowPicturesAreScriptedOrTheWindowsColour) {
    request = CaptureRequest{CaptureFilter::ofWindow(7), CaptureConfiguration{4, 2}};
    take();
    ASSERT_TRUE(last);
    // No window was opened in this test; the picture is filled with the colour that belongs to the
    // number 7.
    EXPECT_EQ(rgbAt(*last->surface, 3, 1), SimDesktop::captureColour(7));

    auto picture = Surface::make(2, 1);
    // A pixel takes four bytes, so the second one starts at byte 4 and its alpha is byte 7.
    picture->baseAddress()[4 + 3] = 0xFF;  // right pixel opaque black, left transparent
    service.scriptWindow(7, picture);
    take();
    ASSERT_TRUE(last);
    // The 2 by 1 picture is stretched to 4 by 2: columns 0 and 1 come from the left pixel, 2 and 3
    // from the right. The two columns at the border are checked, and they must not blend.
    EXPECT_EQ(last->surface->pixel(1, 0)[3], 0);
    EXPECT_EQ(last->surface->pixel(2, 1)[3], 0xFF);
}

TEST_F(Captures, BackendStillsTakeDisplaysAndRefuseWindows) {
    const auto window = sim.openWindow({.pid = app, .frame = {0, 0, 200, 200}});
    runtime.drain();
    ScreenCaptureService stills(sim, runtime.clock());
    stills.screenshot(request, [this](SharedCaptureSample s) { last = std::move(s); });
    ASSERT_TRUE(last);
    EXPECT_EQ(rgbAt(*last->surface, 10, 10), SimDesktop::captureColour(window));
    EXPECT_EQ(last->surface->colorSpace(), "sRGB");

    // Hides the fixture's counter of the same name, so that only the two refusals below are
    // counted.
    int answers = 0;
    const auto count = [&](SharedCaptureSample s) {
        ++answers;
        EXPECT_FALSE(s);
    };
    stills.screenshot(CaptureRequest{CaptureFilter::ofWindow(window), CaptureConfiguration{10, 10}},
                      count);
    sim.failDisplayCaptures(display, 1);
    stills.screenshot(request, count);
    // Both the window filter and the failed display capture must call back with null; a request
    // that was dropped silently would leave the count short.
    EXPECT_EQ(answers, 2);
}

TEST_F(Captures, DisplayFiltersLeaveWindowsOutOrKeepOnlySomeOnAClearGround) {
    const auto back = sim.openWindow({.pid = app, .frame = {0, 0, 200, 200}});
    // The windows overlap from 100 to 200 both ways, so (150, 150) lies in both, while (250, 200)
    // lies in this one alone.
    const auto front = sim.openWindow({.pid = app, .frame = {100, 100, 200, 150}});
    runtime.drain();

    request.filter = CaptureFilter::ofDisplayExcludingWindows(display, {front});
    take();
    ASSERT_TRUE(last);
    EXPECT_EQ(rgbAt(*last->surface, 150, 150), SimDesktop::captureColour(back));
    // With the front window left out, its own area shows the opaque desktop background.
    EXPECT_EQ(rgbAt(*last->surface, 250, 200), SimDesktop::captureBackground);
    EXPECT_EQ(last->surface->pixel(250, 200)[3], 0xFF);

    // Only the back window, at its place, over nothing: covered parts show it whole.
    request.filter = CaptureFilter::ofDisplayIncludingOnly(display, {back});
    request.configuration.clearBackground = true;
    take();
    ASSERT_TRUE(last);
    EXPECT_EQ(rgbAt(*last->surface, 150, 150), SimDesktop::captureColour(back));
    // The same point is now transparent, since the front window is not among those kept and the
    // ground is clear. The next point lies outside both windows.
    EXPECT_EQ(last->surface->pixel(250, 200)[3], 0);
    EXPECT_EQ(last->surface->pixel(350, 250)[3], 0);

    // Over a plain screen the service cannot tell windows apart: such filters fail.
    SimCaptureService plain(static_cast<ScreenCapture&>(sim), runtime);
    // The cast passes the desktop as a bare ScreenCapture, which gives the service no list of
    // windows to offer.
    EXPECT_FALSE(plain.shareableContent());
    plain.screenshot(request, [this](SharedCaptureSample s) { last = std::move(s); });
    // The sample still held the previous picture, so finding null here shows that the callback did
    // run. The request still carries the filter that keeps only the back window.
    EXPECT_FALSE(last);
}

TEST_F(Captures, ShareableContentListsDisplaysAndOnScreenWindowsFrontToBack) {
    const auto back = sim.openWindow({.pid = app, .frame = {0, 0, 200, 200}});
    const auto front = sim.openWindow({.pid = app, .frame = {10, 20, 30, 40}});
    const auto hidden = sim.openWindow({.pid = app, .frame = {0, 0, 50, 50}});
    sim.setMinimized(hidden, true);
    runtime.drain();
    auto content = service.shareableContent();
    ASSERT_TRUE(content);
    ASSERT_EQ(content->displays.size(), 1u);
    EXPECT_EQ(content->displays[0].id, display);
    EXPECT_EQ(content->displays[0].uuid, "MAIN");
    EXPECT_EQ(content->displays[0].width, 400);
    // The display's wallpaper window comes last, the lowest.
    ASSERT_EQ(content->windows.size(), 3u);
    // The window opened last is the frontmost, so the list runs against the order of opening. The
    // minimized one is not on screen and is left out.
    EXPECT_EQ(content->windows[0].id, front);
    EXPECT_EQ(content->windows[0].owner, app);
    EXPECT_EQ(content->windows[0].y, 20);
    EXPECT_FALSE(content->windows[0].isDesktop);
    EXPECT_EQ(content->windows[1].id, back);
    const auto& wallpaper = content->windows[2];
    EXPECT_EQ(wallpaper.id, SimDesktop::wallpaperWindow(display));
    EXPECT_EQ(wallpaper.title, "Wallpaper");
    EXPECT_EQ(wallpaper.ownerBundleID, "com.apple.WindowManager");
    EXPECT_TRUE(wallpaper.isDesktop);
    EXPECT_EQ(wallpaper.width, content->displays[0].width);
    sim.setWallpaperWindows(false);
    // A new query sees the change, while the content fetched earlier keeps its three windows.
    EXPECT_EQ(service.shareableContent()->windows.size(), 2u);
    // The app is listed once although it owns two of the windows, and the wallpaper's owner is not
    // listed.
    EXPECT_EQ(content->applications, std::vector<Pid>{app});

    sim.setShareableContentAvailable(false);
    // Unavailable content gives no result at all, which callers can tell from a desktop without
    // windows.
    EXPECT_FALSE(service.shareableContent());
}

}  // namespace
}  // namespace orvane::platform
