// The daemon's interface end to end on a real X server: `Orvane --backend x11` with its
// interface on (no --headless) over a private Xvfb split into two RandR monitors, once with
// a compositing manager so its translucent panels blend and once without one, where panels
// are drawn opaque. What it draws is read back from the screen and compared with where the
// layout puts it; input comes through XTest.

#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Chrome/TabBarLayout.h"
#include "Geometry/DragDropGeometry.h"
#include "Geometry/PaneLayoutEngine.h"
#include "Reducer/StateReducer+Queries.h"
#include "Socket/UnixSocketClient.h"
#include "TestSupport/BuiltPath.h"
#include "TestSupport/PNGReading.h"
#include "TestSupport/SocketTestSupport.h"
#include "TestSupport/X11/TestClientProcess.h"
#include "TestSupport/X11/X11DaemonFixture.h"

namespace orvane {
namespace {

using test::near;
using testing::waitUntil;

constexpr double screenHeight = 1080;

std::string hex(std::uint32_t rgb) {
    std::ostringstream text;
    text << std::hex << rgb;
    return text.str();
}

/// The tab bars of the active layouts, as the layout engine places them.
std::vector<TabBarSpec> tabBars(const OrvaneState& state) {
    std::vector<TabBarSpec> bars;
    const DisplayLayouts layouts = state.activeLayouts();
    for (const auto& display : state.displays) {
        auto layout = layouts.find(display.uuid);
        if (layout == layouts.end()) continue;
        auto resolved = PaneLayoutEngine::computeLayout(layout->second, display.visibleFrame);
        if (resolved) bars.insert(bars.end(), resolved->tabBars.begin(), resolved->tabBars.end());
    }
    return bars;
}

std::map<uint32_t, Rect> windowFrames(const OrvaneState& state) {
    std::map<uint32_t, Rect> frames;
    const DisplayLayouts layouts = state.activeLayouts();
    for (const auto& display : state.displays) {
        auto layout = layouts.find(display.uuid);
        if (layout == layouts.end()) continue;
        auto resolved = PaneLayoutEngine::computeLayout(layout->second, display.visibleFrame);
        if (resolved)
            frames.insert(resolved->visibleWindowFrames.begin(),
                          resolved->visibleWindowFrames.end());
    }
    return frames;
}

struct Point {
    int x = 0, y = 0;
};

/// Whether some split of `node` lays a leaf holding only `left` side by side with, and
/// left of, a leaf holding `right`.
bool splitsLeftOf(const PaneNode& node, uint32_t left, uint32_t right) {
    const PaneSplit* split = node.splitIfAny();
    if (!split) return false;
    const PaneLeaf* first = split->firstNode().leafIfAny();
    const PaneLeaf* second = split->secondNode().leafIfAny();
    if (split->axis == SplitAxis::horizontal && first && second &&
        first->windowIDs == std::vector<uint32_t>{left} &&
        std::find(second->windowIDs.begin(), second->windowIDs.end(), right) !=
            second->windowIDs.end())
        return true;
    return splitsLeftOf(split->firstNode(), left, right) ||
           splitsLeftOf(split->secondNode(), left, right);
}

/// The centre of tab `index` of `bar` on the screen (y down from the top), from the bar's
/// own layout.
Point tabCentre(const TabBarSpec& bar, const WindowTable& windows, std::size_t index) {
    const Rect panel = TabBarLayout::barPanelFrame(bar, screenHeight);
    const TabBarLayout layout = TabBarLayout::compute(bar, windows, panel.width, panel.height);
    const Rect& tab = layout.tabs.at(index).frame;
    const double x = panel.x + layout.strip.x + tab.x - layout.scrollOffset + tab.width / 2;
    const double yUp = panel.y + layout.strip.y + tab.y + tab.height / 2;
    return {static_cast<int>(x), static_cast<int>(screenHeight - yUp)};
}

/// The tab's rectangle on the screen (y down), from the bar's own layout.
Rect tabRect(const TabBarSpec& bar, const WindowTable& windows, std::size_t index) {
    const Rect panel = TabBarLayout::barPanelFrame(bar, screenHeight);
    const TabBarLayout layout = TabBarLayout::compute(bar, windows, panel.width, panel.height);
    const Rect& tab = layout.tabs.at(index).frame;
    const double x = panel.x + layout.strip.x + tab.x - layout.scrollOffset;
    const double yUp = panel.y + layout.strip.y + tab.y;
    return {x, screenHeight - (yUp + tab.height), tab.width, tab.height};
}

/// The sum of the channels' differences.
int distance(std::uint32_t a, std::uint32_t b) {
    int sum = 0;
    for (int shift : {0, 8, 16})
        sum +=
            std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
    return sum;
}

/// Runs with a compositing manager (true) and without one.
class X11InterfaceProcessTest : public test::X11DaemonFixture,
                                public ::testing::WithParamInterface<bool> {
  protected:
    struct ClientWindow {
        std::string name;
        uint32_t id = 0;
        std::uint32_t color = 0;
        test::TestClientProcess* process = nullptr;  ///< the client that opened it
    };

    void SetUp() override {
        ASSERT_TRUE(startServer(1920, 1080, true));
        if (GetParam()) {
            ASSERT_TRUE(startCompositor())
                << "xcompmgr is needed (the interface's panels are translucent) and did not "
                   "start compositing";
        }
        ASSERT_TRUE(startClient());
    }

    void TearDown() override {
        daemon.reset();
        otherClients.clear();
        X11DaemonFixture::TearDown();
    }

    /// Opens a window through `process`, the fixture's client unless given: each client
    /// process is an app of its own.
    void open(const std::string& name, const std::string& options, std::uint32_t color,
              test::TestClientProcess* process = nullptr) {
        if (!process) process = client.get();
        // The title takes the rest of the line, so the colour goes first.
        const uint32_t id = process->openWindow(name + " color=" + hex(color) + " " + options);
        ASSERT_NE(id, 0u) << name;
        windows.push_back({name, id, color, process});
    }

    test::TestClientProcess* anotherClient() {
        auto process =
            test::TestClientProcess::start(test::builtPath(ORVANE_TESTCLIENT), server->display());
        if (!process) return nullptr;
        otherClients.push_back(std::move(process));
        return otherClients.back().get();
    }

    /// The daemon, once its model holds every window opened so far.
    void startDaemon() {
        ASSERT_TRUE(X11DaemonFixture::startDaemon());
        ASSERT_TRUE(holdsWindows(windows.size()));
    }

    /// Points a quarter into each window's frame, four a window in the order of `windows`.
    std::vector<Point> quarterPoints(const std::map<std::uint32_t, Rect>& frames) const {
        std::vector<Point> points;
        for (const auto& window : windows) {
            const Rect& f = frames.at(window.id);
            for (double fx : {0.25, 0.75})
                for (double fy : {0.25, 0.75})
                    points.push_back({static_cast<int>(f.x + f.width * fx),
                                      static_cast<int>(f.y + f.height * fy)});
        }
        return points;
    }

    /// Waits until every point shows its window's own colour, and keeps what each shows.
    bool waitForOwnColours(const std::vector<Point>& points, std::vector<std::uint32_t>& shown) {
        return waitUntil(
            [&] {
                shown.clear();
                bool flat = true;
                for (std::size_t i = 0; i < points.size(); ++i) {
                    shown.push_back(pixelAt(points[i].x, points[i].y));
                    flat = flat && near(shown[i], windows[i / 4].color, 1);
                }
                return flat;
            },
            std::chrono::seconds(10));
    }

    /// Whether a cover dims what lies below it: every point darker, none lighter; `seen`
    /// says what each point showed before and now.
    bool dimmed(const std::vector<Point>& points, const std::vector<std::uint32_t>& uncovered,
                std::string& seen) {
        seen.clear();
        for (std::size_t i = 0; i < points.size(); ++i) {
            const std::uint32_t now = pixelAt(points[i].x, points[i].y);
            seen += hex(uncovered[i]) + " -> " + hex(now) + "; ";
            int before = 0, after = 0;
            for (int shift : {0, 8, 16}) {
                const int b = static_cast<int>((uncovered[i] >> shift) & 0xFF);
                const int a = static_cast<int>((now >> shift) & 0xFF);
                if (a > b + 2) return false;
                before += b;
                after += a;
            }
            if (after > before * 85 / 100) return false;
        }
        return true;
    }

    std::optional<Rect> geometry(const ClientWindow& window) {
        std::istringstream answer(window.process->command("geometry " + window.name));
        std::string word, name;
        Rect rect;
        if (!(answer >> word >> name >> rect.x >> rect.y >> rect.width >> rect.height) ||
            word != "geometry")
            return std::nullopt;
        return rect;
    }

    /// Waits until every shown window is where the layout puts it.
    bool landed() {
        return waitUntil(
            [&] {
                const auto frames = windowFrames(state());
                for (const auto& window : windows) {
                    auto frame = frames.find(window.id);
                    if (frame == frames.end()) continue;
                    auto actual = geometry(window);
                    if (!actual || std::abs(actual->x - frame->second.x) >= 1 ||
                        std::abs(actual->y - frame->second.y) >= 1 ||
                        std::abs(actual->width - frame->second.width) >= 1 ||
                        std::abs(actual->height - frame->second.height) >= 1)
                        return false;
                }
                return true;
            },
            std::chrono::seconds(10));
    }

    /// The height of the topmost shown window under `at`; 0 when there is none.
    /// Waits until no cover of ours (a window as large as a monitor) has been shown for
    /// 0.6 s: a reshuffle's cover may be mapped a little after the windows it covers have
    /// landed, and it takes presses while it is up.
    bool coversGone() {
        auto quietSince = std::chrono::steady_clock::now();
        return waitUntil(
            [&] {
                if (coverShown()) quietSince = std::chrono::steady_clock::now();
                return std::chrono::steady_clock::now() - quietSince >=
                       std::chrono::milliseconds(600);
            },
            std::chrono::seconds(15));
    }
    /// Whether a window of ours as large as a monitor is shown above a client window (the
    /// children come bottom first; our desktop-level windows lie below every client).
    bool coverShown() {
        auto* tree = xcb_query_tree_reply(x, xcb_query_tree(x, root), nullptr);
        if (!tree) return false;
        const xcb_window_t* kids = xcb_query_tree_children(tree);
        bool shown = false, aboveAClient = false;
        for (int i = 0; i < xcb_query_tree_children_length(tree) && !shown; ++i) {
            if (isClientWindow(kids[i])) {
                aboveAClient = true;
                continue;
            }
            if (!aboveAClient) continue;
            auto* attributes =
                xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, kids[i]), nullptr);
            const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(attributes);
            if (!viewable) continue;
            auto* g = xcb_get_geometry_reply(x, xcb_get_geometry(x, kids[i]), nullptr);
            shown = g && g->width >= 960 && g->height >= 1080;
            std::free(g);
        }
        std::free(tree);
        return shown;
    }

