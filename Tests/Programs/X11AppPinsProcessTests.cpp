// The tab menu's actions and the App Pins window of `Orvane --backend x11` on a real X server
// without a window manager: `showAppPins` over the socket maps a titled window "App Pins" of
// 540 × 520 that shows its fill; a pin's row moves the pin with its drawn workspace pop-up and
// removes it with its button, clicked through XTest; a right-click on a tab opens the drawn tab
// menu, whose "Move to Workspace" › "2 · Dev" moves the window. The model is read with
// `getState`, which refreshes nothing first.

#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Chrome/TabBarLayout.h"
#include "Geometry/PaneLayoutEngine.h"
#include "TestSupport/SocketTestSupport.h"
#include "TestSupport/X11/X11DaemonFixture.h"

namespace orvane {
namespace {

using test::near;
using testing::waitUntil;

// The window's fill, the theme's light window background.
constexpr std::uint32_t windowFill = 0xededed;

// The keys of Xvfb's default keymap.
constexpr xcb_keycode_t returnKey = 36, downKey = 116, rightKey = 114;

class X11AppPinsProcessTest : public test::X11DaemonFixture {
  protected:
    static constexpr int screenWidth = 1600, screenHeight = 1000;
    struct Geometry {
        int x = 0, y = 0, width = 0, height = 0;
    };

    void SetUp() override {
        ASSERT_TRUE(startServer(screenWidth, screenHeight));
        ASSERT_TRUE(startClient());
        window = client->openWindow("Notes color=3366aa");
        ASSERT_NE(window, 0u);
        ASSERT_TRUE(startDaemon());
        ASSERT_TRUE(holdsWindows(1));
    }

