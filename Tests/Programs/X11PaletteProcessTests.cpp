// The command palette end to end on a real X server: `Orvane --backend x11` with its
// interface, once with a compositing manager and once without. A `showPalette` request maps
// one window of ours where the card sits a fifth down the screen; keys typed through XTest
// reach its field, and Return or Escape close it. The model is read with `getState`, which
// refreshes nothing first.

#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <unistd.h>

#include <csignal>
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
#include "TestSupport/X11/CompositorProcess.h"
#include "TestSupport/X11/TestClientProcess.h"
#include "TestSupport/X11/XvfbServer.h"

namespace orvane {
namespace {

using testing::requestOrFail;
using testing::SocketDirectory;
using testing::waitUntil;

constexpr int screenWidth = 1600, screenHeight = 1000;

struct Mapped {
    xcb_window_t id = 0;
    int x = 0, y = 0, width = 0, height = 0;
};

/// With a compositing manager (true) and without one.
class X11PaletteProcessTest : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        std::string error;
        server = test::XvfbServer::start(screenWidth, screenHeight, &error);
        ASSERT_TRUE(server) << error;
        x = xcb_connect(server->display().c_str(), nullptr);
        ASSERT_EQ(xcb_connection_has_error(x), 0);
        root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
        if (GetParam()) {
            compositor = test::CompositorProcess::start(server->display());
            ASSERT_TRUE(compositor) << "xcompmgr did not start on " << server->display();
        }
        client =
            test::TestClientProcess::start(test::builtPath(ORVANE_TESTCLIENT), server->display());
        ASSERT_TRUE(client);
        ASSERT_NE(client->openWindow("Editor color=3366aa"), 0u);
        daemon = std::make_unique<test::DaemonProcess>(
            test::builtPath(ORVANE_DAEMON), folder.path(), "daemon",
            std::vector<std::string>{"--backend", "x11", "--socket", socketPath(), "--data-dir",
                                     folder.path() + "/data"},
            server->display());
        ASSERT_TRUE(daemon->waitForOutput("\n")) << daemon->errors();
        ASSERT_TRUE(
            waitUntil([&] { return state().windows.size() == 1; }, std::chrono::seconds(10)));
    }
    void TearDown() override {
        daemon.reset();
        client.reset();
        compositor.reset();
        if (x) xcb_disconnect(x);
    }

    std::string socketPath() const { return folder.path() + "/d.sock"; }
    IPCResponse request(OrvaneCommand command) {
        return requestOrFail(std::move(command), socketPath());
    }
    OrvaneState state() { return request(commands::GetState{}).state.value_or(OrvaneState{}); }