    int heightOfTopmostAt(Point at) {
        auto top = topmostAt(at);
        return top ? static_cast<int>(top->second.height) : 0;
    }

    /// The active tab of the pane in the daemon's model; -1 when the pane has no bar.
    int64_t activeTab(const std::string& paneID) {
        for (const auto& spec : tabBars(state()))
            if (spec.paneID == paneID) return spec.activeIndex;
        return -1;
    }

    void click(Point at) {
        xcb_test_fake_input(x, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root,
                            static_cast<std::int16_t>(at.x), static_cast<std::int16_t>(at.y), 0);
        xcb_test_fake_input(x, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(x, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        std::free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));
    }

    /// The topmost shown window under `at` and its frame.
    std::optional<std::pair<xcb_window_t, Rect>> topmostAt(Point at) {
        auto* tree = xcb_query_tree_reply(x, xcb_query_tree(x, root), nullptr);
        if (!tree) return std::nullopt;
        const xcb_window_t* kids = xcb_query_tree_children(tree);
        std::optional<std::pair<xcb_window_t, Rect>> found;
        for (int i = xcb_query_tree_children_length(tree) - 1; i >= 0 && !found; --i) {
            auto* attributes =
                xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, kids[i]), nullptr);
            const bool shown = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(attributes);
            if (!shown) continue;
            auto* g = xcb_get_geometry_reply(x, xcb_get_geometry(x, kids[i]), nullptr);
            if (g && at.x >= g->x && at.x < g->x + g->width && at.y >= g->y &&
                at.y < g->y + g->height)
                found = std::pair{
                    kids[i], Rect{static_cast<double>(g->x), static_cast<double>(g->y),
                                  static_cast<double>(g->width), static_cast<double>(g->height)}};
            std::free(g);
        }
        std::free(tree);
        return found;
    }

    void pointerTo(Point at) {
        xcb_test_fake_input(x, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root,
                            static_cast<std::int16_t>(at.x), static_cast<std::int16_t>(at.y), 0);
        std::free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));
    }

    void leftButton(bool press) {
        xcb_test_fake_input(x, press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME,
                            XCB_NONE, 0, 0, 0);
        std::free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));
    }

    /// The shown children of the root, bottom to top, and the test's windows: for failures.
    std::string stacking() {
        std::ostringstream out;
        auto* tree = xcb_query_tree_reply(x, xcb_query_tree(x, root), nullptr);
        const xcb_window_t* kids = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            auto* a =
                xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, kids[i]), nullptr);
            auto* g = xcb_get_geometry_reply(x, xcb_get_geometry(x, kids[i]), nullptr);
            if (a && g && a->map_state == XCB_MAP_STATE_VIEWABLE)
                out << std::hex << kids[i] << std::dec << " " << g->x << "," << g->y << " "
                    << g->width << "x" << g->height << " or=" << int(a->override_redirect) << "\n";
            std::free(a);
            std::free(g);
        }
        std::free(tree);
        for (auto& w : windows) out << w.name << " " << std::hex << w.id << std::dec << "\n";
        return out.str();
    }

    /// The root's pixels in a rectangle (y down), row by row, as 0xRRGGBB.
    std::vector<std::uint32_t> pixelsIn(const Rect& r) {
        const int w = static_cast<int>(r.width), h = static_cast<int>(r.height);
        std::vector<std::uint32_t> out;
        auto* image = xcb_get_image_reply(
            x,
            xcb_get_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, root, static_cast<std::int16_t>(r.x),
                          static_cast<std::int16_t>(r.y), static_cast<std::uint16_t>(w),
                          static_cast<std::uint16_t>(h), ~0u),
            nullptr);
        if (image && xcb_get_image_data_length(image) >= w * h * 4) {
            const auto* d = xcb_get_image_data(image);
            for (int i = 0; i < w * h; ++i)
                out.push_back(std::uint32_t{d[i * 4 + 2]} << 16 | std::uint32_t{d[i * 4 + 1]} << 8 |
                              d[i * 4]);
        }
        std::free(image);
        return out;
    }

    /// Whether two readings of a region differ in more than a few pixels.
    static bool differ(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
        if (a.size() != b.size()) return true;
        int changed = 0;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (distance(a[i], b[i]) > 24) ++changed;
        return changed > 8;
    }

    /// What a region shows once two readings 100 ms apart agree.
    /// The pixels once they stayed the same over three reads 100 ms apart (a loaded machine
    /// can stall a fade for one read).
    std::vector<std::uint32_t> settled(const Rect& r) {
        std::vector<std::uint32_t> last = pixelsIn(r);
        int same = 0;
        for (int i = 0; i < 40; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            auto now = pixelsIn(r);
            same = differ(now, last) ? 0 : same + 1;
            if (same == 2) return now;
            last = std::move(now);
        }
        return last;
    }

    /// The child of the root that takes a press at `at`: X's own answer, which honours
    /// input shapes.
    xcb_window_t pressTargetAt(Point at) {
        pointerTo(at);
        auto* reply = xcb_query_pointer_reply(x, xcb_query_pointer(x, root), nullptr);
        const xcb_window_t child = reply ? reply->child : XCB_NONE;
        std::free(reply);
        return child;
    }

    bool isClientWindow(xcb_window_t window) const {
        for (const auto& w : windows)
            if (w.id == window) return true;
        return false;
    }

    /// The bar of the pane with `count` tabs, once the model has one.
    std::optional<TabBarSpec> barWith(std::size_t count) {
        std::optional<TabBarSpec> bar;
        waitUntil(
            [&] {
                for (const auto& spec : tabBars(state()))
                    if (spec.windowIDs.size() == count) bar = spec;
                return bar.has_value();
            },
            std::chrono::seconds(10));
        return bar;
    }

    /// The daemon's screenshot of every display, left to right.
    std::vector<testing::PNGPicture> screenshot() {
        auto answer = request(commands::CaptureScreenshot{folder.path() + "/shot.png"});
        EXPECT_TRUE(answer.ok) << answer.error.value_or("");
        std::vector<testing::PNGPicture> pictures;
        std::istringstream paths(answer.message.value_or(""));
        for (std::string path; std::getline(paths, path);) {
            auto picture = testing::PNGPicture::read(path);
            EXPECT_TRUE(picture) << path;
            if (picture) pictures.push_back(std::move(*picture));
        }
        return pictures;
    }

    std::vector<std::unique_ptr<test::TestClientProcess>> otherClients;
    std::vector<ClientWindow> windows;
};

