/*
 * Checks pictures and streams of displays and windows on a virtual X screen, with and without a
 * compositing manager. A client process opens three windows of known colours at known places, the
 * capture service takes a picture through a filter, and single pixels are read back to tell which
 * window was drawn there. Derived fixtures start the compositor, split the screen into two
 * monitors or lay a panel of our own over a window. Without a compositor a window's picture is
 * expected to be its area of the screen, with one its own contents.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "OrvanePlatform/X11/X11TestFixture.h"
#include "TestSupport/X11/CompositorProcess.h"
#include "X11/X11CaptureService.h"
#include "X11/X11CaptureStream.h"
#include "X11/X11WindowHost.h"

namespace orvane::platform {
namespace {

// The bytes lie blue, green, red, alpha. They are packed as 0xRRGGBB and alpha is left out, so the
// bytes 00 00 FF FF read as 0xFF0000, equal to `red` below.
std::uint32_t rgb(const Surface& s, int x, int y) {
    const auto* p = s.pixel(x, y);
    return static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[0];
}
std::string hex(std::uint32_t colour) {
    // Six digits and the closing null need 7 of the 8 bytes, and the mask keeps the number to six
    // digits. Leading zeros stay: 0x00FFFF gives "00ffff", the form the client's colour command
    // takes.
    char text[8];
    std::snprintf(text, sizeof text, "%06x", colour & 0xFFFFFF);
    return text;
}
int alpha(const Surface& s, int x, int y) {
    return s.pixel(x, y)[3];
}

constexpr std::uint32_t red = 0xFF0000, blue = 0x0000FF, green = 0x00FF00;

/// Our own panel's content: one opaque colour.
class Fill final : public WindowContent {
  public:
    explicit Fill(std::uint8_t grey) : grey_(grey) {}
    void render(PixelBuffer& buffer) override {
        // Four bytes a pixel. The condition i + 3 < size keeps the last write inside the buffer,
        // and an empty buffer is left alone.
        for (std::size_t i = 0; i + 3 < buffer.bytes.size(); i += 4) {
            buffer.bytes[i] = buffer.bytes[i + 1] = buffer.bytes[i + 2] = grey_;
            buffer.bytes[i + 3] = 0xFF;
        }
    }
    // Answers true on each call, so the panel is never taken as already drawn.
    bool needsDisplay() const override { return true; }

  private:
    std::uint8_t grey_;
};

/// Red at (100, 100) 300 × 200, Blue over its right half at (250, 150) 300 × 200, Green
/// alone at (1200, 600) 200 × 100: Blue was opened last and stands in front.
class X11CaptureTest : public X11Test {
  protected:
    void SetUp() override {
        X11Test::SetUp();
        // A failed ASSERT in the base set-up returns from that function alone, so it has to be
        // asked for here before the server and desktop are used.
        if (HasFatalFailure()) return;
        // The virtual call picks the derived fixture's answer, which works because SetUp runs
        // after construction. The compositor is running before the windows are opened and the
        // service is built.
        if (composited()) {
            compositor = test::CompositorProcess::start(server->display());
            ASSERT_TRUE(compositor) << "xcompmgr did not start";
        }
        auto& client = startClient();
        redWindow = client.openWindow("Red x=100 y=100 w=300 h=200 color=ff0000");
        blueWindow = client.openWindow("Blue x=250 y=150 w=300 h=200 color=0000ff");
        greenWindow = client.openWindow("Green x=1200 y=600 w=200 h=100 color=00ff00");
        ASSERT_TRUE(redWindow && blueWindow && greenWindow);
        service = std::make_unique<X11CaptureService>(*desktop, runtime.clock());
        // With two monitors this is the first one, not the whole screen.
        display = desktop->onlineDisplays().at(0);
    }
    void TearDown() override {
        // The service was built on *desktop and the compositor is a client of the server, so both
        // end before the base tear-down.
        service.reset();
        compositor.reset();
        X11Test::TearDown();
    }
    virtual bool composited() const { return false; }

    /// The first picture that `check` accepts, asking for up to 10 s: a compositing
    /// manager paints the screen in its own time.
    template <class Check>
    SharedSurface pictureWhen(const CaptureRequest& request, Check check) {
        // Each try takes a new picture and replaces the last, even with null. After a timeout the
        // last picture is returned although `check` refused it, so callers test the pixels they
        // care about again.
        SharedSurface last;
        waitUntil([&] {
            service->screenshot(request,
                                [&](SharedCaptureSample s) { last = s ? s->surface : nullptr; });
            return last && check(*last);
        });
        return last;
    }
    SharedSurface still(const CaptureRequest& request) {
        // The handler writes to a local that is returned right after the call, so this relies on
        // screenshot() running its handler before it returns. Null means that no picture was
        // given.
        SharedSurface result;
        service->screenshot(request,
                            [&](SharedCaptureSample s) { result = s ? s->surface : nullptr; });
        return result;
    }

    std::unique_ptr<test::CompositorProcess> compositor;
    std::unique_ptr<X11CaptureService> service;
    std::uint32_t redWindow = 0, blueWindow = 0, greenWindow = 0;
    DisplayID display = 0;
};

class X11CompositedCaptureTest : public X11CaptureTest {
  protected:
    bool composited() const override { return true; }
};

class X11TwoMonitorCaptureTest : public X11CaptureTest {
  protected:
    void prepareServer(test::XvfbServer& s) override { ASSERT_TRUE(s.splitIntoTwoMonitors()); }
};

TEST_F(X11TwoMonitorCaptureTest, DisplayStillsAreTheMonitorsCropsOfTheScreenAtTheAskedSize) {
    EXPECT_FALSE(service->isComposited());
    const auto displays = desktop->onlineDisplays();
    ASSERT_EQ(displays.size(), 2u);
    // An empty configuration asks for the display's own size, here one half of the 1920-pixel
    // screen.
    auto left = still({CaptureFilter::ofDisplay(displays[0]), {}});
    auto right = still({CaptureFilter::ofDisplay(displays[1]), {}});
    ASSERT_TRUE(left && right);
    EXPECT_EQ(left->width(), 960);
    EXPECT_EQ(left->height(), 1080);
    EXPECT_EQ(left->colorSpace(), "sRGB");
    // Red spans x 100 to 400 and Blue starts at x 250, so (150, 120) belongs to Red alone.
    EXPECT_EQ(rgb(*left, 150, 120), red);
    EXPECT_EQ(rgb(*left, 500, 300), blue);  // Blue in front of Red
    // The right picture begins at root x 960, so root x 1300 is column 340, inside Green's 1200 to
    // 1400.
    EXPECT_EQ(rgb(*right, 1300 - 960, 650), green);
    EXPECT_EQ(alpha(*right, 0, 0), 255);

    // Another size is the display stretched to it.
    auto half = still({CaptureFilter::ofDisplay(displays[0]), {480, 540}});
    ASSERT_TRUE(half);
    EXPECT_EQ(half->width(), 480);
    EXPECT_EQ(half->height(), 540);
    // Both directions are halved: (75, 60) here is (150, 120) on the display.
    EXPECT_EQ(rgb(*half, 75, 60), red);

    // Unknown displays and windows, and negative sizes, give no picture.
    EXPECT_FALSE(still({CaptureFilter::ofDisplay(4242), {}}));
    EXPECT_FALSE(still({CaptureFilter::ofWindow(0x7FFFFFF), {}}));
    EXPECT_FALSE(still({CaptureFilter::ofDisplay(displays[0]), {-1, 10}}));
}

TEST_F(X11TwoMonitorCaptureTest,
       ShareableContentNamesDisplaysAsTheDisplayServerAndWindowsFrontToBack) {
    auto content = service->shareableContent();
    ASSERT_TRUE(content);
    ASSERT_EQ(content->displays.size(), 2u);
    for (const auto& d : content->displays) {
        EXPECT_EQ(d.uuid, desktop->uuidString(d.id));
        EXPECT_EQ((Rect{d.x, d.y, d.width, d.height}), desktop->bounds(d.id));
    }
    std::vector<WindowNumber> order;
    for (const auto& w : content->windows) order.push_back(w.id);
    // The window opened last comes first. Index 1 is therefore Blue, which the checks below rely
    // on.
    EXPECT_EQ(order, (std::vector<WindowNumber>{greenWindow, blueWindow, redWindow}));
    EXPECT_EQ(content->windows[1].owner, clients[0]->pid());
    EXPECT_EQ((Rect{content->windows[1].x, content->windows[1].y, content->windows[1].width,
                    content->windows[1].height}),
              (Rect{250, 150, 300, 200}));
    // Three windows of one process give one application.
    EXPECT_EQ(content->applications, (std::vector<Pid>{clients[0]->pid()}));
}

TEST_F(X11CaptureTest, WithoutACompositorAWindowsPictureIsItsAreaOfTheScreen) {
    auto picture = still({CaptureFilter::ofWindow(redWindow), {}});
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width(), 300);
    EXPECT_EQ(picture->height(), 200);
    // Points count from Red's corner at (100, 100). So (10, 10) is root (110, 110), where Red is
    // alone, and (250, 150) is root (350, 250), where Blue lies in front.
    EXPECT_EQ(rgb(*picture, 10, 10), red);
    EXPECT_EQ(rgb(*picture, 250, 150), blue);  // what covers it shows
}

TEST_F(X11CompositedCaptureTest, UnderACompositorACoveredWindowsPictureIsItsOwn) {
    EXPECT_TRUE(service->isComposited());
    auto picture = pictureWhen({CaptureFilter::ofWindow(redWindow), {}},
                               [](const Surface& s) { return rgb(s, 10, 10) == red; });
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width(), 300);
    // This is root (350, 250), where the screen shows Blue. Red here can come only from the
    // window's own contents.
    EXPECT_EQ(rgb(*picture, 250, 150), red);
    EXPECT_EQ(alpha(*picture, 250, 150), 255);
    // Scaled to the asked size.
    auto small = still({CaptureFilter::ofWindow(redWindow), {150, 100}});
    ASSERT_TRUE(small);
    EXPECT_EQ(small->width(), 150);
    // At half size (125, 75) stands for (250, 150), the same covered point as above.
    EXPECT_EQ(rgb(*small, 125, 75), red);
}

TEST_F(X11CompositedCaptureTest, LeavingOutWindowsShowsWhatLiesBelowThem) {
    // Blue left out: Red shows whole, and where Blue stood beside Red the ground shows.
    auto picture = pictureWhen(
        {CaptureFilter::ofDisplayExcludingWindows(display, {blueWindow}), {}},
        [](const Surface& s) { return rgb(s, 350, 250) == red && rgb(s, 1300, 650) == green; });
    ASSERT_TRUE(picture);
    EXPECT_EQ(rgb(*picture, 350, 250), red);
    // Blue reaches to x 550 but Red ends at 400, so with Blue gone no window is left at (500,
    // 320).
    EXPECT_EQ(rgb(*picture, 500, 320), 0u);  // no root pixmap is set: black
    EXPECT_EQ(alpha(*picture, 500, 320), 255);
    EXPECT_EQ(rgb(*picture, 1300, 650), green);

    // The same with a clear ground.
    CaptureConfiguration clear;
    clear.clearBackground = true;
    auto clearGround =
        still({CaptureFilter::ofDisplayExcludingWindows(display, {blueWindow}), clear});
    ASSERT_TRUE(clearGround);
    // The same point that was opaque black above is now fully transparent, while the windows keep
    // their colours.
    EXPECT_EQ(alpha(*clearGround, 500, 320), 0);
    EXPECT_EQ(rgb(*clearGround, 350, 250), red);

    // Leaving out the application leaves out all three.
    auto none = still({CaptureFilter::ofDisplay(display, {clients[0]->pid()}), clear});
    ASSERT_TRUE(none);
    // One point in Red alone, one in the overlap and one in Green: alpha 0 at all three shows that
    // none of the windows was drawn.
    for (auto [x, y] : {std::pair{150, 120}, {350, 250}, {1300, 650}})
        EXPECT_EQ(alpha(*none, x, y), 0) << x << "," << y;
}

TEST_F(X11CaptureTest, WithoutACompositorALeftOutWindowsAreaShowsNothingOfTheWindowsBelow) {
    // The screen holds just the front window's pixels. Where Red and Blue overlap that is Blue, so
    // once Blue is left out there is nothing of Red to put in its place.
    auto picture = still({CaptureFilter::ofDisplayExcludingWindows(display, {blueWindow}), {}});
    ASSERT_TRUE(picture);
    EXPECT_EQ(rgb(*picture, 150, 120), red);  // Red's own visible part stays
    EXPECT_EQ(rgb(*picture, 350, 250), 0u);   // its covered part is lost
    EXPECT_EQ(rgb(*picture, 500, 320), 0u);
    // An input-only window of ours above it (a hit handle) draws nothing back.
    auto& x = desktop->connection();
    const xcb_window_t handle = xcb_generate_id(x.raw());
    const std::uint32_t overrideRedirect = 1;
    // An input-only window must have depth 0 and border 0, or the server refuses it.
    // Override-redirect keeps a window manager out of its mapping. It spans root (450, 300) to
    // (500, 350), inside Blue, and the point (470, 320) read below lies within it.
    xcb_create_window(x.raw(), 0, handle, x.root(), 450, 300, 50, 50, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT,
                      &overrideRedirect);
    xcb_map_window(x.raw(), handle);
    desktop->setOwnWindow(handle, 25);
    // Makes sure that the server has handled the requests above before the picture is taken.
    x.sync();
    auto handled = still({CaptureFilter::ofDisplayExcludingWindows(display, {blueWindow}), {}});
    ASSERT_TRUE(handled);
    EXPECT_EQ(rgb(*handled, 470, 320), 0u);
    // Taken off the desktop's list before the window is destroyed, so no dead id stays registered.
    desktop->setOwnWindow(handle, std::nullopt);
    xcb_destroy_window(x.raw(), handle);

    // A window above the left-out one keeps its pixels there.
    clients[0]->command("raise Red");
    auto raised = still({CaptureFilter::ofDisplayExcludingWindows(display, {blueWindow}), {}});
    ASSERT_TRUE(raised);
    // Red in front now owns the overlap, x 250 to 400 and y 150 to 300. The point (500, 320) was
    // Blue's alone and stays black.
    EXPECT_EQ(rgb(*raised, 350, 250), red);
    EXPECT_EQ(rgb(*raised, 500, 320), 0u);
}

TEST_F(X11CaptureTest, ALeftOutWindowsAreaShowsTheDesktopsBackgroundPixmap) {
    auto& x = desktop->connection();
    xcb_connection_t* c = x.raw();
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    // Same depth and size as the root, so a root coordinate is also the pixmap's coordinate.
    xcb_create_pixmap(c, x.screen().root_depth, pixmap, x.root(), 1920, 1080);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    const std::uint32_t colour = 0x336699;
    xcb_create_gc(c, gc, pixmap, XCB_GC_FOREGROUND, &colour);
    const xcb_rectangle_t all{0, 0, 1920, 1080};
    xcb_poly_fill_rectangle(c, pixmap, gc, 1, &all);
    // Programs that set a wallpaper publish its pixmap under this root property. The root window
    // itself is not repainted here, so the colour can reach the picture only through the property.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, x.root(), x.intern("_XROOTPMAP_ID"),
                        XCB_ATOM_PIXMAP, 32, 1, &pixmap);
    x.sync();
    auto picture = still({CaptureFilter::ofDisplayExcludingWindows(display, {greenWindow}), {}});
    ASSERT_TRUE(picture);
    // The point is inside Green, the window left out.
    EXPECT_EQ(rgb(*picture, 1300, 650), colour);
    EXPECT_EQ(rgb(*picture, 500, 320), blue);  // the others stay
    xcb_free_gc(c, gc);
    // Freed after the picture, because the property names the pixmap by id and its contents must
    // still exist when the service reads them.
    xcb_free_pixmap(c, pixmap);
}

TEST_F(X11CompositedCaptureTest, IncludingOnlySomeWindowsDrawsThemWhereTheyStandOnAClearGround) {
    auto picture =
        pictureWhen({CaptureFilter::ofDisplayIncludingOnly(display, {redWindow, greenWindow}), {}},
                    [](const Surface& s) { return rgb(s, 350, 250) == red; });
    ASSERT_TRUE(picture);
    EXPECT_EQ(rgb(*picture, 150, 120), red);
    EXPECT_EQ(rgb(*picture, 350, 250), red);  // under Blue, which is not drawn
    // The configuration does not ask for a clear background, so the transparency comes from this
    // kind of filter.
    EXPECT_EQ(alpha(*picture, 500, 320), 0);  // Blue's own area
    EXPECT_EQ(alpha(*picture, 5, 5), 0);
    EXPECT_EQ(rgb(*picture, 1300, 650), green);
    EXPECT_EQ(alpha(*picture, 1300, 650), 255);
}

TEST_F(X11CaptureTest, AStreamDeliversAfterAChangeAtMostOncePerIntervalAndNothingAfterStop) {
    std::vector<StreamSample> frames;
    StreamConfiguration configuration;
    // Seconds on the runtime's clock, which was handed to the service in SetUp and which advance()
    // moves on.
    configuration.minimumFrameInterval = 0.5;
    auto made =
        service->makeStream(CaptureFilter::ofDisplay(display), configuration, runtime.mainQueue(),
                            [&](const StreamSample& s) { frames.push_back(s); });
    ASSERT_TRUE(made.ok()) << made.error();
    auto stream = std::move(made).value();
    ASSERT_TRUE(stream->start().ok());
    ASSERT_TRUE(waitUntil([&] { return frames.size() == 1; }));  // the first picture at once
    EXPECT_EQ(frames[0].status, StreamSample::complete);
    EXPECT_EQ(rgb(*frames[0].surface, 1300, 650), green);

    clients[0]->command("move Green 1500 800");
    // The change is seen, but the next frame waits for the interval's end.
    runtime.advance(0.1);
    // 0.1 s of the 0.5 s interval has passed, so no second frame is due.
    EXPECT_EQ(frames.size(), 1u);
    ASSERT_TRUE(waitUntil([&] {
        runtime.advance(0.1);
        return frames.size() >= 2;
    }));
    EXPECT_GE(frames[1].presentationTime - frames[0].presentationTime, 0.5);
    // Green moved from (1200, 600) to (1500, 800). The point (1600, 850) lies in its new place,
    // and (1300, 650) just in the old one.
    EXPECT_EQ(rgb(*frames[1].surface, 1600, 850), green);
    EXPECT_NE(rgb(*frames[1].surface, 1300, 650), green);

    ASSERT_TRUE(stream->stop().ok());
    const auto delivered = frames.size();
    clients[0]->command("move Green 1200 600");
    clients[0]->command("move Red 600 600");
    // Twenty steps of 0.1 s make 2 s, four whole intervals, so a stream still running would have
    // had time to deliver both moves.
    for (int i = 0; i < 20; ++i) runtime.advance(0.1);
    EXPECT_EQ(frames.size(), delivered);
    // A second stop reports an error instead of passing quietly.
    EXPECT_FALSE(stream->stop().ok());
}

/// Red covered whole by one of our panels, as the Overview's full-screen panel covers
/// every window.
class X11CoveredCaptureTest : public X11CompositedCaptureTest {
  protected:
    void SetUp() override {
        X11CompositedCaptureTest::SetUp();
        if (HasFatalFailure()) return;
        host = X11WindowHost::create(*desktop, runtime);
        // Root (50, 50) 400 × 300; screen rectangles count y up from the 1080-pixel screen's
        // bottom.
        cover = host->makeWindow({50, 1080 - 350, 400, 300}, WindowLevel::floating);
        cover->setContent(std::make_shared<Fill>(0x40));
        cover->orderFront();
        // The cover is on the screen over Red.
        ASSERT_TRUE(pictureWhen({CaptureFilter::ofDisplay(display), {}},
                                [](const Surface& s) { return rgb(s, 200, 200) == 0x404040; }));
    }
    void TearDown() override {
        // The panel goes before the host that made it, and the host before the desktop it was
        // created on.
        cover.reset();
        host.reset();
        X11CompositedCaptureTest::TearDown();
    }

    std::shared_ptr<X11WindowHost> host;
    std::shared_ptr<Window> cover;
};

TEST_F(X11CoveredCaptureTest, ATileSizedStillOfACoveredWindowShowsItsOwnColour) {
    EXPECT_TRUE(service->windowPicturesShowHiddenParts());
    auto picture = pictureWhen({CaptureFilter::ofWindow(redWindow), {150, 100}},
                               [](const Surface& s) { return rgb(s, 75, 50) == red; });
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width(), 150);
    // At half size these points are (10, 10) and (290, 190) in the window, near opposite corners,
    // so the grey panel shows at neither end.
    EXPECT_EQ(rgb(*picture, 5, 5), red);
    EXPECT_EQ(rgb(*picture, 145, 95), red);
}

TEST_F(X11CoveredCaptureTest, AWindowStreamSeesTheWindowRepaintUnderTheCover) {
    std::vector<StreamSample> frames;
    StreamConfiguration configuration;
    configuration.width = 150;
    configuration.height = 100;
    auto made =
        service->makeStream(CaptureFilter::ofWindow(redWindow), configuration, runtime.mainQueue(),
                            [&](const StreamSample& s) { frames.push_back(s); });
    ASSERT_TRUE(made.ok()) << made.error();
    auto stream = std::move(made).value();
    ASSERT_TRUE(stream->start().ok());
    ASSERT_TRUE(waitUntil([&] { return !frames.empty(); }));

    // Changes Red's colour and moves time on until the newest frame shows it. There must already
    // be a frame, hence the wait above. Each call needs a colour other than the last one, or an
    // old frame would satisfy it at once.
    const auto repainted = [&](std::uint32_t colour) {
        clients[0]->command("color Red " + hex(colour));
        return waitUntil([&] {
            runtime.advance(0.05);
            return rgb(*frames.back().surface, 75, 50) == colour;
        });
    };
    EXPECT_TRUE(repainted(0x00FFFF));
    EXPECT_EQ(frames.back().surface->width(), 150);
    // Parked wholly off the screen, its repaints draw nothing on the root at all.
    clients[0]->command("move Red 2500 100");
    // The screen is 1920 wide and the window now starts at x 2500. Two colours in a row show that
    // frames keep coming there, and that the first was not due to the move alone.
    EXPECT_TRUE(repainted(0xFFFF00));
    EXPECT_TRUE(repainted(0xFF00FF));
    EXPECT_TRUE(stream->stop().ok());
}

TEST_F(X11CaptureTest, WithoutACompositorWindowPicturesDoNotShowHiddenParts) {
    // The counterpart of the covered tests: callers can ask beforehand whether a covered window's
    // picture would show what lies over it.
    EXPECT_FALSE(service->windowPicturesShowHiddenParts());
}

}  // namespace
}  // namespace orvane::platform
