// The Centre Stage page's size slider end to end on a real X server (1920 × 1080, no window
// manager, no compositing manager): `Orvane --backend x11` shows its settings window, the
// page is chosen in the sidebar, the slider's knob is found by its accent track on screen
// and dragged past the track's right end through XTest, and SIGTERM ends the daemon as soon
// as the knob is seen there. The size is in the preferences file afterwards: the write
// behind a change, due half a second later, is made before the process ends.

#include <gtest/gtest.h>
#include <signal.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "TestSupport/BuiltPath.h"
#include "TestSupport/DaemonProcess.h"
#include "TestSupport/SocketRequests.h"
#include "TestSupport/SocketTestSupport.h"
#include "TestSupport/X11/XSettingsOwner.h"
#include "TestSupport/X11/XvfbServer.h"

namespace orvane {
namespace {

using testing::requestOrFail;
using testing::SocketDirectory;
using testing::waitUntil;

/// The default accent, the slider's filled track.
constexpr std::uint32_t accent = 0x007aff;

class X11CenterStageSettingsProcessTest : public ::testing::Test {
  protected:
    static constexpr int screenWidth = 1920, screenHeight = 1080;
    static constexpr int windowWidth = 960, windowHeight = 720;
    static constexpr int windowX = (screenWidth - windowWidth) / 2,
                         windowY = (screenHeight - windowHeight) / 2;

    void SetUp() override {
        std::string error;
        server = test::XvfbServer::start(screenWidth, screenHeight, &error);
        ASSERT_TRUE(server) << error;
        x = xcb_connect(server->display().c_str(), nullptr);
        ASSERT_EQ(xcb_connection_has_error(x), 0);
        root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
        daemon = std::make_unique<test::DaemonProcess>(
            test::builtPath(ORVANE_DAEMON), folder.path(), "daemon",
            std::vector<std::string>{"--backend", "x11", "--socket", socketPath(), "--data-dir",
                                     folder.path() + "/data"},
            server->display());
        ASSERT_TRUE(daemon->waitForOutput("\n")) << daemon->errors();
    }
    void TearDown() override {
        daemon.reset();
        if (x) xcb_disconnect(x);
    }

    std::string socketPath() const { return folder.path() + "/d.sock"; }
    /// The root's pixels of a rectangle as 0xRRGGBB, row by row.
    std::vector<std::uint32_t> pixels(int px, int py, int width, int height) {
        std::vector<std::uint32_t> out;
        auto* image = xcb_get_image_reply(
            x,
            xcb_get_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, root, static_cast<std::int16_t>(px),
                          static_cast<std::int16_t>(py), static_cast<std::uint16_t>(width),
                          static_cast<std::uint16_t>(height), ~0u),
            nullptr);
        if (image && xcb_get_image_data_length(image) >= width * height * 4) {
            const auto* d = xcb_get_image_data(image);
            for (int i = 0; i < width * height; ++i)
                out.push_back(std::uint32_t{d[i * 4 + 2]} << 16 | std::uint32_t{d[i * 4 + 1]} << 8 |
                              d[i * 4]);
        }
        std::free(image);
        return out;
    }
    static bool near(std::uint32_t a, std::uint32_t b) {
        for (int shift : {0, 8, 16})
            if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > 12) return false;
        return true;
    }
    struct Track {
        int y = 0, left = 0, right = 0;
    };
    /// The lowest row of the detail column with a run of at least 40 accent pixels: the
    /// slider's filled track, below the showcase (the only other place the accent can be).
    std::optional<Track> filledTrack() {
        const int left = windowX + 202, width = windowWidth - 202;
        const auto shown = pixels(left, windowY, width, windowHeight);
        if (shown.empty()) return std::nullopt;
        for (int row = windowHeight - 1; row >= 0; --row) {
            int run = 0;
            for (int column = 0; column < width; ++column) {
                run = near(shown[row * width + column], accent) ? run + 1 : 0;
                const bool ends =
                    column + 1 == width || !near(shown[row * width + column + 1], accent);
                if (run >= 40 && ends)
                    return Track{windowY + row, left + column - run + 1, left + column};
            }
        }
        return std::nullopt;
    }
    void move(int px, int py) {
        xcb_test_fake_input(x, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root,
                            static_cast<std::int16_t>(px), static_cast<std::int16_t>(py), 0);
        xcb_flush(x);
    }
    void button(bool down) {
        xcb_test_fake_input(x, down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME,
                            XCB_NONE, 0, 0, 0);
        xcb_flush(x);
    }
    /// Opens the settings window on its Centre Stage page; `track` is the slider's fill.
    void showCentreStagePage(std::optional<Track>& track) {
        // A request before the interface's start-up is answered and does nothing: ask until
        // the sidebar shows.
        const auto sidebarShown = [&] {
            const auto one = pixels(windowX + 100, windowY + 500, 1, 1);
            return !one.empty() && near(one.front(), 0xededed);
        };
        ASSERT_TRUE(waitUntil(
            [&] {
                EXPECT_TRUE(requestOrFail(commands::ShowSettings{}, socketPath()).ok);
                return waitUntil(sidebarShown, std::chrono::seconds(3));
            },
            std::chrono::seconds(20)))
            << daemon->errors();
        // The second row of the sidebar: Centre Stage, at 75 % at first.
        move(windowX + 150, windowY + 48 + 34 + 17);
        button(true);
        button(false);
        ASSERT_TRUE(waitUntil([&] { return (track = filledTrack()).has_value(); },
                              std::chrono::seconds(15)));
    }
    std::string preferences() {
        std::ifstream file(daemon->configHome() + "/orvane/com.kelvora.orvane.json");
        return std::string((std::istreambuf_iterator<char>(file)), {});
    }