TEST_P(X11InterfaceProcessTest, TwoTabsOfAPaneShowABarWhereTheLayoutPutsItAndAClickSelects) {
    open("notes", "x=100 y=100 w=400 h=300 class=Editor title=Notes", 0x3465a4);
    open("draft", "x=150 y=150 w=400 h=300 class=Editor title=Draft", 0x8ae234);
    // What the compositing manager shows where no window is, before anything is tiled.
    const std::uint32_t background = pixelAt(900, 1000);
    startDaemon();
    tileEveryDisplay();
    auto tabbed = request(commands::TabWindow{windows[1].id, windows[0].id});
    ASSERT_TRUE(tabbed.ok) << tabbed.error.value_or("");

    std::optional<TabBarSpec> bar;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const auto& spec : tabBars(state()))
                if (spec.windowIDs.size() == 2) bar = spec;
            return bar.has_value();
        },
        std::chrono::seconds(10)));
    // The tab command focused the second window. Its focus report may reach the daemon
    // only after the first tab is selected and, under load, after the guard that marks
    // reports of the daemon's own focusing has run out; it then reads as the user's choice
    // and selects the second tab again. The first tab counts as selected once the model and
    // the input focus agree on it; until then it is selected again.
    const uint32_t firstWindow = bar->windowIDs[0];
    bool selected = false;
    for (int attempt = 0; attempt < 5 && !selected; ++attempt) {
        auto first = request(commands::SelectTab{bar->paneID, 0});
        ASSERT_TRUE(first.ok) << first.error.value_or("");
        selected =
            waitUntil([&] { return inputFocus() == firstWindow && activeTab(bar->paneID) == 0; },
                      std::chrono::seconds(3)) &&
            landed() && activeTab(bar->paneID) == 0;
    }
    ASSERT_TRUE(selected) << "the first tab did not stay selected; active "
                          << activeTab(bar->paneID) << ", focus " << inputFocus();
    OrvaneState now = state();
    for (const auto& spec : tabBars(now))
        if (spec.paneID == bar->paneID) bar = spec;
    ASSERT_EQ(bar->activeIndex, 0);
    const ClientWindow& shown = windows[0].id == bar->windowIDs[0] ? windows[0] : windows[1];
    const Rect frame = windowFrames(now).at(shown.id);

    // The Left display's picture: its origin is the screen's.
    const Point inWindow{static_cast<int>(frame.x + frame.width / 2),
                         static_cast<int>(frame.y + frame.height / 2)};
    const std::vector<Point> inBar = {tabCentre(*bar, now.windows, 0),
                                      tabCentre(*bar, now.windows, 1)};
    std::string seen;
    const bool drawn = waitUntil(
        [&] {
            seen.clear();
            auto pictures = screenshot();
            if (pictures.size() != 2) {
                seen = std::to_string(pictures.size()) + " pictures";
                return false;
            }
            const auto& left = pictures[0];
            bool ok = near(left.rgbAt(inWindow.x, inWindow.y).value_or(0xFFFFFFFF), shown.color);
            seen += "window " + hex(left.rgbAt(inWindow.x, inWindow.y).value_or(0)) + ";";
            for (const auto& p : inBar) {
                const auto rgb = left.rgbAt(p.x, p.y).value_or(0xFFFFFFFF);
                seen +=
                    " bar (" + std::to_string(p.x) + "," + std::to_string(p.y) + ") " + hex(rgb);
                if (rgb == 0xFFFFFFFF || near(rgb, background, 4) ||
                    near(rgb, windows[0].color, 4) || near(rgb, windows[1].color, 4))
                    ok = false;
            }
            return ok;
        },
        std::chrono::seconds(10));
    EXPECT_TRUE(drawn) << "bar at " << bar->frame.x << "," << bar->frame.y << " " << seen << "\n"
                       << daemon->errors();

    // The cover of the reshuffles above swallows clicks while it is up: the click waits
    // until the bar's own panel is the topmost window under the tab.
    const Point second = tabCentre(*bar, now.windows, 1);
    ASSERT_TRUE(coversGone()) << "a cover stayed up";
    int topmost = 0;
    ASSERT_TRUE(waitUntil(
        [&] {
            topmost = heightOfTopmostAt(second);
            return topmost > 0 && topmost < 100;
        },
        std::chrono::seconds(10)))
        << "the topmost window under the tab is " << topmost << " high";
    click(second);
    int64_t active = -1;
    EXPECT_TRUE(waitUntil(
        [&] {
            for (const auto& spec : tabBars(state()))
                if (spec.paneID == bar->paneID) active = spec.activeIndex;
            return active == 1;
        },
        std::chrono::seconds(10)))
        << "the pane's active index is " << active;
}

TEST_P(X11InterfaceProcessTest, ATidyCoversBothMonitorsAndTheCoverGoesAgain) {
    open("notes", "x=100 y=100 w=400 h=300 class=Editor title=Notes", 0xeeeeec);
    open("photo", "x=1100 y=100 w=400 h=300 class=Viewer title=Photo", 0xfce94f);
    startDaemon();
    tileEveryDisplay();
    ASSERT_TRUE(landed());

    // Points a quarter into each window, clear of the cover's pill in the middle of its
    // monitor, and what they show uncovered.
    const auto frames = windowFrames(state());
    const std::vector<Point> points = quarterPoints(frames);
    std::vector<std::uint32_t> uncovered;
    ASSERT_TRUE(waitForOwnColours(points, uncovered));

    // The cover dims what lies below it: every point darker, none lighter.
    std::string seen;
    auto covered = [&] { return dimmed(points, uncovered, seen); };
    // The cover may be up, and on its way down, before the answer comes: the screen is
    // watched while the request runs.
    auto tidy =
        std::async(std::launch::async, [&] { return request(commands::TidyAllDisplays{}); });
    EXPECT_TRUE(waitUntil(covered, std::chrono::seconds(3)))
        << "the cover was not seen over both monitors: " << seen << "\n"
        << daemon->errors();
    const IPCResponse tidied = tidy.get();
    ASSERT_TRUE(tidied.ok) << tidied.error.value_or("");
    // It stays up at least a moment, then goes: the windows show their own colours again.
    EXPECT_TRUE(waitUntil(
        [&] {
            for (std::size_t i = 0; i < points.size(); ++i)
                if (!near(pixelAt(points[i].x, points[i].y), uncovered[i], 4)) return false;
            return true;
        },
        std::chrono::seconds(12)));
}

TEST_P(X11InterfaceProcessTest, EveryStartRetilesUnderACoverOnBothMonitors) {
    // A first run tiles both monitors and ends cleanly; then one window is moved while no
    // daemon runs.
    open("notes", "x=100 y=100 w=400 h=300 class=Editor title=Notes", 0xeeeeec);
    open("photo", "x=1100 y=100 w=400 h=300 class=Viewer title=Photo", 0xfce94f);
    startDaemon();
    tileEveryDisplay();
    ASSERT_TRUE(landed());
    const auto frames = windowFrames(state());
    daemon->signal(SIGTERM);
    ASSERT_EQ(daemon->waitForExit(), 0) << daemon->errors();
    const Rect& notes = frames.at(windows[0].id);
    ASSERT_EQ(windows[0].process->command("move notes " + std::to_string(int(notes.x) + 40) + " " +
                                          std::to_string(int(notes.y) + 40)),
              "ok");

    // Points a quarter into each window's frame of the model (still inside the moved one),
    // clear of the cover's pill in the middle of its monitor, and what they show uncovered.
    const std::vector<Point> points = quarterPoints(frames);
    std::vector<std::uint32_t> uncovered;
    ASSERT_TRUE(waitForOwnColours(points, uncovered));

    // The second run: the cover dims every point of both monitors, none lighter, while the
    // start-up retiles.
    std::string seen;
    auto covered = [&] { return dimmed(points, uncovered, seen); };
    daemon = std::make_unique<test::DaemonProcess>(
        test::builtPath(ORVANE_DAEMON), folder.path(), "again",
        std::vector<std::string>{"--backend", "x11", "--socket", socketPath(), "--data-dir",
                                 folder.path() + "/data"},
        server->display());
    EXPECT_TRUE(waitUntil(covered, std::chrono::seconds(10)))
        << "the start-up cover was not seen over both monitors: " << seen << "\n"
        << daemon->errors();
    // It goes once the windows stand where the model puts them: their own colours show.
    ASSERT_TRUE(landed());
    EXPECT_EQ(geometry(windows[0]), frames.at(windows[0].id));
    EXPECT_TRUE(waitUntil(
        [&] {
            for (std::size_t i = 0; i < points.size(); ++i)
                if (!near(pixelAt(points[i].x, points[i].y), uncovered[i], 4)) return false;
            return true;
        },
        std::chrono::seconds(12)))
        << daemon->errors();
}

