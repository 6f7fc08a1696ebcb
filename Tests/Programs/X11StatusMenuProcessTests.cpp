// The status item of `Orvane --backend x11` with its interface, over a private session bus
// where the test is the status-notifier watcher and host: the item registers, its menu is
// filled at the opening, a click switches the workspace (the item's label follows) and the
// rename prompt is an alert drawn on the screen whose field takes the keyboard's text.

#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport/BuiltPath.h"
#include "TestSupport/DBus/StatusNotifierHost.h"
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

// The keys of Xvfb's default keymap.
constexpr xcb_keycode_t escapeKey = 9, returnKey = 36, xKey = 53, downKey = 116;

class X11StatusMenuProcessTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (bus.address().empty()) GTEST_SKIP() << "no dbus-daemon";
        startServer();
        host = std::make_unique<test::StatusNotifierHost>(bus.address());
        host->becomeWatcher();
        startDaemon();
    }
    void startServer() {
        std::string error;
        server = test::XvfbServer::start(1920, 1080, &error);
        ASSERT_TRUE(server) << error;
        x = xcb_connect(server->display().c_str(), nullptr);
        ASSERT_EQ(xcb_connection_has_error(x), 0);
        root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    }
    void startDaemon() {
        // The daemon finds the bus as every session program does.
        ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
        daemon = std::make_unique<test::DaemonProcess>(
            test::builtPath(ORVANE_DAEMON), folder.path(), "daemon",
            std::vector<std::string>{"--backend", "x11", "--socket", socketPath(), "--data-dir",
                                     folder.path() + "/data"},
            server->display());
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        ASSERT_TRUE(daemon->waitForOutput("\n")) << daemon->errors();
    }
    void TearDown() override {
        daemon.reset();
        host.reset();
        tray.reset();
        if (x) xcb_disconnect(x);
    }

    std::string socketPath() const { return folder.path() + "/d.sock"; }
    OrvaneState state() {
        return requestOrFail(commands::GetState{}, socketPath()).state.value_or(OrvaneState{});
    }
    std::string workspaceName(const std::string& id) {
        for (const auto& workspace : state().workspaces)
            if (workspace.id == id) return workspace.name;
        return "<none>";
    }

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
    /// Presses and releases the left button at a point of the root.
    void click(int px, int py) {
        xcb_test_fake_input(x, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root,
                            static_cast<std::int16_t>(px), static_cast<std::int16_t>(py), 0);
        xcb_test_fake_input(x, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, root, 0, 0, 0);
        xcb_flush(x);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        xcb_test_fake_input(x, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, root, 0, 0, 0);
        std::free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));
    }
    void key(xcb_keycode_t code) {
        xcb_test_fake_input(x, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, root, 0, 0, 0);
        xcb_test_fake_input(x, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, root, 0, 0, 0);
        std::free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));
    }
    /// A drawn panel shows a moment before the keyboard is its own (a user never types that
    /// fast); asking the server whether it is held would take the grab from the panel.
    static void settle() { std::this_thread::sleep_for(std::chrono::milliseconds(1500)); }
    /// Opens the menu as a host does and clicks the entry at the end of `path`.
    void choose(const std::string& service, std::vector<std::string> path) {
        ASSERT_TRUE(host->aboutToShow(service, 0));
        test::HostNode node = host->layout(service);
        const test::HostNode* entry = &node;
        for (const auto& label : path) {
            entry = entry->child(label);
            ASSERT_TRUE(entry) << label;
        }
        host->click(service, entry->id);
    }

    test::PrivateBus bus;
    SocketDirectory folder;
    std::unique_ptr<test::XvfbServer> server;
    xcb_connection_t* x = nullptr;
    xcb_window_t root = 0;
    std::unique_ptr<test::StatusNotifierHost> host;
    std::unique_ptr<test::SystemTrayProcess> tray;
    std::unique_ptr<test::DaemonProcess> daemon;
};

