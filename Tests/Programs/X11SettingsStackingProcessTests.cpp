// The settings window among our panels under a reparenting window manager (openbox, skipped
// where it is not installed), on a real X server (1920 × 1080): `Orvane --backend x11` with
// its interface and two tabbed test client windows on a tiled display. The window manager
// stacks the settings window's frame; our panels of lower levels (the pane's tab bar) stay
// below that frame, also after a click on a client window makes the window manager raise
// it, and those of higher levels (the Overview) come above it, on the screen too. The order
// is the server's own: the root's children, bottom first.

#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <sstream>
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

struct Box {
    int x = 0, y = 0, width = 0, height = 0;
};

class X11SettingsStackingProcessTest : public test::X11DaemonFixture {
  protected:
    static constexpr int screenWidth = 1920, screenHeight = 1080;

    void SetUp() override {
        if (!test::WindowManagerProcess::available()) GTEST_SKIP() << "openbox is not installed";
        ASSERT_TRUE(startServer(screenWidth, screenHeight));
        ASSERT_TRUE(startWindowManager());
        ASSERT_TRUE(startClient());
        notes = client->openWindow("notes color=3465a4 x=100 y=100 w=400 h=300 title=Notes");
        draft = client->openWindow("draft color=8ae234 x=150 y=150 w=400 h=300 title=Draft");
        ASSERT_NE(notes, 0u);
        ASSERT_NE(draft, 0u);
        ASSERT_TRUE(startDaemon());
        ASSERT_TRUE(holdsWindows(2));
    }