TEST_P(X11InterfaceProcessTest, AWindowDraggedOntoAPanesLeftEdgeSplitsThatPane) {
    open("notes", "x=40 y=100 w=300 h=300 class=Editor title=Notes", 0x3465a4);
    auto* viewer = anotherClient();
    auto* terminal = anotherClient();
    ASSERT_TRUE(viewer && terminal);
    open("photo", "x=300 y=200 w=300 h=300 class=Viewer title=Photo", 0xfce94f, viewer);
    open("term", "x=500 y=300 w=300 h=300 class=Terminal title=Term", 0xcc0000, terminal);
    startDaemon();
    tileEveryDisplay();
    ASSERT_TRUE(landed());
    const OrvaneState before = state();
    const auto frames = windowFrames(before);

    // The leftmost shown window is dragged onto the rightmost one, in another pane; the
    // display may hold some of the windows as tabs.
    std::vector<const ClientWindow*> byX;
    for (const auto& window : windows)
        if (frames.contains(window.id)) byX.push_back(&window);
    ASSERT_GE(byX.size(), 2u);
    std::sort(byX.begin(), byX.end(), [&](const ClientWindow* a, const ClientWindow* b) {
        return frames.at(a->id).x < frames.at(b->id).x;
    });
    const ClientWindow& dragged = *byX.front();
    const ClientWindow& target = *byX.back();
    const Rect from = frames.at(dragged.id);
    const Rect onto = frames.at(target.id);
    ASSERT_NE(StateReducer::paneID(dragged.id, before), StateReducer::paneID(target.id, before));
    ASSERT_LT(from.x + from.width, onto.x);
    // Inside the target's left band, clear of its edge.
    const Point drop{static_cast<int>(onto.x + onto.width * 0.12),
                     static_cast<int>(onto.y + onto.height / 2)};

    // Nothing here moves a window on a drag, so the test moves it along with the pointer,
    // as a window manager would, all the way to the drop, at about the pace of a hand. The
    // daemon takes the press as a window drag only once the window has moved after it read
    // the press, and it finds the pressed window from the pointer and a window list it reads
    // a little later: a drag much faster than a hand's would leave the pointer outside the
    // window by then, and a press read late still has most of the movement after it.
    const Point grab{static_cast<int>(from.x + from.width / 2), static_cast<int>(from.y + 60)};
    // The cover of the tiling's reshuffle takes presses while it is up.
    ASSERT_TRUE(coversGone()) << "a cover stayed up";
    ASSERT_TRUE(waitUntil(
        [&] {
            auto top = topmostAt(grab);
            return top && top->first == dragged.id;
        },
        std::chrono::seconds(10)))
        << "the dragged window is not the topmost under the pointer";
    auto dragTo = [&](Point at) {
        ASSERT_EQ(dragged.process->command(
                      "move " + dragged.name + " " +
                      std::to_string(static_cast<int>(from.x) + at.x - grab.x) + " " +
                      std::to_string(static_cast<int>(from.y) + at.y - grab.y)),
                  "ok");
        pointerTo(at);
    };
    // A window manager raises the window it drags: a press the daemon reads only once the
    // pointer is over the target then still finds the dragged window on top there.
    ASSERT_EQ(dragged.process->command("raise " + dragged.name), "ok");
    pointerTo(grab);
    leftButton(true);
    // As for the divider: the hand moves once the press is down, past the zoom-button tap's
    // synchronous decision.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    const int steps = std::max(8, (drop.x - grab.x) / 12);
    for (int step = 1; step <= steps; ++step) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        dragTo(
            {grab.x + (drop.x - grab.x) * step / steps, grab.y + (drop.y - grab.y) * step / steps});
    }
    // The daemon's drop preview over the target says the drop is taken; the release waits
    // for it. The pointer keeps stirring, the window with it, so the daemon keeps seeing a
    // drag; each stir moves the window further than the daemon's drag threshold, so that a
    // press it reads only after the steps above is still followed by a move it counts.
    std::optional<std::pair<xcb_window_t, Rect>> above;
    int wiggle = 0;
    const bool previewed = waitUntil(
        [&] {
            dragTo({drop.x + 12 * (wiggle++ % 2), drop.y});
            above = topmostAt(drop);
            if (!above) return false;
            for (const auto& window : windows)
                if (window.id == above->first) return false;
            return above->second.width < onto.width && above->second.x >= onto.x - 1;
        },
        std::chrono::seconds(3));
    leftButton(false);
    ASSERT_TRUE(previewed) << "no drop preview over the target\n" << daemon->errors();
    EXPECT_LE(above->second.x + above->second.width, onto.x + onto.width / 2 + 1)
        << "the preview is not over the target's left half";

    // The model: the dragged window alone in a pane left of the target's.
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const auto& [display, layout] : state().activeLayouts())
                if (layout.rootPane && splitsLeftOf(*layout.rootPane, dragged.id, target.id))
                    return true;
            return false;
        },
        std::chrono::seconds(5)))
        << "the target's pane was not split with " << dragged.name << " on its left\n"
        << daemon->errors();
    ASSERT_TRUE(landed());
    const auto after = windowFrames(state());
    EXPECT_GE(after.at(dragged.id).x, onto.x - 1);
    EXPECT_LT(after.at(dragged.id).x, after.at(target.id).x);

    // The screen: the dragged window's colour in the left part of the old target pane, the
    // target's in its right part.
    const Point leftPart{static_cast<int>(onto.x + onto.width * 0.2),
                         static_cast<int>(onto.y + onto.height * 0.7)};
    const Point rightPart{static_cast<int>(onto.x + onto.width * 0.8),
                          static_cast<int>(onto.y + onto.height * 0.7)};
    std::string seen;
    EXPECT_TRUE(waitUntil(
        [&] {
            auto pictures = screenshot();
            if (pictures.size() != 2) {
                seen = std::to_string(pictures.size()) + " pictures";
                return false;
            }
            const auto left = pictures[0].rgbAt(leftPart.x, leftPart.y).value_or(0xFFFFFFFF);
            const auto right = pictures[0].rgbAt(rightPart.x, rightPart.y).value_or(0xFFFFFFFF);
            seen = "left " + hex(left) + ", right " + hex(right);
            return near(left, dragged.color) && near(right, target.color);
        },
        std::chrono::seconds(10)))
        << seen << "\n"
        << daemon->errors();
}

TEST_P(X11InterfaceProcessTest, TheDaemonsStillsShowTiledWindowsWhereTheModelPutsThem) {
    open("notes", "x=100 y=100 w=300 h=200 class=Editor title=Notes", 0x3465a4);
    open("draft", "x=200 y=150 w=300 h=200 class=Editor title=Draft", 0x8ae234, anotherClient());
    open("photo", "x=1100 y=100 w=300 h=200 class=Viewer title=Photo", 0xfce94f, anotherClient());
    startDaemon();
    tileEveryDisplay();
    ASSERT_TRUE(landed());
    const OrvaneState now = state();
    const auto frames = windowFrames(now);

    // Each window's colour a little inside each of its corners and at its middle, in the
    // picture of the display that holds it (pictures left to right, 960 points each).
    std::string seen;
    EXPECT_TRUE(waitUntil(
        [&] {
            seen.clear();
            auto pictures = screenshot();
            if (pictures.size() != 2) {
                seen = std::to_string(pictures.size()) + " pictures";
                return false;
            }
            bool ok = true;
            for (const auto& window : windows) {
                const Rect& f = frames.at(window.id);
                const int display = f.x >= 960 ? 1 : 0;
                for (auto [fx, fy] :
                     {std::pair{0.5, 0.5}, {0.05, 0.1}, {0.95, 0.1}, {0.05, 0.95}, {0.95, 0.95}}) {
                    const int px = static_cast<int>(f.x + f.width * fx) - display * 960;
                    const int py = static_cast<int>(f.y + f.height * fy);
                    const auto rgb = pictures[display].rgbAt(px, py).value_or(0xFFFFFFFF);
                    if (!near(rgb, window.color)) {
                        ok = false;
                        seen += window.name + " (" + std::to_string(px) + "," + std::to_string(py) +
                                ") " + hex(rgb) + "; ";
                    }
                }
            }
            return ok;
        },
        std::chrono::seconds(10)))
        << seen << "\n"
        << daemon->errors();
}