    std::string title(xcb_window_t w) {
        auto* reply = xcb_get_property_reply(
            x, xcb_get_property(x, 0, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
            nullptr);
        std::string text;
        if (reply)
            text.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                        static_cast<std::size_t>(xcb_get_property_value_length(reply)));
        std::free(reply);
        return text;
    }
    /// The mapped top-level window titled so, with its geometry; none without one.
    std::optional<std::pair<xcb_window_t, Geometry>> mappedWindow(const std::string& wanted) {
        std::optional<std::pair<xcb_window_t, Geometry>> found;
        auto* tree = xcb_query_tree_reply(x, xcb_query_tree(x, root), nullptr);
        if (!tree) return found;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
            auto* attributes = xcb_get_window_attributes_reply(
                x, xcb_get_window_attributes(x, children[i]), nullptr);
            const bool mapped = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(attributes);
            if (!mapped || title(children[i]) != wanted) continue;
            auto* g = xcb_get_geometry_reply(x, xcb_get_geometry(x, children[i]), nullptr);
            if (g) found = std::pair{children[i], Geometry{g->x, g->y, g->width, g->height}};
            std::free(g);
        }
        std::free(tree);
        return found;
    }
    /// Asks for the App Pins window until it shows: a request before the interface's start-up
    /// is answered and shows nothing.
    std::optional<std::pair<xcb_window_t, Geometry>> showAppPins() {
        std::optional<std::pair<xcb_window_t, Geometry>> shown;
        waitUntil(
            [&] {
                if ((shown = mappedWindow("App Pins"))) return true;
                EXPECT_TRUE(request(commands::ShowAppPins{}).ok);
                return waitUntil([&] { return (shown = mappedWindow("App Pins")).has_value(); },
                                 std::chrono::seconds(2));
            },
            std::chrono::seconds(15));
        return shown;
    }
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
    /// The middle height of the first unpin button in the window (its filled disc, 14 points
    /// wide at the rows' right end, the form's padding of 20 beside it): the first line where
    /// seven pixels about the disc's middle all differ from the window's fill. None without.
    std::optional<int> unpinButtonY(const Geometry& g) {
        const int middle = g.x + g.width - 20 - 7;
        const auto column = pixels(middle - 3, g.y, 7, g.height);
        for (int row = 0; row + 3 < g.height; ++row) {
            bool solid = true;
            for (int i = 0; i < 7 && solid; ++i)
                solid = !near(column[static_cast<std::size_t>(row * 7 + i)], windowFill, 40);
            if (solid) return g.y + row + 3;
        }
        return std::nullopt;
    }
    void click(int px, int py) {
        X11DaemonFixture::click(px, py);
        std::free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    std::optional<AppWorkspacePin> pinOf(const std::string& bundleID) {
        const OrvaneState now = state();
        for (const auto& pin : now.appWorkspacePins())
            if (pin.bundleID == bundleID) return pin;
        return std::nullopt;
    }
    /// The mapped top-level window titled so, as (width, height); none without one.
    std::optional<std::pair<int, int>> mappedTitled(const std::string& wanted) {
        std::optional<std::pair<int, int>> found;
        auto* tree = xcb_query_tree_reply(x, xcb_query_tree(x, root), nullptr);
        if (!tree) return found;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
            auto* attributes = xcb_get_window_attributes_reply(
                x, xcb_get_window_attributes(x, children[i]), nullptr);
            const bool mapped = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(attributes);
            if (!mapped || title(children[i]) != wanted) continue;
            auto* g = xcb_get_geometry_reply(x, xcb_get_geometry(x, children[i]), nullptr);
            if (g) found = std::pair<int, int>{g->width, g->height};
            std::free(g);
        }
        std::free(tree);
        return found;
    }
    /// The mapped top-level windows that the window manager does not manage (our panels).
    std::vector<xcb_window_t> mappedPanels() {
        std::vector<xcb_window_t> panels;
        auto* tree = xcb_query_tree_reply(x, xcb_query_tree(x, root), nullptr);
        if (!tree) return panels;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            auto* attributes = xcb_get_window_attributes_reply(
                x, xcb_get_window_attributes(x, children[i]), nullptr);
            if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
                attributes->override_redirect)
                panels.push_back(children[i]);
            std::free(attributes);
        }
        std::free(tree);
        return panels;
    }
    /// Whether another client holds the keyboard grabbed, as our drawn menus do while they
    /// are open: a grab of our own is refused then (and let go at once when it is not).
    /// Asked at most every 50 ms, so that it seldom stands in the way of the grab it waits for.
    bool keyboardGrabbedElsewhere() {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return keyboardIsHeld();
    }
    void key(xcb_keycode_t code) {
        xcb_test_fake_input(x, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, root, 0, 0, 0);
        xcb_test_fake_input(x, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, root, 0, 0, 0);
        std::free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    void rightClick(int px, int py) {
        xcb_test_fake_input(x, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root,
                            static_cast<std::int16_t>(px), static_cast<std::int16_t>(py), 0);
        xcb_test_fake_input(x, XCB_BUTTON_PRESS, 3, XCB_CURRENT_TIME, root, 0, 0, 0);
        xcb_flush(x);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        xcb_test_fake_input(x, XCB_BUTTON_RELEASE, 3, XCB_CURRENT_TIME, root, 0, 0, 0);
        std::free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));
    }
    /// The centre of the first tab of the first bar on the screen (y down).
    std::optional<std::pair<int, int>> firstTab() {
        const OrvaneState now = state();
        const DisplayLayouts layouts = now.activeLayouts();
        for (const auto& display : now.displays) {
            auto layout = layouts.find(display.uuid);
            if (layout == layouts.end()) continue;
            auto resolved = PaneLayoutEngine::computeLayout(layout->second, display.visibleFrame);
            if (!resolved || resolved->tabBars.empty()) continue;
            const TabBarSpec& bar = resolved->tabBars.front();
            const Rect panel = TabBarLayout::barPanelFrame(bar, screenHeight);
            const TabBarLayout tabs =
                TabBarLayout::compute(bar, now.windows, panel.width, panel.height);
            if (tabs.tabs.empty()) continue;
            const Rect& tab = tabs.tabs.front().frame;
            const double cx = panel.x + tabs.strip.x + tab.x - tabs.scrollOffset + tab.width / 2;
            const double yUp = panel.y + tabs.strip.y + tab.y + tab.height / 2;
            return std::pair<int, int>{static_cast<int>(cx), static_cast<int>(screenHeight - yUp)};
        }
        return std::nullopt;
    }

    uint32_t window = 0;
};