    std::unique_ptr<test::XvfbServer> server;
    std::unique_ptr<test::DaemonProcess> daemon;
    SocketDirectory folder;
    xcb_connection_t* x = nullptr;
    xcb_window_t root = 0;
};

TEST_F(X11CenterStageSettingsProcessTest, TheSliderDraggedToItsEndIsStoredWhenTheDaemonEndsAtOnce) {
    std::optional<Track> track;
    ASSERT_NO_FATAL_FAILURE(showCentreStagePage(track));
    EXPECT_EQ(preferences().find("centerStageSize"), std::string::npos) << preferences();

    // The knob's centre is 9 points past the end of the fill; drag it 300 points right.
    const int knob = track->right + 10;
    move(knob, track->y);
    button(true);
    for (int step = 1; step <= 10; ++step) move(knob + 30 * step, track->y);
    button(false);
    const int filledBefore = track->right - track->left;
    ASSERT_TRUE(waitUntil(
        [&] {
            track = filledTrack();
            return track && track->right - track->left > filledBefore + 60;
        },
        std::chrono::seconds(15)));

    daemon->signal(SIGTERM);
    ASSERT_EQ(daemon->waitForExit(), 0) << daemon->errors();
    EXPECT_NE(preferences().find("\"centerStageSize\": 0.95"), std::string::npos) << preferences();
}

// The page's showcase plays while the session's settings manager lets animations run and
// shows a still while it asks for reduced motion, switched both ways while the program runs.
TEST_F(X11CenterStageSettingsProcessTest, TheShowcaseFollowsTheDesktopsReduceMotion) {
    std::optional<Track> track;
    ASSERT_NO_FATAL_FAILURE(showCentreStagePage(track));
    // The showcase: the detail column above the slider.
    const int left = windowX + 230, width = windowWidth - 260, top = windowY + 60;
    const int height = track->y - 60 - top;
    ASSERT_GT(height, 100);
    const auto showcase = [&] { return pixels(left, top, width, height); };
    const auto moves = [&] {
        const auto first = showcase();
        return waitUntil([&] { return showcase() != first; }, std::chrono::seconds(10));
    };
    // Still for longer than any pause of the loop: every picture of 3 s the same.
    const auto still = [&] {
        const auto first = showcase();
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (std::chrono::steady_clock::now() < until)
            if (showcase() != first) return false;
        return true;
    };

    EXPECT_TRUE(moves()) << "no settings manager: motion plays";
    test::XSettingsOwner manager(server->display());
    ASSERT_TRUE(manager.owns());
    manager.publish({{"Gtk/EnableAnimations", 0}});
    EXPECT_TRUE(waitUntil(still, std::chrono::seconds(20))) << "reduce motion is followed";
    manager.publish({{"Gtk/EnableAnimations", 1}});
    EXPECT_TRUE(moves()) << "animations are back";
    manager.publish({{"Gtk/EnableAnimations", 0}});
    EXPECT_TRUE(waitUntil(still, std::chrono::seconds(20)));
    daemon->signal(SIGTERM);
    EXPECT_EQ(daemon->waitForExit(), 0) << daemon->errors();
}

}  // namespace
}  // namespace orvane