TEST_P(X11InterfaceProcessTest, ACentredWindowShowsOverTheDimmedStage) {
    // The window to centre opens last, so it stands above the other: the stage puts the dim
    // right below it, and nothing here raises a centred window.
    auto* viewer = anotherClient();
    ASSERT_TRUE(viewer);
    open("photo", "x=300 y=200 w=400 h=300 class=Viewer title=Photo", 0xfce94f, viewer);
    open("notes", "x=100 y=100 w=400 h=300 class=Editor title=Notes", 0x3465a4);
    startDaemon();
    tileEveryDisplay();
    ASSERT_TRUE(landed());
    const OrvaneState before = state();
    const auto framesBefore = windowFrames(before);
    const ClientWindow& photo = windows[0];
    const ClientWindow& notes = windows[1];
    ASSERT_TRUE(framesBefore.contains(notes.id) && framesBefore.contains(photo.id));
    auto pane = StateReducer::paneID(notes.id, before);
    ASSERT_TRUE(pane);
    std::string displayUUID;
    for (const auto& [uuid, layout] : before.activeLayouts())
        if (layout.paneID(notes.id)) displayUUID = uuid;
    ASSERT_FALSE(displayUUID.empty());

    auto centred = request(commands::ToggleCenterPane{displayUUID, *pane, std::nullopt});
    ASSERT_TRUE(centred.ok) << centred.error.value_or("");
    ASSERT_TRUE(landed());
    const auto frames = windowFrames(state());
    const Rect stage = frames.at(notes.id);
    const Rect other = framesBefore.at(photo.id);
    // A point of the other window's pane that the centred window leaves uncovered.
    std::optional<Point> uncovered;
    for (double fx : {0.1, 0.5, 0.9})
        for (double fy : {0.2, 0.5, 0.9}) {
            const double px = other.x + other.width * fx, py = other.y + other.height * fy;
            if (!uncovered && !(px >= stage.x - 4 && px < stage.x + stage.width + 4 &&
                                py >= stage.y - 4 && py < stage.y + stage.height + 4))
                uncovered = Point{static_cast<int>(px), static_cast<int>(py)};
        }
    ASSERT_TRUE(uncovered) << "the centred window covers the whole other pane";
    const Point middle{static_cast<int>(stage.x + stage.width / 2),
                       static_cast<int>(stage.y + stage.height / 2)};
    auto darker = [](std::uint32_t rgb, std::uint32_t of) {
        for (int shift : {0, 8, 16}) {
            const int a = static_cast<int>((rgb >> shift) & 0xFF);
            const int b = static_cast<int>((of >> shift) & 0xFF);
            if (b > 40 && a > b * 0.9) return false;
        }
        return rgb != 0;
    };
    std::string seen;
    EXPECT_TRUE(waitUntil(
        [&] {
            auto pictures = screenshot();
            if (pictures.empty()) return false;
            const auto centre = pictures[0].rgbAt(middle.x, middle.y).value_or(0xFFFFFFFF);
            const auto dimmed = pictures[0].rgbAt(uncovered->x, uncovered->y).value_or(0xFFFFFFFF);
            seen = "centre " + hex(centre) + ", other window " + hex(dimmed);
            return near(centre, notes.color) && darker(dimmed, photo.color);
        },
        std::chrono::seconds(10)))
        << seen << "\n"
        << daemon->errors() << stacking();
}

TEST_P(X11InterfaceProcessTest, TheBarShowsItsSelectedTabATitleChangeAndTheHoverWhereTheTabIs) {
    open("notes", "x=100 y=100 w=400 h=300 class=Editor title=Notes", 0x3465a4);
    open("draft", "x=150 y=150 w=400 h=300 class=Editor title=Draft", 0x8ae234);
    startDaemon();
    tileEveryDisplay();
    ASSERT_TRUE(request(commands::TabWindow{windows[1].id, windows[0].id}).ok);
    auto bar = barWith(2);
    ASSERT_TRUE(bar);
    ASSERT_TRUE(landed());
    const Point away{1900, 1070};
    pointerTo(away);
    const OrvaneState now = state();
    // The cover of the reshuffles above is gone once the bar is the topmost window there.
    ASSERT_TRUE(coversGone()) << "a cover stayed up";
    ASSERT_TRUE(waitUntil([&] { return heightOfTopmostAt(tabCentre(*bar, now.windows, 0)) < 100; },
                          std::chrono::seconds(10)));
    auto region = [&](std::size_t i) {
        const Rect r = tabRect(*bar, now.windows, i);
        return Rect{r.x + 3, r.y + 3, r.width - 6, r.height - 6};
    };
    // Both tabs as drawn while the model keeps one active index.
    struct Reading {
        int64_t active = -1;
        std::vector<std::uint32_t> tabs[2];
    };
    auto read = [&] {
        Reading r;
        r.active = activeTab(bar->paneID);
        r.tabs[0] = settled(region(0));
        r.tabs[1] = settled(region(1));
        if (activeTab(bar->paneID) != r.active) r.active = -1;
        return r;
    };
    // Selects `index` until the model keeps it and the bar's pixels pass `drawn` (the
    // daemon's own focusing may be taken for the user's for a moment and select back).
    auto select = [&](int64_t index, const std::function<bool()>& drawn) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            EXPECT_TRUE(request(commands::SelectTab{bar->paneID, index}).ok);
            if (waitUntil([&] { return activeTab(bar->paneID) == index && drawn(); },
                          std::chrono::seconds(3)))
                return true;
        }
        return false;
    };

    Reading before = read();
    ASSERT_GE(before.active, 0);
    const std::size_t active = static_cast<std::size_t>(before.active), inactive = 1 - active;
    // The inactive tab's title shows: many of its pixels stand out from the tab's own colour.
    {
        std::map<std::uint32_t, int> counts;
        for (auto rgb : before.tabs[inactive]) ++counts[rgb];
        const std::uint32_t plate =
            std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                return a.second < b.second;
            })->first;
        int ink = 0;
        for (auto rgb : before.tabs[inactive])
            if (distance(rgb, plate) > 150) ++ink;
        EXPECT_GE(ink, 30) << "the inactive tab's title is not readable: plate " << hex(plate);
    }

    // A selection redraws both tabs; selecting back shows the first picture again.
    EXPECT_TRUE(select(static_cast<int64_t>(inactive), [&] {
        return differ(pixelsIn(region(0)), before.tabs[0]) &&
               differ(pixelsIn(region(1)), before.tabs[1]);
    })) << "the bar did not change where its tabs are after the selection";
    EXPECT_TRUE(select(static_cast<int64_t>(active), [&] {
        return !differ(pixelsIn(region(0)), before.tabs[0]) &&
               !differ(pixelsIn(region(1)), before.tabs[1]);
    })) << "the bar did not come back to the first tab's picture";

    // A new title, once the model has it, shows in that tab.
    const std::size_t draftTab = bar->windowIDs[0] == windows[1].id ? 0 : 1;
    ASSERT_EQ(client->command("title draft Draft with a much longer title"), "ok");
    std::string title;
    EXPECT_TRUE(waitUntil(
        [&] {
            const OrvaneState after = state();
            const WindowRecord* record = after.window(windows[1].id);
            title = record ? record->title : "(none)";
            return title.find("much longer") != std::string::npos &&
                   differ(pixelsIn(region(draftTab)), before.tabs[draftTab]);
        },
        std::chrono::seconds(10)))
        << "the retitled tab shows its old title; the model's title is " << title;

    // The pointer over the inactive tab lights it; leaving puts it back.
    const Reading titled = read();
    ASSERT_EQ(titled.active, before.active);
    const Rect hovered = region(inactive);
    pointerTo({static_cast<int>(hovered.x + hovered.width / 2),
               static_cast<int>(hovered.y + hovered.height / 2)});
    EXPECT_TRUE(waitUntil([&] { return differ(pixelsIn(hovered), titled.tabs[inactive]); },
                          std::chrono::seconds(5)))
        << "the hovered tab did not change";
    pointerTo(away);
    EXPECT_TRUE(waitUntil([&] { return !differ(pixelsIn(hovered), titled.tabs[inactive]); },
                          std::chrono::seconds(5)))
        << "the tab stayed lit after the pointer left";
}

