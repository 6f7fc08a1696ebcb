#pragma once

// `Orvane --backend x11` with its interface on a private Xvfb, as the interface's process
// tests run it: the server (one monitor or two), a compositing manager or a window manager
// where a test asks for one, the test client, and the daemon on a socket and data folder of
// its own; the test's own connection reads the server back and clicks and types through
// XTest. For test programs given the daemon's and the test client's built paths.

#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport/BuiltPath.h"
#include "TestSupport/DaemonProcess.h"
#include "TestSupport/SocketRequests.h"
#include "TestSupport/SocketTestSupport.h"
#include "TestSupport/X11/CompositorProcess.h"
#include "TestSupport/X11/TestClientProcess.h"
#include "TestSupport/X11/XvfbServer.h"

namespace orvane::test {

/// Two 0xRRGGBB colours with each channel within `tolerance`.
inline bool near(std::uint32_t a, std::uint32_t b, int tolerance = 12) {
    for (int shift : {0, 8, 16})
        if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > tolerance) return false;
    return true;
}

/// Each start returns what failed, for the caller's ASSERT_TRUE.
class X11DaemonFixture : public ::testing::Test {
  protected:
    void TearDown() override {
        daemon.reset();
        client.reset();
        compositor.reset();
        windowManager.reset();
        if (x) xcb_disconnect(x);
        x = nullptr;
    }

    /// The server, split into two monitors side by side when asked, and our connection.
    ::testing::AssertionResult startServer(int width, int height, bool twoMonitors = false) {
        std::string error;
        server = XvfbServer::start(width, height, &error);
        if (!server) return ::testing::AssertionFailure() << error;
        if (twoMonitors && !server->splitIntoTwoMonitors())
            return ::testing::AssertionFailure() << "no two monitors on " << server->display();
        x = xcb_connect(server->display().c_str(), nullptr);
        if (xcb_connection_has_error(x))
            return ::testing::AssertionFailure() << "no connection to " << server->display();
        root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult startCompositor() {
        compositor = CompositorProcess::start(server->display());
        if (compositor) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "xcompmgr did not start on " << server->display();
    }
    ::testing::AssertionResult startWindowManager() {
        windowManager = WindowManagerProcess::start(server->display());
        if (windowManager) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "openbox did not start on " << server->display();
    }
    ::testing::AssertionResult startClient() {
        client = TestClientProcess::start(builtPath(ORVANE_TESTCLIENT), server->display());
        if (client) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "the test client did not start on " << server->display();
    }
    /// The daemon as `./dev run` starts it on an X session (`--backend x11`, its interface
    /// on), once it has written its first line.
    ::testing::AssertionResult startDaemon() {
        daemon = std::make_unique<DaemonProcess>(
            builtPath(ORVANE_DAEMON), folder.path(), "daemon",
            std::vector<std::string>{"--backend", "x11", "--socket", socketPath(), "--data-dir",
                                     folder.path() + "/data"},
            server->display());
        if (daemon->waitForOutput("\n")) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << daemon->errors();
    }
    /// Once the model holds `count` windows, within 10 s.
    ::testing::AssertionResult holdsWindows(std::size_t count) {
        std::size_t held = 0;
        if (testing::waitUntil([&] { return (held = state().windows.size()) == count; },
                               std::chrono::seconds(10)))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "the model holds " << held << " windows, not " << count;
    }

    std::string socketPath() const { return folder.path() + "/d.sock"; }
    IPCResponse request(OrvaneCommand command) {
        return testing::requestOrFail(std::move(command), socketPath());
    }
    /// The model as it stands: `getState` refreshes nothing first.
    OrvaneState state() { return request(commands::GetState{}).state.value_or(OrvaneState{}); }
    /// The active workspace of every display tiled.
    void tileEveryDisplay() {
        for (const auto& display : state().displays) {
            auto answer = request(commands::SetDisplayMode{display.uuid, DisplayMode::tiled});
            ASSERT_TRUE(answer.ok) << answer.error.value_or("");
        }
    }

    xcb_window_t inputFocus() {
        auto* reply = xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr);
        const xcb_window_t focus = reply ? reply->focus : XCB_NONE;
        std::free(reply);
        return focus;
    }
    /// Another client (a panel of ours) holds the keyboard: our own grab is refused.
    bool keyboardIsHeld() {
        auto* reply =
            xcb_grab_keyboard_reply(x,
                                    xcb_grab_keyboard(x, 0, root, XCB_CURRENT_TIME,
                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                    nullptr);
        const bool held = reply && reply->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
        if (reply && reply->status == XCB_GRAB_STATUS_SUCCESS) {
            xcb_ungrab_keyboard(x, XCB_CURRENT_TIME);
            xcb_flush(x);
        }
        std::free(reply);
        return held;
    }
    /// The root's pixel at (px, py) as 0xRRGGBB: what the screen shows there.
    std::uint32_t pixelAt(int px, int py) {
        auto* image = xcb_get_image_reply(
            x,
            xcb_get_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, root, static_cast<std::int16_t>(px),
                          static_cast<std::int16_t>(py), 1, 1, ~0u),
            nullptr);
        std::uint32_t rgb = 0xFFFFFFFF;
        if (image && xcb_get_image_data_length(image) >= 4) {
            const auto* d = xcb_get_image_data(image);
            rgb = std::uint32_t{d[2]} << 16 | std::uint32_t{d[1]} << 8 | d[0];
        }
        std::free(image);
        return rgb;
    }
    void click(int px, int py) {
        xcb_test_fake_input(x, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root,
                            static_cast<std::int16_t>(px), static_cast<std::int16_t>(py), 0);
        xcb_test_fake_input(x, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(x, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(x);
    }
    void tap(std::uint8_t key) {
        xcb_test_fake_input(x, XCB_KEY_PRESS, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(x, XCB_KEY_RELEASE, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(x);
    }

    testing::SocketDirectory folder;
    std::unique_ptr<XvfbServer> server;
    xcb_connection_t* x = nullptr;
    xcb_window_t root = XCB_NONE;
    std::unique_ptr<CompositorProcess> compositor;
    std::unique_ptr<WindowManagerProcess> windowManager;
    std::unique_ptr<TestClientProcess> client;
    std::unique_ptr<DaemonProcess> daemon;
};

}  // namespace orvane::test