    /// The shown top-level windows of the palette's size.
    std::vector<Mapped> paletteWindows() {
        std::vector<Mapped> found;
        auto* tree = xcb_query_tree_reply(x, xcb_query_tree(x, root), nullptr);
        if (!tree) return found;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            auto* attributes = xcb_get_window_attributes_reply(
                x, xcb_get_window_attributes(x, children[i]), nullptr);
            const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(attributes);
            if (!viewable) continue;
            auto* g = xcb_get_geometry_reply(x, xcb_get_geometry(x, children[i]), nullptr);
            if (g && g->width == 740 && g->height == 741)
                found.push_back({children[i], g->x, g->y, g->width, g->height});
            std::free(g);
        }
        std::free(tree);
        return found;
    }
    void tap(std::uint8_t key) {
        xcb_test_fake_input(x, XCB_KEY_PRESS, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(x, XCB_KEY_RELEASE, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(x);
    }
    /// Asks for the palette until it shows: a request that comes before the interface's
    /// start-up has made the palette is answered and does nothing.
    bool showPalette() {
        return waitUntil(
            [&] {
                if (!request(commands::ShowPalette{std::nullopt}).ok) return false;
                // Where the card sits a fifth down the screen, not where it was drawn ahead.
                return waitUntil(
                    [&] {
                        const auto shown = paletteWindows();
                        return shown.size() == 1 && shown[0].x == screenWidth / 2 - 370 &&
                               shown[0].y == screenHeight / 5 - 40 && keyboardIsHeld();
                    },
                    std::chrono::milliseconds(500));
            },
            std::chrono::seconds(10));
    }
    /// Another client (the palette) holds the keyboard: our own grab is refused.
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
    std::string activeName() {
        const OrvaneState now = state();
        for (const auto& workspace : now.workspaces)
            if (workspace.id == now.activeWorkspaceID) return workspace.name;
        return "";
    }

    std::unique_ptr<test::XvfbServer> server;
    std::unique_ptr<test::CompositorProcess> compositor;
    std::unique_ptr<test::TestClientProcess> client;
    std::unique_ptr<test::DaemonProcess> daemon;
    SocketDirectory folder;
    xcb_connection_t* x = nullptr;
    xcb_window_t root = 0;
};

TEST_P(X11PaletteProcessTest, ShowPaletteThenTypingAWorkspacesNameAndReturnSwitchesToIt) {
    ASSERT_TRUE(request(commands::CreateWorkspace{"Dev"}).ok);
    const std::string home = state().workspaces.front().id;
    ASSERT_TRUE(request(commands::SwitchWorkspace{home}).ok);
    ASSERT_NE(activeName(), "Dev");

    ASSERT_TRUE(showPalette()) << daemon->errors();
    const Mapped panel = paletteWindows().front();
    EXPECT_EQ(panel.x, screenWidth / 2 - 370);
    EXPECT_EQ(panel.y, screenHeight / 5 - 40);

    // Evdev codes + 8: d 40, e 26, v 55, Return 36.
    for (std::uint8_t key : {40, 26, 55}) tap(key);
    // The keys land in the field before Return chooses what they ranked first.
    usleep(300 * 1000);
    tap(36);
    ASSERT_TRUE(waitUntil([&] { return activeName() == "Dev"; }, std::chrono::seconds(5)))
        << activeName() << daemon->errors();
    EXPECT_TRUE(waitUntil([&] { return paletteWindows().empty(); }, std::chrono::seconds(5)));

    // The choice was recorded as palette usage while running; it is in the preferences file
    // once the daemon has ended as a user ends it.
    daemon->signal(SIGTERM);
    ASSERT_EQ(daemon->waitForExit(), 0) << daemon->errors();
    std::ifstream file(daemon->configHome() + "/orvane/com.kelvora.orvane.json");
    const std::string preferences((std::istreambuf_iterator<char>(file)), {});
    EXPECT_NE(preferences.find("\"PaletteUsage\""), std::string::npos) << preferences;
}

TEST_P(X11PaletteProcessTest, EscapeOnAnEmptyFieldClosesThePalette) {
    ASSERT_TRUE(showPalette()) << daemon->errors();
    tap(9);
    EXPECT_TRUE(waitUntil([&] { return paletteWindows().empty(); }, std::chrono::seconds(5)));
}

TEST_P(X11PaletteProcessTest, ADoubleTapOfTheTalkKeyOpensThePaletteAndAnotherClosesIt) {
    // Exactly the right Super key (X keycode 134), two short presses as a hand gives them.
    const auto doubleTap = [&] {
        for (int press = 0; press < 2; ++press) {
            xcb_test_fake_input(x, XCB_KEY_PRESS, 134, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
            xcb_flush(x);
            usleep(60 * 1000);
            xcb_test_fake_input(x, XCB_KEY_RELEASE, 134, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
            xcb_flush(x);
            if (press == 0) usleep(90 * 1000);
        }
    };
    // The talk key is heard once the interface has started, a moment after the socket.
    ASSERT_TRUE(waitUntil(
        [&] {
            doubleTap();
            return waitUntil([&] { return paletteWindows().size() == 1 && keyboardIsHeld(); },
                             std::chrono::seconds(2));
        },
        std::chrono::seconds(20)))
        << daemon->errors();
    EXPECT_EQ(paletteWindows().front().y, screenHeight / 5 - 40);
    doubleTap();
    EXPECT_TRUE(waitUntil([&] { return paletteWindows().empty(); }, std::chrono::seconds(5)))
        << daemon->errors();
}

INSTANTIATE_TEST_SUITE_P(Compositing, X11PaletteProcessTest, ::testing::Bool(),
                         [](const auto& info) {
                             return std::string(info.param ? "WithCompositor"
                                                           : "WithoutCompositor");
                         });

}  // namespace
}  // namespace orvane
