// The settings window end to end on a real X server (1920 × 1080): `Orvane --backend x11`
// with its interface, without a window manager (once with a compositing manager and once
// without) and under a reparenting window manager where one is installed. A `showSettings`
// request maps one top-level window of ours titled "Tindra Settings", 960 × 720, centred on
// the monitor and focused; its sidebar and detail columns show their fills, a click on a
// sidebar row changes the page's header, Escape unmaps it; a drag of its background moves
// it. The daemon's model, read with `getState` (which refreshes nothing first), never holds
// it.

#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport/SocketTestSupport.h"
#include "TestSupport/X11/StartupCover.h"
#include "TestSupport/X11/X11DaemonFixture.h"

namespace orvane {
namespace {

using test::near;
using testing::waitUntil;

enum class Desktop { plain, compositing, windowManager };

class X11SettingsProcessTest : public test::X11DaemonFixture,
                               public ::testing::WithParamInterface<Desktop> {
  protected:
    static constexpr int screenWidth = 1920, screenHeight = 1080;
    struct Geometry {
        int x = 0, y = 0, width = 0, height = 0;
    };

    void SetUp() override {
        if (GetParam() == Desktop::windowManager && !test::WindowManagerProcess::available())
            GTEST_SKIP() << "openbox is not installed";
        ASSERT_TRUE(startServer(screenWidth, screenHeight));
        if (GetParam() == Desktop::compositing) {
            ASSERT_TRUE(startCompositor());
        }
        if (GetParam() == Desktop::windowManager) {
            ASSERT_TRUE(startWindowManager());
        }
        ASSERT_TRUE(startDaemon());
    }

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
    /// Our shown settings window: a viewable top-level window, not override-redirect (a
    /// child of the root, or of the window manager's frame there).
    std::optional<xcb_window_t> settingsWindow(xcb_window_t under = XCB_NONE, int depth = 0) {
        std::optional<xcb_window_t> found;
        auto* tree = xcb_query_tree_reply(x, xcb_query_tree(x, under ? under : root), nullptr);
        if (!tree) return found;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
            auto* attributes = xcb_get_window_attributes_reply(
                x, xcb_get_window_attributes(x, children[i]), nullptr);
            const bool candidate = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
                                   !attributes->override_redirect;
            std::free(attributes);
            if (!candidate) continue;
            if (title(children[i]) == "Tindra Settings")
                found = children[i];
            else if (depth < 2)
                found = settingsWindow(children[i], depth + 1);
        }
        std::free(tree);
        return found;
    }
    /// Its place on the root.
    Geometry geometry(xcb_window_t window) {
        auto* g = xcb_get_geometry_reply(x, xcb_get_geometry(x, window), nullptr);
        auto* at = xcb_translate_coordinates_reply(
            x, xcb_translate_coordinates(x, window, root, 0, 0), nullptr);
        Geometry out;
        if (g && at) out = {at->dst_x, at->dst_y, g->width, g->height};
        std::free(g);
        std::free(at);
        return out;
    }
    void fake(std::uint8_t type, std::uint8_t detail, int px = 0, int py = 0) {
        xcb_test_fake_input(x, type, detail, XCB_CURRENT_TIME, root, static_cast<std::int16_t>(px),
                            static_cast<std::int16_t>(py), 0);
        xcb_flush(x);
    }
    /// Asks until the window shows: a request before the interface's start-up is answered
    /// and does nothing.
    std::optional<xcb_window_t> show() {
        std::optional<xcb_window_t> shown;
        waitUntil(
            [&] {
                if ((shown = settingsWindow())) return true;
                EXPECT_TRUE(request(commands::ShowSettings{}).ok);
                return waitUntil([&] { return (shown = settingsWindow()).has_value(); },
                                 std::chrono::seconds(3));
            },
            std::chrono::seconds(20));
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

    /// A drawn menu of ours taller than `minimum`: a viewable override-redirect child of the
    /// root.
    std::optional<Geometry> menuTallerThan(int minimum) {
        std::optional<Geometry> found;
        auto* tree = xcb_query_tree_reply(x, xcb_query_tree(x, root), nullptr);
        if (!tree) return found;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
            auto* attributes = xcb_get_window_attributes_reply(
                x, xcb_get_window_attributes(x, children[i]), nullptr);
            const bool menu = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
                              attributes->override_redirect;
            std::free(attributes);
            if (!menu) continue;
            const Geometry g = geometry(children[i]);
            if (g.height > minimum && g.width < 400) found = g;
        }
        std::free(tree);
        return found;
    }
    /// A drawn panel shows a moment before the keyboard is its own, as a person sees it
    /// before typing.
    static void look() { std::this_thread::sleep_for(std::chrono::milliseconds(700)); }
    void wheel(int px, int py, std::uint8_t button) {
        fake(XCB_MOTION_NOTIFY, 0, px, py);
        fake(XCB_BUTTON_PRESS, button);
        fake(XCB_BUTTON_RELEASE, button);
    }
};

TEST_P(X11SettingsProcessTest, ShowsCentredAndFocusedChangesItsPageAndClosesOnEscape) {
    const auto window = show();
    ASSERT_TRUE(window) << daemon->errors();
    const Geometry g = geometry(*window);
    EXPECT_EQ(g.width, 960);
    EXPECT_EQ(g.height, 720);
    EXPECT_EQ(g.x, (screenWidth - 960) / 2);
    EXPECT_EQ(g.y, (screenHeight - 720) / 2);
    EXPECT_TRUE(waitUntil([&] { return inputFocus() == *window; }, std::chrono::seconds(3)))
        << inputFocus();
    // The sidebar's and the detail column's flat fills (after the fade, where there is one);
    // the column's beside the header, the General page filling what lies below it.
    EXPECT_TRUE(waitUntil(
        [&] {
            return near(pixelAt(g.x + 100, g.y + 500), 0xededed) &&
                   near(pixelAt(g.x + 700, g.y + 30), 0xffffff);
        },
        std::chrono::seconds(3)))
        << std::hex << pixelAt(g.x + 100, g.y + 500) << " " << pixelAt(g.x + 700, g.y + 30);
    // The daemon's model never holds its own window.
    EXPECT_TRUE(state().windows.empty());

    // The header's title, before and after a click on the fifth row (Voice).
    const auto header = [&] { return pixels(g.x + 225, g.y + 20, 300, 26); };
    const auto general = header();
    click(g.x + 150, g.y + 48 + 4 * 34 + 17);
    EXPECT_TRUE(waitUntil([&] { return header() != general; }, std::chrono::seconds(3)));

    tap(9);  // Escape
    EXPECT_TRUE(waitUntil([&] { return !settingsWindow(); }, std::chrono::seconds(3)));
    EXPECT_TRUE(state().windows.empty());
}

TEST_P(X11SettingsProcessTest, DraggingTheBackgroundMovesTheWindow) {
    const auto window = show();
    ASSERT_TRUE(window) << daemon->errors();
    EXPECT_TRUE(waitUntil([&] { return inputFocus() == *window; }, std::chrono::seconds(3)));
    const Geometry g = geometry(*window);
    ASSERT_EQ(g.x, (screenWidth - 960) / 2);
    ASSERT_TRUE(test::waitUntilUncovered(x, root, screenWidth, screenHeight));
    // The sidebar's header: text, no control. The pointer goes as a hand would move it.
    const int px = g.x + 60, py = g.y + 20;
    auto rest = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    fake(XCB_MOTION_NOTIFY, 0, px, py);
    rest(50);
    fake(XCB_BUTTON_PRESS, 1);
    rest(50);
    for (int step = 1; step <= 10; ++step) {
        fake(XCB_MOTION_NOTIFY, 0, px + 15 * step, py + 8 * step);
        rest(30);
    }
    rest(100);
    fake(XCB_BUTTON_RELEASE, 1);
    EXPECT_TRUE(waitUntil(
        [&] {
            const Geometry now = geometry(*window);
            return now.x == g.x + 150 && now.y == g.y + 80;
        },
        std::chrono::seconds(3)))
        << geometry(*window).x << "," << geometry(*window).y;
    EXPECT_TRUE(settingsWindow());
    EXPECT_TRUE(state().windows.empty());

    // A press on a row is the row's: the header shows the Voice page, the window stays.
    const Geometry moved = geometry(*window);
    const auto header = [&] { return pixels(moved.x + 225, moved.y + 20, 300, 26); };
    const auto general = header();
    click(moved.x + 150, moved.y + 48 + 4 * 34 + 17);
    EXPECT_TRUE(waitUntil([&] { return header() != general; }, std::chrono::seconds(3)));
    EXPECT_EQ(geometry(*window).x, moved.x);

    // Shown again, it is centred again.
    fake(XCB_MOTION_NOTIFY, 0, screenWidth / 2, screenHeight / 2);
    EXPECT_TRUE(request(commands::ShowSettings{}).ok);
    EXPECT_TRUE(waitUntil([&] { return geometry(*window).x == g.x && geometry(*window).y == g.y; },
                          std::chrono::seconds(3)));
}

TEST_P(X11SettingsProcessTest, ThePopoverAndTheDialogKeepTheirKeysAndTheKeyListFitsTheScreen) {
    constexpr std::uint8_t escapeKey = 9, returnKey = 36, downKey = 116;
    const auto window = show();
    ASSERT_TRUE(window) << daemon->errors();
    ASSERT_TRUE(waitUntil([&] { return inputFocus() == *window; }, std::chrono::seconds(3)));
    const Geometry g = geometry(*window);
    ASSERT_TRUE(test::waitUntilUncovered(x, root, screenWidth, screenHeight));
    // On the General page: the Tidy shortcut's button, where its popover opens, and the
    // restore button.
    const int tidyX = g.x + 878, tidyY = g.y + 468;
    const auto tidyButton = [&] { return pixels(tidyX - 40, tidyY - 10, 80, 20); };
    const auto popoverArea = [&] { return pixels(g.x + 540, g.y + 400, 280, 140); };
    ASSERT_TRUE(waitUntil([&] { return near(pixelAt(g.x + 100, g.y + 500), 0xededed); },
                          std::chrono::seconds(3)));
    const auto chord = tidyButton();
    const auto page = popoverArea();

    // Escape closes the popover, not the window.
    click(tidyX, tidyY);
    ASSERT_TRUE(waitUntil([&] { return popoverArea() != page; }, std::chrono::seconds(3)));
    look();
    tap(escapeKey);
    EXPECT_TRUE(waitUntil([&] { return popoverArea() == page; }, std::chrono::seconds(3)));
    ASSERT_TRUE(settingsWindow());

    // The key list (39 keys) opens inside the screen; a wheel step moves its rows; Escape
    // closes it alone.
    click(tidyX, tidyY);
    ASSERT_TRUE(waitUntil([&] { return popoverArea() != page; }, std::chrono::seconds(3)));
    look();
    click(g.x + 740, g.y + 444);
    std::optional<Geometry> list;
    ASSERT_TRUE(waitUntil([&] { return (list = menuTallerThan(300)).has_value(); },
                          std::chrono::seconds(3)))
        << daemon->errors();
    EXPECT_GE(list->y, 0);
    EXPECT_LE(list->y + list->height, screenHeight);
    const auto rows = [&] { return pixels(list->x + 10, list->y + 30, 60, 200); };
    const auto unscrolled = rows();
    wheel(list->x + list->width / 2, list->y + list->height / 2, 5);
    EXPECT_TRUE(waitUntil([&] { return rows() != unscrolled; }, std::chrono::seconds(3)));
    look();
    tap(escapeKey);
    EXPECT_TRUE(waitUntil([&] { return !menuTallerThan(300); }, std::chrono::seconds(3)));
    EXPECT_NE(popoverArea(), page) << "the popover stays";

    // The keys choose "A" there; Return then saves the enabled choice.
    click(g.x + 740, g.y + 444);
    ASSERT_TRUE(
        waitUntil([&] { return menuTallerThan(300).has_value(); }, std::chrono::seconds(3)));
    look();
    tap(downKey);
    tap(returnKey);
    ASSERT_TRUE(waitUntil([&] { return !menuTallerThan(300); }, std::chrono::seconds(3)));
    look();
    tap(returnKey);
    EXPECT_TRUE(waitUntil([&] { return popoverArea() == page && tidyButton() != chord; },
                          std::chrono::seconds(3)))
        << "not saved; " << daemon->errors();

    // The restore confirmation: Escape cancels it alone, Return restores.
    const auto restore = [&] {
        click(g.x + 851, g.y + 597);
        return waitUntil([&] { return !near(pixelAt(g.x + 100, g.y + 500), 0xededed); },
                         std::chrono::seconds(3));
    };
    ASSERT_TRUE(restore()) << "no dialog";
    look();
    tap(escapeKey);
    EXPECT_TRUE(waitUntil([&] { return near(pixelAt(g.x + 100, g.y + 500), 0xededed); },
                          std::chrono::seconds(3)));
    ASSERT_TRUE(settingsWindow());
    EXPECT_NE(tidyButton(), chord);
    ASSERT_TRUE(restore()) << "no dialog";
    look();
    tap(returnKey);
    EXPECT_TRUE(waitUntil([&] { return tidyButton() == chord; }, std::chrono::seconds(3)))
        << daemon->errors();
    EXPECT_TRUE(settingsWindow());
}

INSTANTIATE_TEST_SUITE_P(Desktops, X11SettingsProcessTest,
                         ::testing::Values(Desktop::plain, Desktop::compositing,
                                           Desktop::windowManager),
                         [](const auto& info) {
                             switch (info.param) {
                                 case Desktop::plain:
                                     return std::string("WithoutCompositor");
                                 case Desktop::compositing:
                                     return std::string("WithCompositor");
                                 case Desktop::windowManager:
                                     break;
                             }
                             return std::string("UnderAWindowManager");
                         });

}  // namespace
}  // namespace orvane