TEST_P(X11InterfaceProcessTest, TheCompassOverAnotherPanesCentreShowsFiveTilesWithTheCentreLit) {
    open("notes", "x=100 y=100 w=300 h=300 class=Editor title=Notes", 0x3465a4);
    open("draft", "x=150 y=150 w=300 h=300 class=Editor title=Draft", 0x8ae234);
    auto* viewer = anotherClient();
    ASSERT_TRUE(viewer);
    open("photo", "x=500 y=200 w=300 h=300 class=Viewer title=Photo", 0xfce94f, viewer);
    startDaemon();
    tileEveryDisplay();
    ASSERT_TRUE(request(commands::TabWindow{windows[1].id, windows[0].id}).ok);
    auto bar = barWith(2);
    ASSERT_TRUE(bar);
    ASSERT_TRUE(landed());
    OrvaneState now = state();
    for (const auto& spec : tabBars(now))
        if (spec.paneID == bar->paneID) bar = spec;
    const ClientWindow& photo = windows[2];
    ASSERT_NE(StateReducer::paneID(photo.id, now), bar->paneID);
    const Rect target = windowFrames(now).at(photo.id);
    const Point centre{static_cast<int>(target.x + target.width / 2),
                       static_cast<int>(target.y + target.height / 2)};

    // The cover of the tiling takes presses while it is up.
    const Point grab = tabCentre(*bar, now.windows, 1);
    ASSERT_TRUE(coversGone()) << "a cover stayed up";
    ASSERT_TRUE(waitUntil(
        [&] {
            auto top = topmostAt(grab);
            return top && top->second.height < 100;
        },
        std::chrono::seconds(10)));
    pointerTo(grab);
    leftButton(true);
    // Into the centre tile, below its middle, so that the ghost under the pointer leaves
    // the middles of all five tiles in view.
    const Point drop{centre.x, centre.y + 18};
    const int steps = 24;
    for (int step = 1; step <= steps; ++step) {
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
        pointerTo(
            {grab.x + (drop.x - grab.x) * step / steps, grab.y + (drop.y - grab.y) * step / steps});
    }
    auto blue = [](std::uint32_t rgb) { return near(rgb, 0x007aff, 48); };
    auto tile = [&](std::uint32_t rgb) {
        const int r = static_cast<int>(rgb >> 16 & 0xFF), b = static_cast<int>(rgb & 0xFF);
        return std::abs(r - b) < 40 && !near(rgb, photo.color, 40);
    };
    std::string seen;
    const bool shown = waitUntil(
        [&] {
            pointerTo(
                {drop.x + static_cast<int>(seen.size() % 2), drop.y});  // the drag keeps moving
            const std::uint32_t middle = pixelAt(centre.x, centre.y);
            seen = "centre " + hex(middle);
            bool ok = blue(middle);
            for (Point side : {Point{centre.x - 52, centre.y}, Point{centre.x + 52, centre.y},
                               Point{centre.x, centre.y - 52}, Point{centre.x, centre.y + 52}}) {
                const std::uint32_t rgb = pixelAt(side.x, side.y);
                seen += " " + hex(rgb);
                ok = ok && tile(rgb);
            }
            return ok;
        },
        std::chrono::seconds(5));
    leftButton(false);
    EXPECT_TRUE(shown) << "the compass does not show five tiles with the centre lit: " << seen
                       << "\n"
                       << daemon->errors();
    // And the drop does what the compass showed: the tab joins the pane.
    EXPECT_TRUE(waitUntil(
        [&] {
            const OrvaneState after = state();
            return StateReducer::paneID(bar->windowIDs[1], after) ==
                   StateReducer::paneID(photo.id, after);
        },
        std::chrono::seconds(5)));
}

TEST_P(X11InterfaceProcessTest, ADividerDragResizesThePanesAndAnEdgeBandHoldsThePress) {
    open("notes", "x=100 y=100 w=300 h=300 class=Editor title=Notes", 0x3465a4);
    auto* viewer = anotherClient();
    ASSERT_TRUE(viewer);
    open("photo", "x=500 y=200 w=300 h=300 class=Viewer title=Photo", 0xfce94f, viewer);
    startDaemon();
    tileEveryDisplay();
    ASSERT_TRUE(landed());
    const OrvaneState now = state();
    std::optional<DividerHandle> handle;
    const DisplayLayouts layouts = now.activeLayouts();
    for (const auto& display : now.displays) {
        auto layout = layouts.find(display.uuid);
        if (layout == layouts.end() || !layout->second.rootPane) continue;
        for (const auto& h :
             DragDropGeometry::dividers(*layout->second.rootPane, display.visibleFrame, 10))
            if (h.axis == SplitAxis::horizontal) handle = h;
    }
    ASSERT_TRUE(handle) << "the two windows were not tiled side by side";
    auto ratio = [&] {
        std::function<double(const PaneNode&)> find = [&](const PaneNode& node) {
            const PaneSplit* split = node.splitIfAny();
            if (!split) return -1.0;
            if (split->id == handle->splitID) return split->ratio;
            const double first = find(split->firstNode());
            return first >= 0 ? first : find(split->secondNode());
        };
        const DisplayLayouts layouts = state().activeLayouts();
        for (const auto& [uuid, layout] : layouts)
            if (layout.rootPane)
                if (const double found = find(*layout.rootPane); found >= 0) return found;
        return -1.0;
    };
    ASSERT_DOUBLE_EQ(ratio(), 0.5);

    // The handle, not a client window, takes a press on the divider once the cover is gone.
    // On a loaded machine the cover can come back for a moment after the layout landed and
    // take a press meant for the handle: a press that did not find the handle on top is let
    // go and made again.
    const Point on{static_cast<int>(handle->frame.x + handle->frame.width / 2),
                   static_cast<int>(handle->frame.y + handle->frame.height / 2)};
    auto takesPresses = [&](xcb_window_t window) {
        if (window == XCB_NONE || isClientWindow(window)) return false;
        auto* g = xcb_get_geometry_reply(x, xcb_get_geometry(x, window), nullptr);
        const bool narrow = g && g->width < 60;
        std::free(g);
        return narrow;
    };
    auto topAt = [&] {
        auto* reply = xcb_query_pointer_reply(x, xcb_query_pointer(x, root), nullptr);
        const xcb_window_t child = reply ? reply->child : XCB_NONE;
        std::free(reply);
        return child;
    };
    xcb_window_t taker = XCB_NONE;
    ASSERT_TRUE(waitUntil(
        [&] {
            taker = pressTargetAt(on);
            if (!takesPresses(taker)) return false;
            leftButton(true);
            if (topAt() == taker) return true;
            leftButton(false);
            return false;
        },
        std::chrono::seconds(10)))
        << "the divider's press goes to " << std::hex << taker << "\n"
        << stacking();
    // Every left press is first decided by the zoom-button tap (a synchronous grab): the
    // hand moves once the press is down, as a user's does.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    for (int step = 1; step <= 10; ++step) {
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
        pointerTo({on.x + 12 * step, on.y});
    }
    leftButton(false);
    EXPECT_TRUE(waitUntil([&] { return ratio() > 0.55; }, std::chrono::seconds(10)))
        << "the ratio stayed at " << ratio();

    // A point just inside a tiled window's outer edge belongs to its edge guard.
    ASSERT_TRUE(landed());
    const auto frames = windowFrames(state());
    const Rect left = frames.at(windows[0].id).x < frames.at(windows[1].id).x
                          ? frames.at(windows[0].id)
                          : frames.at(windows[1].id);
    const Point edge{static_cast<int>(left.x) + 1, static_cast<int>(left.y + left.height / 2)};
    EXPECT_TRUE(waitUntil(
        [&] {
            taker = pressTargetAt(edge);
            return taker != XCB_NONE && !isClientWindow(taker);
        },
        std::chrono::seconds(5)))
        << "the press at the window's edge goes to " << std::hex << taker;
}

TEST_P(X11InterfaceProcessTest, TheCoversFirstPixelsComeBeforeTheFirstWindowMoves) {
    open("notes", "x=100 y=100 w=400 h=300 class=Editor title=Notes", 0x3465a4);
    open("photo", "x=300 y=250 w=400 h=300 class=Viewer title=Photo", 0xfce94f, anotherClient());
    startDaemon();
    // The start-up cover has gone once the window takes presses again.
    const Point sample{150, 150};
    ASSERT_TRUE(waitUntil([&] { return pressTargetAt(sample) == windows[0].id; },
                          std::chrono::seconds(10)));
    pointerTo({1900, 1070});
    ASSERT_TRUE(waitUntil([&] { return near(pixelAt(sample.x, sample.y), windows[0].color, 2); },
                          std::chrono::seconds(5)));
    std::string left;
    for (const auto& display : state().displays)
        if (display.frame.x == 0) left = display.uuid;
    ASSERT_FALSE(left.empty());

    auto frameOf = [&](xcb_window_t window) {
        return xcb_get_geometry_reply(x, xcb_get_geometry(x, window), nullptr);
    };
    std::vector<std::pair<int, int>> origins;
    for (const auto& window : windows) {
        auto* g = frameOf(window.id);
        ASSERT_TRUE(g);
        origins.emplace_back(g->x, g->y);
        std::free(g);
    }
    auto tiling = std::async(std::launch::async, [&] {
        return request(commands::SetDisplayMode{left, DisplayMode::tiled});
    });
    // Each round asks the server where the windows are, then what the screen shows there:
    // the server answers in that order, so a round that sees the cover saw it before any
    // move the next rounds find.
    int round = 0, firstCovered = -1, firstMoved = -1;
    const auto asked = std::chrono::steady_clock::now();
    double coveredAt = -1, movedAt = -1;
    auto since = [&] {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked)
            .count();
    };
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (firstMoved < 0 && std::chrono::steady_clock::now() < until) {
        ++round;
        for (std::size_t i = 0; i < windows.size(); ++i) {
            auto* g = frameOf(windows[i].id);
            if (g && (g->x != origins[i].first || g->y != origins[i].second) && firstMoved < 0) {
                firstMoved = round;
                movedAt = since();
            }
            std::free(g);
        }
        if (firstMoved < 0 && firstCovered < 0 &&
            distance(pixelAt(sample.x, sample.y), windows[0].color) > 6) {
            firstCovered = round;
            coveredAt = since();
        }
    }
    RecordProperty("coverShownMs", std::to_string(coveredAt));
    RecordProperty("firstMoveMs", std::to_string(movedAt));
    ASSERT_TRUE(tiling.get().ok);
    ASSERT_GT(firstMoved, 0) << "no window moved";
    // The moves wait for the cover's first frame, but never longer than `coverShowWait`: a
    // machine too loaded to show the cover in that time moves the windows after the wait.
    constexpr double coverShowWaitMs = 100;  // the daemon's `coverShowWait`
    if (firstCovered < 0) {
        EXPECT_GE(movedAt, coverShowWaitMs * 0.9)
            << "the windows moved at round " << firstMoved << " (" << movedAt
            << " ms) before the cover showed and before the cover's wait ran out";
        return;
    }
    EXPECT_LT(firstCovered, firstMoved)
        << "cover at " << coveredAt << " ms, first move at " << movedAt << " ms";
}