    /// The root's shown children, bottom first.
    std::vector<xcb_window_t> stack() {
        std::vector<xcb_window_t> shown;
        auto* tree = xcb_query_tree_reply(x, xcb_query_tree(x, root), nullptr);
        if (!tree) return shown;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            auto* a = xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, children[i]),
                                                      nullptr);
            if (a && a->map_state == XCB_MAP_STATE_VIEWABLE) shown.push_back(children[i]);
            std::free(a);
        }
        std::free(tree);
        return shown;
    }
    /// Where `window` is in `stack()`; -1 when it is not there.
    int place(xcb_window_t window) {
        const auto shown = stack();
        for (std::size_t i = 0; i < shown.size(); ++i)
            if (shown[i] == window) return static_cast<int>(i);
        return -1;
    }
    /// The root's child holding `window`: the window manager's frame of a managed one.
    xcb_window_t topLevel(xcb_window_t window) {
        for (int depth = 0; depth < 8; ++depth) {
            auto* tree = xcb_query_tree_reply(x, xcb_query_tree(x, window), nullptr);
            if (!tree) return XCB_NONE;
            const xcb_window_t parent = tree->parent;
            std::free(tree);
            if (parent == root) return window;
            window = parent;
        }
        return XCB_NONE;
    }
    Box box(xcb_window_t window) {
        auto* g = xcb_get_geometry_reply(x, xcb_get_geometry(x, window), nullptr);
        auto* at = xcb_translate_coordinates_reply(
            x, xcb_translate_coordinates(x, window, root, 0, 0), nullptr);
        Box out;
        if (g && at) out = {at->dst_x, at->dst_y, g->width, g->height};
        std::free(g);
        std::free(at);
        return out;
    }
    bool overrideRedirect(xcb_window_t window) {
        auto* a = xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, window), nullptr);
        const bool result = a && a->override_redirect;
        std::free(a);
        return result;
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
    /// Our shown override-redirect panel at `where` on the root, if any, other than those of
    /// `besides`.
    std::optional<xcb_window_t> panelAt(const Box& where,
                                        const std::vector<xcb_window_t>& besides = {}) {
        for (xcb_window_t w : stack()) {
            if (std::find(besides.begin(), besides.end(), w) != besides.end()) continue;
            const Box b = box(w);
            if (overrideRedirect(w) && std::abs(b.x - where.x) <= 1 &&
                std::abs(b.y - where.y) <= 1 && std::abs(b.width - where.width) <= 1 &&
                std::abs(b.height - where.height) <= 1)
                return w;
        }
        return std::nullopt;
    }
    /// The shown settings window (a client window titled "Tindra Settings" in a frame).
    std::optional<xcb_window_t> settingsWindow() {
        for (xcb_window_t top : stack()) {
            auto* tree = xcb_query_tree_reply(x, xcb_query_tree(x, top), nullptr);
            if (!tree) continue;
            std::optional<xcb_window_t> found;
            const xcb_window_t* children = xcb_query_tree_children(tree);
            for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i)
                if (title(children[i]) == "Tindra Settings") found = children[i];
            std::free(tree);
            if (found) return found;
        }
        return std::nullopt;
    }
    /// The pane's tab bar as the layout places it, on the root (y down).
    std::optional<Box> barPanel() {
        const OrvaneState now = state();
        const DisplayLayouts layouts = now.activeLayouts();
        for (const auto& display : now.displays) {
            auto layout = layouts.find(display.uuid);
            if (layout == layouts.end()) continue;
            auto resolved = PaneLayoutEngine::computeLayout(layout->second, display.visibleFrame);
            if (!resolved) continue;
            for (const auto& bar : resolved->tabBars) {
                if (bar.windowIDs.size() != 2) continue;
                const Rect r = TabBarLayout::barPanelFrame(bar, screenHeight);
                return Box{static_cast<int>(std::lround(r.x)),
                           static_cast<int>(std::lround(screenHeight - r.y - r.height)),
                           static_cast<int>(std::lround(r.width)),
                           static_cast<int>(std::lround(r.height))};
            }
        }
        return std::nullopt;
    }
    /// Whether one of our screen-sized panels lies above the client windows (the start-up's
    /// or a layout's cover; the tray behind the bar lies below them).
    bool covered() {
        const int clients = std::max(place(topLevel(notes)), place(topLevel(draft)));
        const auto shown = stack();
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const Box b = box(shown[i]);
            if (static_cast<int>(i) > clients && overrideRedirect(shown[i]) &&
                b.width == screenWidth && b.height == screenHeight)
                return true;
        }
        return false;
    }
    /// True once no cover has shown for a second, false after 10 s.
    bool uncovered() {
        auto clearSince = std::chrono::steady_clock::now();
        return waitUntil(
            [&] {
                if (covered()) clearSince = std::chrono::steady_clock::now();
                return std::chrono::steady_clock::now() - clearSince >= std::chrono::seconds(1);
            },
            std::chrono::seconds(10));
    }
    /// The root's child under the pointer: the window manager's frame of the client there.
    xcb_window_t childUnderPointer() {
        auto* reply = xcb_query_pointer_reply(x, xcb_query_pointer(x, root), nullptr);
        const xcb_window_t child = reply ? reply->child : XCB_NONE;
        std::free(reply);
        return child;
    }
    /// The shown children bottom first, for failures.
    std::string describe() {
        std::ostringstream out;
        for (xcb_window_t w : stack()) {
            const Box b = box(w);
            out << std::hex << w << std::dec << " " << b.x << "," << b.y << " " << b.width << "x"
                << b.height << (overrideRedirect(w) ? " ours" : "") << "\n";
        }
        return out.str();
    }

    std::uint32_t notes = 0, draft = 0;
};

