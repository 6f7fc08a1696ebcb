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

#include "TestSupport/SocketTestSupport.h"
#include "TestSupport/X11/X11DaemonFixture.h"

namespace orvane {
namespace {

using testing::waitUntil;

/// With a compositing manager (true) and without one.
class X11PaletteProcessTest : public test::X11DaemonFixture,
                              public ::testing::WithParamInterface<bool> {
  protected:
    static constexpr int screenWidth = 1600, screenHeight = 1000;
    struct Mapped {
        xcb_window_t id = 0;
        int x = 0, y = 0, width = 0, height = 0;
    };

    void SetUp() override {
        ASSERT_TRUE(startServer(screenWidth, screenHeight));
        if (GetParam()) {
            ASSERT_TRUE(startCompositor());
        }
        ASSERT_TRUE(startClient());
        ASSERT_NE(client->openWindow("Editor color=3366aa"), 0u);
        ASSERT_TRUE(startDaemon());
        ASSERT_TRUE(holdsWindows(1));
    }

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
    std::string activeName() {
        const OrvaneState now = state();
        for (const auto& workspace : now.workspaces)
            if (workspace.id == now.activeWorkspaceID) return workspace.name;
        return "";
    }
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
