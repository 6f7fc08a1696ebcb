// The Overview end to end on a real X server: `Orvane --backend x11` with its interface and two
// test client windows, once with a compositing manager and once without. A `toggleOverview`
// request maps one window of ours the size of the monitor; with a compositing manager each
// tile shows its client's colour where the layout places it. A click on a tile closes it at
// once and focuses that window, Escape closes it, and toggling again leaves nothing of it
// mapped. With the Overview shown, the socket's tracked swipe pages it to the next workspace
// and a tile dragged onto a pill with XTest moves its window there; two single-tap requests
// in a row open the palette. The model is read with `getState`, which refreshes nothing first.

#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Overview/OverviewLayout.h"
#include "TestSupport/SocketTestSupport.h"
#include "TestSupport/X11/StartupCover.h"
#include "TestSupport/X11/X11DaemonFixture.h"
#include "TextSystem.h"

namespace orvane {
namespace {

using test::near;
using testing::waitUntil;

/// With a compositing manager (true) and without one.
class X11OverviewProcessTest : public test::X11DaemonFixture,
                               public ::testing::WithParamInterface<bool> {
  protected:
    static constexpr int screenWidth = 1600, screenHeight = 1000;
    struct Point {
        double x = 0, y = 0;
    };

    void SetUp() override {
        ASSERT_TRUE(startServer(screenWidth, screenHeight));
        if (GetParam()) {
            ASSERT_TRUE(startCompositor());
        }
        ASSERT_TRUE(startClient());
        blue = client->openWindow("First color=3366aa");
        red = client->openWindow("Second color=aa3322");
        ASSERT_NE(blue, 0u);
        ASSERT_NE(red, 0u);
        ASSERT_TRUE(startDaemon());
        ASSERT_TRUE(holdsWindows(2));
    }

    /// Our shown override-redirect windows the size of the monitor.
    std::vector<xcb_window_t> overviewWindows() {
        std::vector<xcb_window_t> found;
        auto* tree = xcb_query_tree_reply(x, xcb_query_tree(x, root), nullptr);
        if (!tree) return found;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            auto* attributes = xcb_get_window_attributes_reply(
                x, xcb_get_window_attributes(x, children[i]), nullptr);
            const bool ours = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
                              attributes->override_redirect;
            std::free(attributes);
            if (!ours) continue;
            auto* g = xcb_get_geometry_reply(x, xcb_get_geometry(x, children[i]), nullptr);
            if (g && g->x == 0 && g->y == 0 && g->width == screenWidth && g->height == screenHeight)
                found.push_back(children[i]);
            std::free(g);
        }
        std::free(tree);
        return found;
    }
    /// Asks for the Overview until it shows: a request before the interface's start-up made
    /// the Overview is answered and does nothing. The start-up's cover, which would lie over
    /// it, is waited out first.
    bool showOverview() {
        if (!test::waitUntilUncovered(x, root, screenWidth, screenHeight)) return false;
        return waitUntil(
            [&] {
                if (!overviewWindows().empty() || !request(commands::ToggleOverview{}).ok)
                    return false;
                // Keys typed before its panel holds the keyboard go elsewhere. A toggle sent
                // again while a slow opening is still on its way would close it.
                return waitUntil([&] { return overviewWindows().size() == 1 && keyboardIsHeld(); },
                                 std::chrono::seconds(4));
            },
            std::chrono::seconds(15));
    }
    bool closed() {
        return waitUntil([&] { return overviewWindows().empty(); }, std::chrono::seconds(5));
    }
    /// The centre of the window's tile as the model lays it out (root coordinates).
    std::optional<Point> tileCentre(std::uint32_t window) {
        for (const auto& display : OverviewLayout::layout(state()))
            for (const auto& card : display.cards)
                for (const auto& tile : card.tiles)
                    if (tile.windowID == window)
                        return Point{tile.frame.x + tile.frame.width / 2,
                                     tile.frame.y + tile.frame.height / 2};
        return std::nullopt;
    }
    /// The root's pixel at (x, y) as 0xRRGGBB: what the compositing manager shows there.
    std::uint32_t pixelAt(Point at) {
        return X11DaemonFixture::pixelAt(static_cast<int>(at.x), static_cast<int>(at.y));
    }
    void click(Point at) {
        X11DaemonFixture::click(static_cast<int>(at.x), static_cast<int>(at.y));
    }
    void moveTo(Point at) {
        xcb_test_fake_input(x, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root,
                            static_cast<std::int16_t>(at.x), static_cast<std::int16_t>(at.y), 0);
        xcb_flush(x);
    }
    void button(bool down) {
        xcb_test_fake_input(x, down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME,
                            XCB_NONE, 0, 0, 0);
        xcb_flush(x);
    }
    /// The middle row of the workspace strip, where the pills are (root coordinates).
    double stripRow() {
        const OrvaneState s = state();
        const double band = s.displays.empty() ? 30 : s.displays.front().visibleFrame.y;
        return band + 22 + 15;
    }
    /// The left and right edges of the lit pill (the shown workspace's) on the strip's row,
    /// read from the screen's pixels.
    std::optional<std::pair<int, int>> litPill() {
        const double y = stripRow();
        std::optional<std::pair<int, int>> found;
        for (int px = 0; px < screenWidth; px += 2) {
            const std::uint32_t c = pixelAt({double(px), y});
            const int r = c >> 16 & 0xFF, b = c & 0xFF;
            if (c == 0xFFFFFFFF || b < r + 80) continue;
            if (!found) found = std::pair{px, px};
            found->second = px;
        }
        return found;
    }
    /// The width the lit pill needs for the label of the shown workspace in the pill's
    /// active weight, as the text system measures it.
    double wholePillWidth() {
        const OrvaneState s = state();
        for (const auto& workspace : s.workspaces)
            if (workspace.id == s.activeWorkspaceID)
                return ui::makePangoTextSystem()
                           ->measure(workspace.id + "  " + workspace.name, {"DejaVu Sans", 13, 600})
                           .width +
                       28;
        return 0;
    }
    /// Presses and lets go of `keys` in order, as a chord.
    void chord(std::initializer_list<std::uint8_t> keys) {
        for (std::uint8_t key : keys)
            xcb_test_fake_input(x, XCB_KEY_PRESS, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        for (auto it = std::rbegin(keys); it != std::rend(keys); ++it)
            xcb_test_fake_input(x, XCB_KEY_RELEASE, *it, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(x);
    }
    /// Holds the button on `from` and moves in steps to `to`, as a hand does.
    void dragFromTo(Point from, Point to) {
        moveTo(from);
        button(true);
        for (int i = 1; i <= 10; ++i) {
            moveTo({from.x + (to.x - from.x) * i / 10, from.y + (to.y - from.y) * i / 10});
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        }
    }
    std::optional<std::string> workspaceOf(std::uint32_t window) {
        const OrvaneState s = state();
        const WindowRecord* record = s.windows.record(window);
        return record ? std::optional(record->workspaceID) : std::nullopt;
    }
    /// The shown top-level windows of the palette's size.
    int paletteWindows() {
        int count = 0;
        auto* tree = xcb_query_tree_reply(x, xcb_query_tree(x, root), nullptr);
        if (!tree) return 0;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            auto* attributes = xcb_get_window_attributes_reply(
                x, xcb_get_window_attributes(x, children[i]), nullptr);
            const bool shown = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(attributes);
            if (!shown) continue;
            auto* g = xcb_get_geometry_reply(x, xcb_get_geometry(x, children[i]), nullptr);
            if (g && g->width == 740 && g->height == 741) ++count;
            std::free(g);
        }
        std::free(tree);
        return count;
    }

    std::uint32_t blue = 0, red = 0;
};

TEST_P(X11OverviewProcessTest, TilesShowTheirWindowsAndAClickFocusesOne) {
    ASSERT_TRUE(showOverview()) << daemon->errors();
    const auto blueTile = tileCentre(blue), redTile = tileCentre(red);
    ASSERT_TRUE(blueTile && redTile);
    if (GetParam()) {
        // The stills arrive a moment after the panel.
        EXPECT_TRUE(waitUntil(
            [&] { return near(pixelAt(*blueTile), 0x3366aa) && near(pixelAt(*redTile), 0xaa3322); },
            std::chrono::seconds(5)))
            << std::hex << pixelAt(*blueTile) << " " << pixelAt(*redTile);
    } else {
        // The panel covers the clients: neither colour shows where its tile is.
        EXPECT_FALSE(near(pixelAt(*blueTile), 0x3366aa));
        EXPECT_FALSE(near(pixelAt(*redTile), 0xaa3322));
    }
    click(*redTile);
    // Closed at once, without the fade.
    EXPECT_TRUE(
        waitUntil([&] { return overviewWindows().empty(); }, std::chrono::milliseconds(1500)));
    EXPECT_TRUE(waitUntil([&] { return inputFocus() == red; }, std::chrono::seconds(5)))
        << inputFocus();
}

TEST_P(X11OverviewProcessTest, EscapeOrTheToggleClosesItAndLeavesNothingMapped) {
    ASSERT_TRUE(showOverview()) << daemon->errors();
    tap(9);
    EXPECT_TRUE(closed());
    ASSERT_TRUE(showOverview()) << daemon->errors();
    ASSERT_TRUE(request(commands::ToggleOverview{}).ok);
    EXPECT_TRUE(closed());
}

TEST_P(X11OverviewProcessTest, TheTrackedSwipePagesTheOverviewAndSwitchesTheDesktop) {
    ASSERT_TRUE(showOverview()) << daemon->errors();
    ASSERT_EQ(state().activeWorkspaceID, "1");
    ASSERT_TRUE(request(commands::SwipeWorkspace{true, true}).ok);
    EXPECT_TRUE(
        waitUntil([&] { return state().activeWorkspaceID == "2"; }, std::chrono::seconds(10)))
        << state().activeWorkspaceID;
    EXPECT_EQ(overviewWindows().size(), 1u);
}

TEST_P(X11OverviewProcessTest, ATileDraggedOntoAPillMovesItsWindowThere) {
    ASSERT_TRUE(showOverview()) << daemon->errors();
    const auto blueTile = tileCentre(blue);
    ASSERT_TRUE(blueTile);
    // The first pill is lit; the second starts 10 points after it.
    std::optional<std::pair<int, int>> lit;
    ASSERT_TRUE(waitUntil([&] { return (lit = litPill()).has_value(); }, std::chrono::seconds(5)));
    const Point second{double(lit->second) + 10 + 15, stripRow()};
    dragFromTo(*blueTile, second);
    button(false);
    EXPECT_TRUE(waitUntil([&] { return workspaceOf(blue) == "2"; }, std::chrono::seconds(5)))
        << workspaceOf(blue).value_or("none");
    EXPECT_EQ(workspaceOf(red), "1");
    EXPECT_EQ(state().activeWorkspaceID, "1");
}

TEST_P(X11OverviewProcessTest, ThePagesReachedInsideItShowTheirWindowsUnderAWholeLitLabel) {
    // Workspaces 2 and 3, never shown in the Overview, hold one window each.
    const std::uint32_t green = client->openWindow("Third color=30a050");
    ASSERT_NE(green, 0u);
    ASSERT_TRUE(waitUntil([&] { return state().windows.size() == 3; }, std::chrono::seconds(10)));
    ASSERT_TRUE(request(commands::MoveWindow{green, "2"}).ok);
    ASSERT_TRUE(request(commands::MoveWindow{red, "3"}).ok);
    ASSERT_TRUE(showOverview()) << daemon->errors();
    std::optional<std::pair<int, int>> lit;
    ASSERT_TRUE(waitUntil([&] { return (lit = litPill()).has_value(); }, std::chrono::seconds(5)));

    struct Step {
        const char* how;
        const char* workspace;
        std::uint32_t window, color;
    };
    for (const Step step :
         {Step{"pill click", "2", green, 0x30a050}, Step{"paging", "3", red, 0xaa3322}}) {
        SCOPED_TRACE(step.how);
        if (std::string(step.how) == "paging")
            ASSERT_TRUE(request(commands::SwipeWorkspace{true, true}).ok);
        else
            click({double(lit->second) + 10 + 15, stripRow()});
        ASSERT_TRUE(waitUntil([&] { return state().activeWorkspaceID == step.workspace; },
                              std::chrono::seconds(5)));
        // The label of the pill lit now is whole: the pill is as wide as its measured text.
        const double whole = wholePillWidth();
        EXPECT_TRUE(waitUntil(
            [&] {
                lit = litPill();
                return lit && std::abs(lit->second - lit->first + 1 - whole) <= 4;
            },
            std::chrono::seconds(5)))
            << (lit ? lit->second - lit->first + 1 : -1) << " against " << whole;
        ASSERT_TRUE(lit);
        if (!GetParam()) continue;  // without a compositor the tiles have no pictures
        const auto tile = tileCentre(step.window);
        ASSERT_TRUE(tile);
        EXPECT_TRUE(
            waitUntil([&] { return near(pixelAt(*tile), step.color); }, std::chrono::seconds(6)))
            << std::hex << pixelAt(*tile);
    }
}

// Every change of the root's stacking is followed from the server's notices, so a client
// that comes over the panel for a moment is seen however short that moment is.
TEST_P(X11OverviewProcessTest, NoClientWindowComesOverThePanelWhilePaging) {
    const std::uint32_t green = client->openWindow("Third color=30a050");
    ASSERT_NE(green, 0u);
    ASSERT_TRUE(waitUntil([&] { return state().windows.size() == 3; }, std::chrono::seconds(10)));
    ASSERT_TRUE(request(commands::MoveWindow{green, "2"}).ok);
    ASSERT_TRUE(showOverview()) << daemon->errors();
    const xcb_window_t panel = overviewWindows().front();

    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, root, XCB_CW_EVENT_MASK, &mask);
    std::vector<xcb_window_t> order;  // bottom to top
    std::set<xcb_window_t> mapped;
    {
        auto* tree = xcb_query_tree_reply(x, xcb_query_tree(x, root), nullptr);
        ASSERT_TRUE(tree);
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            order.push_back(children[i]);
            auto* a = xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, children[i]),
                                                      nullptr);
            if (a && a->map_state == XCB_MAP_STATE_VIEWABLE) mapped.insert(children[i]);
            std::free(a);
        }
        std::free(tree);
    }
    std::string overPanel;
    auto check = [&] {
        const auto at = std::find(order.begin(), order.end(), panel);
        if (at == order.end() || !mapped.count(panel)) return;
        for (auto it = at + 1; it != order.end(); ++it)
            if (mapped.count(*it) && (*it == blue || *it == red || *it == green))
                overPanel += std::to_string(*it) + " ";
    };
    auto follow = [&](const xcb_generic_event_t& event) {
        switch (event.response_type & 0x7F) {
            case XCB_CONFIGURE_NOTIFY: {
                const auto& e = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
                order.erase(std::remove(order.begin(), order.end(), e.window), order.end());
                const auto sibling = std::find(order.begin(), order.end(), e.above_sibling);
                order.insert(sibling == order.end() ? order.begin() : sibling + 1, e.window);
                break;
            }
            case XCB_CREATE_NOTIFY:
                order.push_back(reinterpret_cast<const xcb_create_notify_event_t&>(event).window);
                break;
            case XCB_DESTROY_NOTIFY: {
                const auto w = reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window;
                order.erase(std::remove(order.begin(), order.end(), w), order.end());
                break;
            }
            case XCB_MAP_NOTIFY:
                mapped.insert(reinterpret_cast<const xcb_map_notify_event_t&>(event).window);
                break;
            case XCB_UNMAP_NOTIFY:
                mapped.erase(reinterpret_cast<const xcb_unmap_notify_event_t&>(event).window);
                break;
        }
        check();
    };
    auto drain = [&] {
        while (xcb_generic_event_t* event = xcb_poll_for_event(x)) {
            follow(*event);
            std::free(event);
        }
    };

    for (const bool forward : {true, false}) {
        SCOPED_TRACE(forward ? "forward" : "back");
        ASSERT_TRUE(request(commands::SwipeWorkspace{forward, true}).ok);
        EXPECT_TRUE(waitUntil(
            [&] {
                drain();
                return state().activeWorkspaceID == (forward ? "2" : "1");
            },
            std::chrono::seconds(5)));
        // The switch's moves and focus land a little after the model.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
        while (std::chrono::steady_clock::now() < until) {
            drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(overPanel, "") << "client windows stacked over the Overview's panel";
        EXPECT_EQ(overviewWindows().size(), 1u);
    }
}