TEST_F(X11AppPinsProcessTest, ShowAppPinsMapsTheTitledWindow) {
    // A request before the interface made the window is answered and shows nothing yet.
    ASSERT_TRUE(waitUntil(
        [&] {
            if (mappedTitled("App Pins")) return true;
            EXPECT_TRUE(request(commands::ShowAppPins{}).ok);
            return waitUntil([&] { return mappedTitled("App Pins").has_value(); },
                             std::chrono::seconds(2));
        },
        std::chrono::seconds(15)))
        << daemon->errors();
    const auto size = mappedTitled("App Pins");
    ASSERT_TRUE(size);
    EXPECT_EQ(size->first, 540);
    EXPECT_EQ(size->second, 520);
}

TEST_F(X11AppPinsProcessTest, ARowsPopUpMovesThePinAndItsButtonRemovesIt) {
    ASSERT_TRUE(request(commands::PinApp{"org.example.notes", "Notes", "1", false}).ok);
    const auto shown = showAppPins();
    ASSERT_TRUE(shown) << daemon->errors();
    const Geometry g = shown->second;
    // The window shows its fill, not the root's black.
    EXPECT_TRUE(waitUntil(
        [&] { return near(pixels(g.x + 10, g.y + g.height - 10, 1, 1).at(0), windowFill); },
        std::chrono::seconds(3)))
        << std::hex << pixels(g.x + 10, g.y + g.height - 10, 1, 1).at(0);
    std::optional<int> row;
    ASSERT_TRUE(
        waitUntil([&] { return (row = unpinButtonY(g)).has_value(); }, std::chrono::seconds(3)));

    // The workspace pop-up ends 10 points before the button, 130 wide: its menu lists the
    // workspaces, and the keys choose "2 · Dev".
    // The row is where it stays once two reads agree and its pop-up is drawn under the
    // point clicked.
    const int popUpX = g.x + g.width - 20 - 14 - 10 - 65;
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto again = unpinButtonY(g);
            const bool settled =
                again == row && !near(pixels(popUpX, *row, 1, 1).at(0), windowFill);
            row = again ? again : row;
            return settled;
        },
        std::chrono::seconds(5)));
    // The window is in front with the keyboard focus before it is clicked, as a user sees it.
    ASSERT_TRUE(waitUntil(
        [&] {
            auto* focus = xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr);
            const bool ours = focus && focus->focus == shown->first;
            std::free(focus);
            return ours;
        },
        std::chrono::seconds(5)));
    const std::vector<xcb_window_t> before = mappedPanels();
    click(popUpX, *row);
    // Keys typed before the menu's panel shows and has the keyboard would go to the window
    // below it.
    ASSERT_TRUE(waitUntil(
        [&] {
            for (xcb_window_t panel : mappedPanels())
                if (std::find(before.begin(), before.end(), panel) == before.end()) return true;
            return false;
        },
        std::chrono::seconds(5)))
        << "the workspace menu did not open";
    ASSERT_TRUE(waitUntil([&] { return keyboardGrabbedElsewhere(); }, std::chrono::seconds(5)))
        << "the workspace menu never took the keyboard";
    key(downKey);
    key(downKey);
    key(returnKey);
    EXPECT_TRUE(waitUntil(
        [&] {
            auto pin = pinOf("org.example.notes");
            return pin && pin->workspaceID == "2";
        },
        std::chrono::seconds(5)))
        << daemon->errors();

    // The row moved to the second section, lower down; its button unpins.
    std::optional<int> moved;
    ASSERT_TRUE(waitUntil([&] { return (moved = unpinButtonY(g)) && *moved > *row; },
                          std::chrono::seconds(3)));
    click(g.x + g.width - 20 - 7, *moved);
    EXPECT_TRUE(waitUntil([&] { return !pinOf("org.example.notes"); }, std::chrono::seconds(5)));
    EXPECT_TRUE(waitUntil([&] { return !unpinButtonY(g); }, std::chrono::seconds(3)));
}

