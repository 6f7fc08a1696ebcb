// The first-launch gate in the program as its entry starts it: on the sim with its interface
// (a fresh data folder waits on the welcome window before anything starts; the marker or
// the null backend start at once) and on Xvfb, with and without a compositing manager (no
// window manager): the welcome window maps centred with its title, its fill, its prominent
// button and a live preview on screen; an XTest Escape ends the program with nothing
// recorded; Return, a click on the Floating card and one on "Start managing windows" start
// the daemon with both monitors floating (read with `getState`, which refreshes nothing
// first) and the marker written.

#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport/BuiltPath.h"
#include "TestSupport/DaemonProcess.h"
#include "TestSupport/SocketRequests.h"
#include "TestSupport/SocketTestSupport.h"
#include "TestSupport/X11/CompositorProcess.h"
#include "TestSupport/X11/XvfbServer.h"

namespace orvane {
namespace {

using testing::requestOrFail;
using testing::SocketDirectory;
using testing::waitUntil;

// Every path hangs off one temporary folder, so a test can start the daemon twice on the same
// socket and data folder, and the checks look exactly where the arguments sent the program.
struct OnboardingProcessTest : ::testing::Test {
    SocketDirectory folder;
    std::string socketPath() const { return folder.path() + "/d.sock"; }
    std::string dataDir() const { return folder.path() + "/data"; }
    std::string marker() const { return dataDir() + "/onboarding-complete.v1"; }
    std::vector<std::string> arguments(const std::string& backend) const {
        return {"--backend", backend, "--socket", socketPath(), "--data-dir", dataDir()};
    }
};

TEST_F(OnboardingProcessTest, AFreshFolderOnTheSimWaitsOnTheWelcomeWindowAndQuitsWithZero) {
    test::DaemonProcess daemon(test::builtPath(ORVANE_DAEMON), folder.path(), "first",
                               arguments("sim"), std::nullopt, /*firstRun=*/true);
    // No event marks something that does not happen, so the test gives the daemon two seconds in
    // which a start without the gate would have printed its ready line and made its socket.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_EQ(daemon.output().find("ORVANE_READY"), std::string::npos) << daemon.output();
    EXPECT_FALSE(std::filesystem::exists(socketPath()));
    // Ending the program from outside is not a choice of layout: it must still exit with 0, yet
    // leave no marker.
    daemon.signal(SIGTERM);
    EXPECT_EQ(daemon.waitForExit(), 0) << daemon.errors();
    EXPECT_FALSE(std::filesystem::exists(marker()));
    EXPECT_FALSE(std::filesystem::exists(socketPath()));
}

TEST_F(OnboardingProcessTest, TheMarkerOrTheNullBackendStartAtOnce) {
    {
        // The block finishes this run before the data folder is removed below and the socket path
        // is used again.
        test::DaemonProcess later(test::builtPath(ORVANE_DAEMON), folder.path(), "later",
                                  arguments("sim"));
        EXPECT_TRUE(later.waitForOutput("ORVANE_READY")) << later.errors();
        later.signal(SIGTERM);
        EXPECT_EQ(later.waitForExit(), 0);
    }
    // This takes away whatever the first run left, a marker included, so that only the null
    // backend can explain the second immediate start.
    std::filesystem::remove_all(dataDir());
    test::DaemonProcess null(test::builtPath(ORVANE_DAEMON), folder.path(), "null",
                             arguments("null"), std::nullopt,
                             /*firstRun=*/true);
    EXPECT_TRUE(null.waitForOutput("ORVANE_READY")) << null.errors();
    null.signal(SIGTERM);
    EXPECT_EQ(null.waitForExit(), 0);
    // Passing the gate because of the backend must not count as having completed it, so no marker
    // may appear.
    EXPECT_FALSE(std::filesystem::exists(marker()));
}

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};

// Runs each test twice, the parameter saying whether a compositing manager is present. SetUp
// provides the server, the test's own X connection and the compositor, but not the daemon: a test
// calls startFirstRun itself, after any change to the monitors. The helpers then look at the
// screen and send input through that connection, as a separate client.
class X11OnboardingProcessTest : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        std::string error;
        server = test::XvfbServer::start(1920, 1080, &error);
        ASSERT_TRUE(server) << error;
        x = xcb_connect(server->display().c_str(), nullptr);
        // xcb_connect returns a connection object even when it fails, so a null check would prove
        // nothing; the error has to be asked for.
        ASSERT_EQ(xcb_connection_has_error(x), 0);
        root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
        // The compositor comes before the daemon, which therefore meets a screen that is already
        // composited.
        if (GetParam()) {
            compositor = test::CompositorProcess::start(server->display());
            ASSERT_TRUE(compositor) << "xcompmgr did not start on " << server->display();
        }
    }
    // The server's clients go first, while the server itself, a member, outlives this method.
    // GoogleTest calls TearDown even after a failed assertion in SetUp, so x can still be null
    // here.
    void TearDown() override {
        daemon.reset();
        compositor.reset();
        if (x) xcb_disconnect(x);
    }
    void startFirstRun() {
        daemon = std::make_unique<test::DaemonProcess>(
            test::builtPath(ORVANE_DAEMON), folder.path(), "welcome",
            std::vector<std::string>{"--backend", "x11", "--socket", socketPath(), "--data-dir",
                                     dataDir()},
            server->display(), /*firstRun=*/true);
    }

    std::string socketPath() const { return folder.path() + "/d.sock"; }
    std::string dataDir() const { return folder.path() + "/data"; }
    std::string marker() const { return dataDir() + "/onboarding-complete.v1"; }

    // The length of 64 counts units of four bytes, so at most 256 bytes are read. The value has no
    // terminating NUL and is copied by its length; a window without the property, or one already
    // gone, gives an empty text.
    std::string title(xcb_window_t window) {
        auto* reply = xcb_get_property_reply(
            x, xcb_get_property(x, 0, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 0, 64), nullptr);
        std::string text;
        if (reply)
            text.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                        xcb_get_property_value_length(reply));
        std::free(reply);
        return text;
    }
    /// A viewable, managed (not override-redirect) child of the root with that title.
    std::optional<xcb_window_t> shown(const std::string& name) {
        std::optional<xcb_window_t> found;
        // The tree is a snapshot, and a child may be destroyed before it is asked about. Its
        // attributes reply is then null and it is passed over. Looking only at direct children is
        // enough because no window manager runs that could put the window inside a frame.
        auto* tree = xcb_query_tree_reply(x, xcb_query_tree(x, root), nullptr);
        if (!tree) return found;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
            auto* attributes = xcb_get_window_attributes_reply(
                x, xcb_get_window_attributes(x, children[i]), nullptr);
            const bool candidate = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
                                   !attributes->override_redirect;
            std::free(attributes);
            // The title costs another round trip, so it is requested only for windows that passed
            // the first check.
            if (candidate && title(children[i]) == name) found = children[i];
        }
        std::free(tree);
        return found;
    }
    // X gives positions relative to the parent; for a child of the root these are screen
    // coordinates, which the pixel and click helpers expect. A window that is gone gives zeros.
    Geometry geometry(xcb_window_t window) {
        auto* g = xcb_get_geometry_reply(x, xcb_get_geometry(x, window), nullptr);
        Geometry out;
        if (g) out = {g->x, g->y, g->width, g->height};
        std::free(g);
        return out;
    }
    /// The root's pixels of a rectangle as 0xRRGGBB, row by row.
    std::vector<std::uint32_t> pixels(int px, int py, int width, int height) {
        std::vector<std::uint32_t> out;
        // Reading the root includes the visible windows on top of it, so this is what the screen
        // shows and not what one window drew. A rectangle reaching outside the root is refused by
        // the server and gives an empty result.
        auto* image = xcb_get_image_reply(
            x,
            xcb_get_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, root, static_cast<std::int16_t>(px),
                          static_cast<std::int16_t>(py), static_cast<std::uint16_t>(width),
                          static_cast<std::uint16_t>(height), ~0u),
            nullptr);
        if (image && xcb_get_image_data_length(image) >= width * height * 4) {
            const auto* d = xcb_get_image_data(image);
            // Each pixel is four bytes, blue first, and the fourth is ignored. The bytes FF 7A 00
            // therefore become 0x007aff.
            for (int i = 0; i < width * height; ++i)
                out.push_back(std::uint32_t{d[i * 4 + 2]} << 16 | std::uint32_t{d[i * 4 + 1]} << 8 |
                              d[i * 4]);
        }
        std::free(image);
        return out;
    }
    // Compares red, green and blue separately, each with a tolerance of 12. Against 0xededed,
    // 0xe1e1e1 is near (237 - 225 = 12) but 0xe0e0e0 is not (13).
    static bool near(std::uint32_t a, std::uint32_t b) {
        for (int shift : {0, 8, 16})
            if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > 12) return false;
        return true;
    }
    /// How many pixels of the rectangle are near `colour`.
    std::size_t count(int px, int py, int width, int height, std::uint32_t colour) {
        std::size_t n = 0;
        for (std::uint32_t pixel : pixels(px, py, width, height)) n += near(pixel, colour);
        return n;
    }
    void click(int px, int py) {
        // The button events carry no position and act where the pointer is, so the motion must
        // come first. Its detail of 0 makes the coordinates absolute.
        xcb_test_fake_input(x, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root,
                            static_cast<std::int16_t>(px), static_cast<std::int16_t>(py), 0);
        xcb_test_fake_input(x, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(x, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        // The requests wait in xcb's buffer, and no reply is awaited that would push them out, so
        // they have to be flushed.
        xcb_flush(x);
    }
    void tap(std::uint8_t key) {
        xcb_test_fake_input(x, XCB_KEY_PRESS, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(x, XCB_KEY_RELEASE, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(x);
    }
    /// The welcome window once it is mapped and drawn (its fill at a corner inside).
    std::optional<xcb_window_t> welcome() {
        std::optional<xcb_window_t> window;
        waitUntil(
            [&] {
                if (!(window = shown("Welcome to Tindra"))) return false;
                const Geometry g = geometry(*window);
                // A mapped window may not be painted yet. All 64 pixels of an 8 by 8 square, four
                // pixels inside the corner, must have the fill; the geometry is read afresh at
                // each look in case the window moves.
                return count(g.x + 4, g.y + 4, 8, 8, background) == 64;
            },
            std::chrono::seconds(10));
        return window;
    }

    static constexpr std::uint32_t background = 0xededed;  // windowBackgroundColor
    static constexpr std::uint32_t accent = 0x007aff;      // the prominent buttons and borders
    // These are keycodes, not keysyms, since XTest sends physical keys: the evdev codes 1 and 28
    // plus the offset of 8 that X adds.
    static constexpr std::uint8_t escape = 9, returnKey = 36;
    std::unique_ptr<test::XvfbServer> server;
    std::unique_ptr<test::CompositorProcess> compositor;
    std::unique_ptr<test::DaemonProcess> daemon;
    // Declared after the daemon, the folder would be destroyed before it; the reset in TearDown
    // lets the daemon go while its folder still exists.
    SocketDirectory folder;
    xcb_connection_t* x = nullptr;
    xcb_window_t root = 0;
};

TEST_P(X11OnboardingProcessTest, TheWelcomeWindowShowsItsPreviewAndEscapeEndsWithNothingRecorded) {
    startFirstRun();
    const auto window = welcome();
    ASSERT_TRUE(window) << daemon->errors();
    const Geometry g = geometry(*window);
    EXPECT_EQ(g.width, 620);
    EXPECT_EQ(g.height, 540);
    // Centred on the whole screen, the corner is at x 650 and y 270.
    EXPECT_EQ(g.x, (1920 - 620) / 2);
    EXPECT_EQ(g.y, (1080 - 540) / 2);
    // "Continue to setup" in the bottom bar's right half is filled with the accent.
    EXPECT_GT(count(g.x + 310, g.y + 540 - 56, 300, 52, accent), 500u);
    // The preview plays: its band of the page changes while the window waits.
    const auto preview = [&] { return pixels(g.x + 40, g.y + 150, 540, 200); };
    // The first picture is kept and later ones are compared with it, so one changed pixel in the
    // band is enough.
    const auto first = preview();
    EXPECT_TRUE(waitUntil([&] { return preview() != first; }, std::chrono::seconds(10)));
    EXPECT_EQ(daemon->output().find("ORVANE_READY"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(socketPath()));

    tap(escape);
    EXPECT_EQ(daemon->waitForExit(), 0) << daemon->errors();
    EXPECT_FALSE(std::filesystem::exists(marker()));
    EXPECT_FALSE(std::filesystem::exists(socketPath()));
}

TEST_P(X11OnboardingProcessTest, AFloatingFirstLayoutGoesToEveryMonitor) {
    // The split comes before the start, so the daemon finds both monitors when it places its
    // window.
    ASSERT_TRUE(server->splitIntoTwoMonitors());
    startFirstRun();
    const auto window = welcome();
    ASSERT_TRUE(window) << daemon->errors();
    const Geometry g = geometry(*window);
    // Each monitor is 960 wide, so centring on the left one gives 170 where the undivided screen
    // gave 650.
    EXPECT_EQ(g.x, (960 - 620) / 2);

    // Return is "Continue to setup"; access is always granted here, so the layout page shows
    // with the tiled card's accent border.
    const auto floatingCard = [&] { return count(g.x + 320, g.y + 60, 270, 360, accent); };
    const auto tiledCard = [&] { return count(g.x + 30, g.y + 60, 270, 360, accent); };
    tap(returnKey);
    ASSERT_TRUE(waitUntil([&] { return tiledCard() > 300; }, std::chrono::seconds(5)))
        << tiledCard();
    // Read only after the tiled card has its border, so the layout page is known to be showing and
    // a low count means that this card is not selected.
    EXPECT_LT(floatingCard(), 100u);
    // The middle of the floating card's rectangle: 320 + 270 / 2 = 455 and 60 + 360 / 2 = 240.
    click(g.x + 455, g.y + 240);
    // Both counts are needed: the selection has to move, not merely grow to a second card. The gap
    // between 100 and 300 leaves room for other accent pixels in the rectangles.
    ASSERT_TRUE(waitUntil([&] { return floatingCard() > 300 && tiledCard() < 100; },
                          std::chrono::seconds(5)))
        << floatingCard() << " " << tiledCard();
    click(g.x + 620 - 40, g.y + 540 - 30);  // "Start managing windows", the last button

    ASSERT_TRUE(daemon->waitForOutput("ORVANE_READY")) << daemon->errors();
    // The ready line and the closing of the window are not assumed to come in a fixed order, hence
    // a wait here too.
    EXPECT_TRUE(waitUntil([&] { return !shown("Welcome to Tindra"); }, std::chrono::seconds(3)));
    // A reply without a state becomes an empty one, which then fails the display count below
    // instead of being dereferenced.
    const OrvaneState state =
        requestOrFail(commands::GetState{}, socketPath()).state.value_or(OrvaneState{});
    ASSERT_EQ(state.displays.size(), 2u);
    const DisplayLayouts layouts = state.activeLayouts();
    for (const DisplayInfo& display : state.displays) {
        // Must stop the test on failure, since at() on the next line throws for a display that has
        // no layout.
        ASSERT_TRUE(layouts.count(display.uuid)) << display.uuid;
        EXPECT_EQ(layouts.at(display.uuid).mode, DisplayMode::floating) << display.uuid;
    }
    std::ifstream file(marker(), std::ios::binary);
    // Compares the whole file, so even a trailing newline would fail.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "started");
}

INSTANTIATE_TEST_SUITE_P(Compositing, X11OnboardingProcessTest, ::testing::Bool(),
                         [](const auto& info) {
                             return std::string(info.param ? "WithCompositor"
                                                           : "WithoutCompositor");
                         });

}  // namespace
}  // namespace orvane