TEST_P(X11OverviewProcessTest, TheOverviewChordOpensItAndClosesIt) {
    ASSERT_TRUE(test::waitUntilUncovered(x, root, screenWidth, screenHeight));
    // Control, Alt and Up as the server's keymap places them.
    constexpr std::uint8_t control = 37, alt = 64, up = 111;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // A press before the chord is grabbed does nothing: pressed again until it shows.
        ASSERT_TRUE(waitUntil(
            [&] {
                if (!overviewWindows().empty()) return true;
                chord({control, alt, up});
                return waitUntil([&] { return overviewWindows().size() == 1 && keyboardIsHeld(); },
                                 std::chrono::seconds(3));
            },
            std::chrono::seconds(15)))
            << daemon->errors();
        chord({control, alt, up});
        EXPECT_TRUE(closed());
    }
}

TEST_P(X11OverviewProcessTest, TwoSingleTapRequestsOpenThePaletteAndCentreNothing) {
    // Over a client window: the palette's new-tab list beside it.
    const OrvaneState s = state();
    const WindowRecord* record = s.windows.record(red);
    ASSERT_TRUE(record);
    moveTo({record->frame.x + record->frame.width / 2, record->frame.y + record->frame.height / 2});
    ASSERT_TRUE(waitUntil(
        [&] {
            if (paletteWindows() > 0) return true;
            return request(commands::SimulateFourFingerTap{}).ok &&
                   request(commands::SimulateFourFingerTap{}).ok &&
                   waitUntil([&] { return paletteWindows() > 0; }, std::chrono::seconds(2));
        },
        std::chrono::seconds(15)))
        << daemon->errors();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    for (const auto& [uuid, layout] : state().activeLayouts())
        EXPECT_FALSE(layout.centeredPaneID) << uuid;
}

INSTANTIATE_TEST_SUITE_P(Compositing, X11OverviewProcessTest, ::testing::Bool(),
                         [](const auto& info) {
                             return std::string(info.param ? "WithCompositor"
                                                           : "WithoutCompositor");
                         });

}  // namespace
}  // namespace orvane