TEST_P(X11InterfaceProcessTest, OpeningAnEntryCentredPutsItsFirstWindowOnTheStage) {
    // The entry starts a client whose one window opens at once, in a data folder of its own.
    const std::filesystem::path home = std::filesystem::path(folder.path()) / "xdg";
    std::filesystem::create_directories(home / "applications");
    {
        std::ofstream entry(home / "applications" / "org.tindra.Centred.desktop");
        entry << "[Desktop Entry]\nType=Application\nName=Centred Client\nExec="
              << test::builtPath(ORVANE_TESTCLIENT) << " --display " << server->display()
              << " --run \"window main x=300 y=300 w=500 h=400 color=ad7fa8 title=Centred\"\n";
    }
    const char* previous = std::getenv("XDG_DATA_HOME");
    const std::optional<std::string> saved =
        previous ? std::optional<std::string>(previous) : std::nullopt;
    ::setenv("XDG_DATA_HOME", home.c_str(), 1);
    open("notes", "x=100 y=100 w=400 h=300 class=Editor title=Notes", 0x3465a4);
    startDaemon();
    if (saved)
        ::setenv("XDG_DATA_HOME", saved->c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
    tileEveryDisplay();

    const IPCResponse answer = request(commands::OpenCentred{"org.tindra.Centred"});
    ASSERT_TRUE(answer.ok) << answer.error.value_or("");
    // The name the desktop entry shows, as a user reads it.
    EXPECT_EQ(answer.message, "Centred Client");
    // Read without a refresh: what the live sync and the centring did by themselves.
    auto centred = [&]() -> std::optional<uint32_t> {
        const auto model = request(commands::CancelExpectedCentring{"org.tindra.none"}).state;
        if (!model) return std::nullopt;
        for (const auto& [uuid, layout] : model->activeLayouts()) {
            if (!layout.centeredPaneID) continue;
            const PaneNode* pane = layout.leaf(*layout.centeredPaneID);
            if (!pane) continue;
            for (uint32_t id : PaneLayoutEngine::allWindowIDs(*pane))
                if (const WindowRecord* record = model->window(id);
                    record && record->bundleID == "org.tindra.Centred")
                    return id;
        }
        return std::nullopt;
    };
    EXPECT_TRUE(waitUntil([&] { return centred().has_value(); }, std::chrono::seconds(10)))
        << daemon->errors();
    const auto model = request(commands::CancelExpectedCentring{"org.tindra.none"}).state;
    ASSERT_TRUE(model);
    EXPECT_TRUE(model->expectedCentrings().empty()) << "the arrival took the expectation";
}

TEST_P(X11InterfaceProcessTest, ATrackedSwipeSwitchesUnderItsCoversAndTakesThemDown) {
    open("One", "", 0xD03020);
    startDaemon();
    tileEveryDisplay();
    ASSERT_TRUE(request(commands::SwitchWorkspace{"2"}).ok);
    tileEveryDisplay();  // a mode of its own
    open("Two", "", 0x2050D0, anotherClient());
    ASSERT_TRUE(waitUntil([&] { return state().windows.size() == 2; }, std::chrono::seconds(10)));
    ASSERT_TRUE(request(commands::SwitchWorkspace{"1"}).ok);
    ASSERT_TRUE(landed());

    // A cover is a window over a whole monitor that no client opened.
    auto coverShown = [&] {
        bool shown = false;
        for (const auto& display : state().displays) {
            auto top = topmostAt({static_cast<int>(display.frame.x + 5), 5});
            if (!top || std::any_of(windows.begin(), windows.end(),
                                    [&](const auto& window) { return window.id == top->first; }))
                continue;
            shown = shown || (top->second.width == display.frame.width &&
                              top->second.height == display.frame.height);
        }
        return shown;
    };
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_TRUE(request(commands::SwipeWorkspace{true, true}).ok);
    // Its speed is the benchmark's; a loaded machine under the sanitizers needs more than five
    // seconds here.
    ASSERT_TRUE(
        waitUntil([&] { return state().activeWorkspaceID == "2"; }, std::chrono::seconds(20)))
        << stacking();
    RecordProperty("switchedMs", std::to_string(std::chrono::duration<double, std::milli>(
                                                    std::chrono::steady_clock::now() - asked)
                                                    .count()));
    EXPECT_TRUE(landed());
    EXPECT_TRUE(waitUntil([&] { return !coverShown(); }, std::chrono::seconds(2))) << stacking();
    // The screen shows workspace 2's window where it stands.
    const auto frames = windowFrames(state());
    ASSERT_EQ(frames.count(windows[1].id), 1u) << stacking();
    const Rect& two = frames.at(windows[1].id);
    const Point middle{static_cast<int>(two.x + two.width / 2),
                       static_cast<int>(two.y + two.height / 2)};
    EXPECT_TRUE(waitUntil([&] { return near(pixelAt(middle.x, middle.y), windows[1].color, 2); },
                          std::chrono::seconds(3)))
        << hex(pixelAt(middle.x, middle.y)) << "\n"
        << stacking();

    // Back without tracking: one animation, the same end.
    ASSERT_TRUE(request(commands::SwipeWorkspace{false, false}).ok);
    EXPECT_TRUE(waitUntil([&] { return state().activeWorkspaceID == "1"; },
                          std::chrono::milliseconds(1500)));
    EXPECT_TRUE(waitUntil([&] { return !coverShown(); }, std::chrono::seconds(2))) << stacking();
}

TEST_P(X11InterfaceProcessTest, AnIconifiedTileKeepsItsPaneUnderTheAwayPlaceholder) {
    open("One", "", 0xD03020);
    open("Two", "", 0x2050D0, anotherClient());  // an application of one window
    startDaemon();
    tileEveryDisplay();
    ASSERT_TRUE(landed());
    ASSERT_TRUE(coversGone());
    const auto frames = windowFrames(state());
    ASSERT_EQ(frames.count(windows[1].id), 1u) << stacking();
    const Rect slot = frames.at(windows[1].id);
    const Point middle{static_cast<int>(slot.midX()), static_cast<int>(slot.midY())};
    const std::uint32_t two = windows[1].id;
    auto minimized = [&] {
        const OrvaneState now = state();
        const WindowRecord* record = now.windows.record(two);
        return record ? std::optional(record->isMinimized()) : std::nullopt;
    };

    ASSERT_EQ(windows[1].process->command("iconify Two"), "ok");
    EXPECT_TRUE(waitUntil([&] { return minimized() == true; }, std::chrono::seconds(5)))
        << "record " << (minimized() ? "kept" : "gone");
    // Its pane stays where it was, filled by a window of ours rather than left empty.
    EXPECT_EQ(windowFrames(state()).count(two), 1u);
    EXPECT_TRUE(waitUntil(
        [&] {
            auto top = topmostAt(middle);
            return top && !isClientWindow(top->first) && top->second.width <= slot.width + 1 &&
                   top->second.height <= slot.height + 1 && top->second.width >= slot.width / 2 &&
                   top->second.height >= slot.height / 2;
        },
        std::chrono::seconds(5)))
        << stacking();

    // Mapped again by its client, it is no longer minimised and shows in its pane.
    ASSERT_EQ(windows[1].process->command("map Two"), "ok");
    EXPECT_TRUE(waitUntil([&] { return minimized() == false; }, std::chrono::seconds(5)));
    EXPECT_TRUE(waitUntil([&] { return near(pixelAt(middle.x, middle.y), windows[1].color, 2); },
                          std::chrono::seconds(5)))
        << hex(pixelAt(middle.x, middle.y)) << "\n"
        << stacking();
}

TEST_P(X11InterfaceProcessTest, SwipePreviewsAreTakenFromTheScreenAndComposedUnderACompositor) {
    open("One", "", 0xD03020);
    startDaemon();
    tileEveryDisplay();
    // Workspace 3 is never shown (a workspace left by a switch keeps its screen picture):
    // its window is sent there, where it stands free where it was.
    open("Three", "", 0x20A040, anotherClient());
    ASSERT_TRUE(waitUntil([&] { return state().windows.size() == 2; }, std::chrono::seconds(10)));
    ASSERT_TRUE(request(commands::MoveWindow{windows[1].id, "3"}).ok);
    ASSERT_TRUE(landed());
    const OrvaneState before = state();
    const WindowRecord* threeRecord = before.windows.record(windows[1].id);
    ASSERT_TRUE(threeRecord && threeRecord->workspaceID == "3") << stacking();
    const Rect three = threeRecord->frame;
    const auto oneFrames = windowFrames(before);
    ASSERT_EQ(oneFrames.count(windows[0].id), 1u) << stacking();
    const Rect one = oneFrames.at(windows[0].id);
    // The swipe takes the screen as it is: the client has drawn its window again first. A
    // quarter into the window, away from the switch's name shown in the display's middle.
    const Point onOne{static_cast<int>(one.x + one.width / 4),
                      static_cast<int>(one.y + one.height / 4)};
    ASSERT_TRUE(waitUntil([&] { return near(pixelAt(onOne.x, onOne.y), windows[0].color); },
                          std::chrono::seconds(3)))
        << stacking();

    // The switch's cover, which dims the screen, is not what the swipe takes.
    ASSERT_TRUE(coversGone()) << "a cover stayed up";
    ASSERT_TRUE(waitUntil([&] { return near(pixelAt(onOne.x, onOne.y), windows[0].color); },
                          std::chrono::seconds(3)));
    // Nothing was hidden at start-up, so the covers' lift asks for the first composition.
    ASSERT_TRUE(request(commands::SwipeWorkspace{true, true}).ok);
    // Its speed is the benchmark's; a loaded machine under the sanitizers needs more than five
    // seconds here.
    ASSERT_TRUE(
        waitUntil([&] { return state().activeWorkspaceID == "2"; }, std::chrono::seconds(20)))
        << stacking();

    const std::string dump = folder.path() + "/previews";
    auto pictureOf = [&](const std::string& workspaceID, const DisplayInfo& display,
                         const char* kind) {
        return orvane::testing::PNGPicture::read(dump + "/" + workspaceID + "-" +
                                                 display.uuid.substr(0, 8) + "-" + kind + ".png");
    };
    auto displayHolding = [&](const Rect& frame) -> const DisplayInfo* {
        for (const auto& display : before.displays)
            if (frame.midX() >= display.frame.x && frame.midX() < display.frame.maxX() &&
                frame.midY() >= display.frame.y && frame.midY() < display.frame.maxY())
                return &display;
        return nullptr;
    };
    const DisplayInfo* threeOn = displayHolding(three);
    ASSERT_NE(threeOn, nullptr);
    const bool composes = GetParam();
    // A spoiled composition (a capture past its limit on a loaded machine, a cover going up)
    // is tried again within seconds.
    const bool composed = waitUntil(
        [&] {
            if (!request(commands::DumpSwipePreviews{dump}).ok) return false;
            return pictureOf("3", *threeOn, "composed").has_value();
        },
        std::chrono::seconds(composes ? 30 : 4));
    // Without a compositor a hidden window's picture would be the screen's: none is made.
    EXPECT_TRUE(composes || !composed);

    // Workspace 1 was captured from every monitor as the swipe left it.
    for (const auto& display : before.displays) {
        const auto picture = pictureOf("1", display, "captured");
        ASSERT_TRUE(picture) << display.uuid;
        EXPECT_EQ(picture->width, static_cast<int>(display.frame.width));
        EXPECT_EQ(picture->height, static_cast<int>(display.frame.height));
        if (displayHolding(one) != &display) continue;
        const auto seen = picture->rgbAt(onOne.x - static_cast<int>(display.frame.x),
                                         onOne.y - static_cast<int>(display.frame.y));
        ASSERT_TRUE(seen);
        EXPECT_TRUE(near(*seen, windows[0].color)) << hex(*seen);
    }
    ASSERT_EQ(composed, composes) << daemon->errors();
    if (!composed) return;
    const auto picture = pictureOf("3", *threeOn, "composed");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, static_cast<int>(threeOn->frame.width));
    const auto seen = picture->rgbAt(static_cast<int>(three.midX() - threeOn->frame.x),
                                     static_cast<int>(three.midY() - threeOn->frame.y));
    ASSERT_TRUE(seen);
    EXPECT_TRUE(near(*seen, windows[1].color)) << hex(*seen);

    // A window sent to workspace 3 since: its picture is made again, with the newcomer
    // where the model has it, within seconds rather than at the next swipe.
    open("Four", "x=700 y=600 w=200 h=150", 0xE0C020, anotherClient());
    ASSERT_TRUE(waitUntil([&] { return state().windows.size() == 3; }, std::chrono::seconds(10)));
    ASSERT_TRUE(request(commands::MoveWindow{windows[2].id, "3"}).ok);
    const OrvaneState moved = state();
    const WindowRecord* fourRecord = moved.windows.record(windows[2].id);
    ASSERT_TRUE(fourRecord && fourRecord->workspaceID == "3");
    const Rect four = fourRecord->frame;
    const DisplayInfo* fourOn = displayHolding(four);
    ASSERT_NE(fourOn, nullptr);
    std::optional<std::uint32_t> fourSeen;
    EXPECT_TRUE(waitUntil(
        [&] {
            if (!request(commands::DumpSwipePreviews{dump}).ok) return false;
            const auto again = pictureOf("3", *fourOn, "composed");
            fourSeen = again ? again->rgbAt(static_cast<int>(four.midX() - fourOn->frame.x),
                                            static_cast<int>(four.midY() - fourOn->frame.y))
                             : std::nullopt;
            return fourSeen && near(*fourSeen, windows[2].color);
        },
        std::chrono::seconds(15)))
        << (fourSeen ? hex(*fourSeen) : "no picture");
}