TEST_F(X11AppPinsProcessTest, EscapeSuperWAndItsOwnCloseButtonCloseIt) {
    // Escape, exactly Super-W, and (no window manager drawing a title bar) the close button
    // drawn in its top-right corner; each time it is shown again.
    constexpr xcb_keycode_t escapeKey = 9, superKey = 133, wKey = 25;
    const auto closes = [&](const char* how, const std::function<void(const Geometry&)>& act) {
        const auto shown = showAppPins();
        ASSERT_TRUE(shown) << how << "; " << daemon->errors();
        const Geometry g = shown->second;
        ASSERT_TRUE(waitUntil(
            [&] { return near(pixels(g.x + 10, g.y + g.height - 10, 1, 1).at(0), windowFill); },
            std::chrono::seconds(3)))
            << how;
        // The keys go to it once it has the focus.
        ASSERT_TRUE(waitUntil(
            [&] {
                auto* focus = xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr);
                const bool ours = focus && focus->focus == shown->first;
                std::free(focus);
                return ours;
            },
            std::chrono::seconds(3)))
            << how;
        act(g);
        EXPECT_TRUE(waitUntil([&] { return !mappedTitled("App Pins"); }, std::chrono::seconds(5)))
            << how;
    };
    closes("Escape", [&](const Geometry&) { key(escapeKey); });
    closes("Super-W", [&](const Geometry&) {
        xcb_test_fake_input(x, XCB_KEY_PRESS, superKey, XCB_CURRENT_TIME, root, 0, 0, 0);
        key(wKey);
        xcb_test_fake_input(x, XCB_KEY_RELEASE, superKey, XCB_CURRENT_TIME, root, 0, 0, 0);
        xcb_flush(x);
    });
    closes("its close button", [&](const Geometry& g) {
        // The button's mark is drawn in the corner, not the window's fill.
        ASSERT_TRUE(waitUntil(
            [&] {
                const auto corner = pixels(g.x + g.width - 40, g.y + 4, 36, 36);
                return std::any_of(corner.begin(), corner.end(),
                                   [](std::uint32_t p) { return !near(p, windowFill, 40); });
            },
            std::chrono::seconds(3)));
        click(g.x + g.width - 13, g.y + 13);
    });
}

TEST_F(X11AppPinsProcessTest, TheTabMenuMovesTheWindowToAnotherWorkspace) {
    // Two windows tabbed in one pane give it its tab bar.
    ASSERT_NE(client->openWindow("Mail color=aa6633"), 0u);
    ASSERT_TRUE(waitUntil([&] { return state().windows.size() == 2; }, std::chrono::seconds(10)));
    std::vector<uint32_t> ids;
    for (const auto& [id, record] : state().windows) ids.push_back(id);
    ASSERT_TRUE(request(commands::TabWindow{ids[1], ids[0]}).ok);
    std::optional<std::pair<int, int>> tab;
    ASSERT_TRUE(waitUntil([&] { return (tab = firstTab()).has_value(); }, std::chrono::seconds(10)))
        << daemon->errors();
    // The start-up cover goes once the first retile has landed.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const uint32_t id = ids[0];
    rightClick(tab->first, tab->second);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    // "Move to Workspace", into its list, whose first row that can be chosen is "2 · Dev"
    // ("1 · Main", the active one, cannot).
    key(downKey);
    key(rightKey);
    key(returnKey);
    EXPECT_TRUE(waitUntil(
        [&] {
            const OrvaneState now = state();
            auto record = now.windows.find(id);
            return record != now.windows.end() && record->second.workspaceID == "2";
        },
        std::chrono::seconds(10)))
        << daemon->errors();
}

}  // namespace
}  // namespace orvane
