// The first-launch gate in the program as its entry starts it: on the sim with its interface
// (a fresh data folder waits on the welcome window before anything starts; the marker or
// the null backend start at once) and on Xvfb, where the welcome window maps with its title
// and its pixels and an XTest Escape ends the program with nothing recorded.

#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport/DaemonProcess.h"
#include "TestSupport/SocketRequests.h"
#include "TestSupport/SocketTestSupport.h"
#include "TestSupport/X11/XvfbServer.h"

namespace orvane {
namespace {

using testing::SocketDirectory;
using testing::waitUntil;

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
    test::DaemonProcess daemon(ORVANE_DAEMON, folder.path(), "first", arguments("sim"),
                               std::nullopt, /*firstRun=*/true);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_EQ(daemon.output().find("ORVANE_READY"), std::string::npos) << daemon.output();
    EXPECT_FALSE(std::filesystem::exists(socketPath()));
    daemon.signal(SIGTERM);
    EXPECT_EQ(daemon.waitForExit(), 0) << daemon.errors();
    EXPECT_FALSE(std::filesystem::exists(marker()));
    EXPECT_FALSE(std::filesystem::exists(socketPath()));
}

TEST_F(OnboardingProcessTest, TheMarkerOrTheNullBackendStartAtOnce) {
    {
        test::DaemonProcess later(ORVANE_DAEMON, folder.path(), "later", arguments("sim"));
        EXPECT_TRUE(later.waitForOutput("ORVANE_READY")) << later.errors();
        later.signal(SIGTERM);
        EXPECT_EQ(later.waitForExit(), 0);
    }
    std::filesystem::remove_all(dataDir());
    test::DaemonProcess null(ORVANE_DAEMON, folder.path(), "null", arguments("null"), std::nullopt,
                             /*firstRun=*/true);
    EXPECT_TRUE(null.waitForOutput("ORVANE_READY")) << null.errors();
    null.signal(SIGTERM);
    EXPECT_EQ(null.waitForExit(), 0);
    EXPECT_FALSE(std::filesystem::exists(marker()));
}

struct Mapped {
    xcb_window_t id = 0;
    int width = 0, height = 0;
};

std::optional<Mapped> windowTitled(xcb_connection_t* x, xcb_window_t root, const char* title) {
    std::optional<Mapped> found;
    auto* tree = xcb_query_tree_reply(x, xcb_query_tree(x, root), nullptr);
    if (!tree) return found;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
        auto* attributes =
            xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, children[i]), nullptr);
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        if (!viewable) continue;
        auto* name = xcb_get_property_reply(
            x, xcb_get_property(x, 0, children[i], XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 0, 64),
            nullptr);
        const bool matches =
            name && std::string(static_cast<const char*>(xcb_get_property_value(name)),
                                xcb_get_property_value_length(name)) == title;
        std::free(name);
        if (!matches) continue;
        auto* g = xcb_get_geometry_reply(x, xcb_get_geometry(x, children[i]), nullptr);
        if (g) found = Mapped{children[i], g->width, g->height};
        std::free(g);
    }
    std::free(tree);
    return found;
}

/// How many different colours the window's pixels hold (up to `enough`).
std::size_t colours(xcb_connection_t* x, const Mapped& window, std::size_t enough) {
    auto* image = xcb_get_image_reply(x,
                                      xcb_get_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, window.id, 0, 0,
                                                    static_cast<std::uint16_t>(window.width),
                                                    static_cast<std::uint16_t>(window.height), ~0u),
                                      nullptr);
    std::set<std::uint32_t> seen;
    if (image) {
        const auto* d = xcb_get_image_data(image);
        const int length = xcb_get_image_data_length(image);
        for (int i = 0; i + 3 < length && seen.size() < enough; i += 4 * 7) {
            std::uint32_t rgb;
            std::memcpy(&rgb, d + i, 4);
            seen.insert(rgb & 0xFFFFFF);
        }
    }
    std::free(image);
    return seen.size();
}

TEST_F(OnboardingProcessTest, OnXvfbTheWelcomeWindowMapsAndEscapeEndsWithNothingRecorded) {
    std::string error;
    auto server = test::XvfbServer::start(1920, 1080, &error);
    ASSERT_TRUE(server) << error;
    xcb_connection_t* x = xcb_connect(server->display().c_str(), nullptr);
    ASSERT_EQ(xcb_connection_has_error(x), 0);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    test::DaemonProcess daemon(ORVANE_DAEMON, folder.path(), "welcome", arguments("x11"),
                               server->display(), /*firstRun=*/true);
    std::optional<Mapped> welcome;
    EXPECT_TRUE(waitUntil(
        [&] {
            welcome = windowTitled(x, root, "Welcome to Tindra");
            return welcome && colours(x, *welcome, 8) >= 8;
        },
        std::chrono::seconds(10)))
        << daemon.errors();
    ASSERT_TRUE(welcome);
    EXPECT_EQ(welcome->width, 620);
    EXPECT_EQ(welcome->height, 540);
    EXPECT_EQ(daemon.output().find("ORVANE_READY"), std::string::npos);

    constexpr std::uint8_t escape = 9;
    xcb_set_input_focus(x, XCB_INPUT_FOCUS_POINTER_ROOT, welcome->id, XCB_CURRENT_TIME);
    xcb_test_fake_input(x, XCB_KEY_PRESS, escape, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(x, XCB_KEY_RELEASE, escape, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(x);
    EXPECT_EQ(daemon.waitForExit(), 0) << daemon.errors();
    EXPECT_FALSE(std::filesystem::exists(marker()));
    EXPECT_FALSE(std::filesystem::exists(socketPath()));
    xcb_disconnect(x);
}

}  // namespace
}  // namespace orvane