TEST_P(X11InterfaceProcessTest, AWorkspaceLeftBySwitchingKeepsItsPictureForTheSwipe) {
    open("One", "", 0xD03020);
    startDaemon();
    tileEveryDisplay();
    ASSERT_TRUE(request(commands::SwitchWorkspace{"2"}).ok);
    tileEveryDisplay();
    open("Two", "", 0x2050D0, anotherClient());
    ASSERT_TRUE(waitUntil([&] { return state().windows.size() == 2; }, std::chrono::seconds(10)));
    ASSERT_TRUE(landed());
    ASSERT_TRUE(coversGone());
    const OrvaneState shown = state();
    const auto frames = windowFrames(shown);
    ASSERT_EQ(frames.count(windows[1].id), 1u) << stacking();
    const Rect two = frames.at(windows[1].id);
    const Point onTwo{static_cast<int>(two.x + two.width / 4),
                      static_cast<int>(two.y + two.height / 4)};
    ASSERT_TRUE(waitUntil([&] { return near(pixelAt(onTwo.x, onTwo.y), windows[1].color); },
                          std::chrono::seconds(3)));
    const DisplayInfo* twoOn = nullptr;
    for (const auto& display : shown.displays)
        if (two.midX() >= display.frame.x && two.midX() < display.frame.maxX()) twoOn = &display;
    ASSERT_NE(twoOn, nullptr);

    // Left by a request, not a swipe: the swipe back will slide it in as it was left.
    ASSERT_TRUE(request(commands::SwitchWorkspace{"1"}).ok);
    ASSERT_TRUE(landed());
    const std::string dump = folder.path() + "/previews";
    std::optional<orvane::testing::PNGPicture> picture;
    ASSERT_TRUE(waitUntil(
        [&] {
            if (!request(commands::DumpSwipePreviews{dump}).ok) return false;
            picture = orvane::testing::PNGPicture::read(dump + "/2-" + twoOn->uuid.substr(0, 8) +
                                                        "-captured.png");
            return picture.has_value();
        },
        std::chrono::seconds(5)))
        << daemon->errors();
    const auto seen = picture->rgbAt(onTwo.x - static_cast<int>(twoOn->frame.x),
                                     onTwo.y - static_cast<int>(twoOn->frame.y));
    ASSERT_TRUE(seen);
    EXPECT_TRUE(near(*seen, windows[1].color)) << hex(*seen);
}

INSTANTIATE_TEST_SUITE_P(Compositing, X11InterfaceProcessTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "WithCompositor" : "WithoutCompositor";
                         });

}  // namespace
}  // namespace orvane