TEST_F(X11SettingsStackingProcessTest, LowerPanelsStayBelowItsFrameAndHigherOnesComeAbove) {
    ASSERT_NO_FATAL_FAILURE(tileEveryDisplay());
    ASSERT_TRUE(request(commands::TabWindow{draft, notes}).ok);
    std::optional<Box> barBox;
    ASSERT_TRUE(
        waitUntil([&] { return (barBox = barPanel()).has_value(); }, std::chrono::seconds(10)));
    ASSERT_TRUE(uncovered());
    std::optional<xcb_window_t> bar;
    ASSERT_TRUE(
        waitUntil([&] { return (bar = panelAt(*barBox)).has_value(); }, std::chrono::seconds(10)))
        << barBox->x << "," << barBox->y << " " << barBox->width << "x" << barBox->height << "\n"
        << describe();

    // Asked until it shows: a request before the interface's start-up does nothing.
    std::optional<xcb_window_t> settings;
    ASSERT_TRUE(waitUntil(
        [&] {
            if ((settings = settingsWindow())) return true;
            EXPECT_TRUE(request(commands::ShowSettings{}).ok);
            return waitUntil([&] { return (settings = settingsWindow()).has_value(); },
                             std::chrono::seconds(3));
        },
        std::chrono::seconds(20)));
    const xcb_window_t frame = topLevel(*settings);
    ASSERT_NE(frame, *settings) << "openbox did not reparent the settings window";
    const Box g = box(*settings);
    // The sidebar's fill, once the rise is over.
    const int sidebarX = g.x + 100, sidebarY = g.y + 500;
    EXPECT_TRUE(waitUntil([&] { return near(pixelAt(sidebarX, sidebarY), 0xededed); },
                          std::chrono::seconds(3)))
        << std::hex << pixelAt(sidebarX, sidebarY);
    EXPECT_TRUE(waitUntil([&] { return place(*bar) >= 0 && place(*bar) < place(frame); },
                          std::chrono::seconds(3)))
        << describe() << "bar " << std::hex << *bar << ", frame " << frame;

    // A click on the client window beside the settings window: the window manager raises
    // that window's frame (below the settings window's layer), and our bar goes back above it
    // and still below the settings window.
    click(g.x / 2, g.y + g.height / 2);
    const xcb_window_t client = childUnderPointer();
    ASSERT_NE(client, XCB_NONE);
    EXPECT_TRUE(waitUntil(
        [&] {
            const int b = place(*bar);
            return b > place(client) && b < place(frame);
        },
        std::chrono::seconds(3)))
        << describe() << "bar " << std::hex << *bar << ", client " << client << ", frame " << frame;

    // The Overview, a panel of a higher level, comes above the frame and over its pixels (the
    // tray behind the bar is as large, below the clients).
    const Box screen{0, 0, screenWidth, screenHeight};
    std::vector<xcb_window_t> before;
    for (auto found = panelAt(screen); found; found = panelAt(screen, before))
        before.push_back(*found);
    ASSERT_TRUE(request(commands::ToggleOverview{}).ok);
    std::optional<xcb_window_t> overview;
    ASSERT_TRUE(waitUntil([&] { return (overview = panelAt(screen, before)).has_value(); },
                          std::chrono::seconds(5)))
        << describe();
    EXPECT_TRUE(waitUntil([&] { return place(*overview) > place(frame); }, std::chrono::seconds(3)))
        << describe() << "overview " << std::hex << *overview << ", frame " << frame;
    EXPECT_TRUE(waitUntil([&] { return !near(pixelAt(sidebarX, sidebarY), 0xededed); },
                          std::chrono::seconds(3)));
    EXPECT_TRUE(place(*bar) < place(frame)) << describe();

    // Closed again once its opening is over, it leaves the settings window showing.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ASSERT_TRUE(request(commands::ToggleOverview{}).ok);
    EXPECT_TRUE(waitUntil([&] { return place(*overview) < 0; }, std::chrono::seconds(5)))
        << describe();
    EXPECT_TRUE(waitUntil([&] { return near(pixelAt(sidebarX, sidebarY), 0xededed); },
                          std::chrono::seconds(3)))
        << std::hex << pixelAt(sidebarX, sidebarY) << "\n"
        << describe();
    EXPECT_TRUE(settingsWindow());
}

}  // namespace
}  // namespace orvane