TEST_F(X11StatusMenuProcessTest, TheTrayMenuSwitchesWorkspacesAndItsRenamePromptIsDrawn) {
    host->waitForRegistration();
    ASSERT_EQ(host->registered().size(), 1u) << daemon->errors();
    const std::string service = host->registered()[0];
    EXPECT_EQ(host->itemProperty(service, "XAyatanaLabel"), "1 · Main");

    ASSERT_TRUE(host->aboutToShow(service, 0));
    const test::HostNode menu = host->layout(service);
    ASSERT_TRUE(menu.child("1 · Main"));
    EXPECT_EQ(menu.child("1 · Main")->properties.at("toggle-state"), "1");
    ASSERT_TRUE(menu.child("Workspaces"));
    EXPECT_TRUE(menu.child("Quit Tindra"));
    // Chords go out with the desktop's key names.
    ASSERT_TRUE(menu.child("Show Overview"));
    EXPECT_EQ(menu.child("Show Overview")->properties.at("shortcut"), "Control+Alt+Up;");

    choose(service, {"2 · Dev"});
    EXPECT_TRUE(
        waitUntil([&] { return state().activeWorkspaceID == "2"; }, std::chrono::seconds(10)));
    EXPECT_TRUE(waitUntil([&] { return host->itemProperty(service, "XAyatanaLabel") == "2 · Dev"; },
                          std::chrono::seconds(10)));

    // The prompt is a panel of ours centred on the screen; Escape sends nothing.
    const int cx = 960, cy = 540;
    // The bare root, once the switch's notice has gone from the centre.
    const std::uint32_t bare = pixelAt(10, 10);
    ASSERT_TRUE(waitUntil([&] { return pixelAt(cx, cy) == bare; }, std::chrono::seconds(10)));
    choose(service, {"Workspaces", "Rename Current Workspace\u2026"});
    ASSERT_TRUE(waitUntil([&] { return pixelAt(cx, cy) != bare; }, std::chrono::seconds(10)))
        << "no alert drawn; " << daemon->errors();
    settle();
    key(escapeKey);
    EXPECT_TRUE(waitUntil([&] { return pixelAt(cx, cy) == bare; }, std::chrono::seconds(10)));
    EXPECT_EQ(workspaceName("2"), "Dev");

    // Typed text goes to the field, Return answers it.
    choose(service, {"Workspaces", "Rename Current Workspace\u2026"});
    ASSERT_TRUE(waitUntil([&] { return pixelAt(cx, cy) != bare; }, std::chrono::seconds(10)));
    settle();
    key(xKey);
    key(returnKey);
    EXPECT_TRUE(waitUntil([&] { return workspaceName("2").find('x') != std::string::npos; },
                          std::chrono::seconds(10)))
        << workspaceName("2") << "\n"
        << daemon->errors();
}

/// A session bus without a status-notifier watcher, and a system tray (`trayer`, along the
/// top edge) on the X server: the item is an icon docked in the tray.
class X11TrayIconProcessTest : public X11StatusMenuProcessTest {
  protected:
    void SetUp() override {
        if (bus.address().empty()) GTEST_SKIP() << "no dbus-daemon";
        startServer();
        tray = test::SystemTrayProcess::start(server->display());
        if (!tray) GTEST_SKIP() << "no trayer";
        startDaemon();
    }
};

TEST_F(X11TrayIconProcessTest, TheIconDocksShowsTheTitleAndAClickDrawsTheMenu) {
    const auto icon = test::SystemTrayProcess::settledIcon(x, "Tindra");
    ASSERT_TRUE(icon) << "no icon in the tray; " << daemon->errors();
    // The title is drawn: the icon holds more than one colour.
    ASSERT_TRUE(waitUntil(
        [&] {
            const std::uint32_t first = pixelAt(icon->x + 1, icon->y + icon->height / 2);
            for (int px = icon->x; px < icon->x + icon->width; ++px)
                if (pixelAt(px, icon->y + icon->height / 2) != first) return true;
            return false;
        },
        std::chrono::seconds(10)));

    // The menu opens below the icon, inside the screen.
    const int menuX = std::min(icon->x + 20, 1920 - 60), menuY = icon->y + icon->height + 30;
    const std::uint32_t bare = pixelAt(menuX, menuY);
    click(icon->x + icon->width / 2, icon->y + icon->height / 2);
    ASSERT_TRUE(waitUntil([&] { return pixelAt(menuX, menuY) != bare; }, std::chrono::seconds(10)))
        << "no menu drawn; " << daemon->errors();
    settle();
    key(escapeKey);
    EXPECT_TRUE(waitUntil([&] { return pixelAt(menuX, menuY) == bare; }, std::chrono::seconds(10)));
    EXPECT_EQ(state().activeWorkspaceID, "1");

    // The first two rows are "1 · Main" and "2 · Dev".
    click(icon->x + icon->width / 2, icon->y + icon->height / 2);
    ASSERT_TRUE(waitUntil([&] { return pixelAt(menuX, menuY) != bare; }, std::chrono::seconds(10)));
    settle();
    key(downKey);
    key(downKey);
    key(returnKey);
    EXPECT_TRUE(
        waitUntil([&] { return state().activeWorkspaceID == "2"; }, std::chrono::seconds(10)))
        << daemon->errors();
    EXPECT_TRUE(waitUntil([&] { return pixelAt(menuX, menuY) == bare; }, std::chrono::seconds(10)));
}

}  // namespace
}  // namespace orvane
