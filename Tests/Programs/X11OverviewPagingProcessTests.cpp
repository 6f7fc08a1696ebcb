// The Overview's panels while it pages, end to end on a real X server with two monitors:
// `Orvane --backend x11` with its interface, three workspaces of tiled test-client windows
// of their own colours, once with a compositing manager and once without. While the
// Overview pages by a pill click (XTest) and by the socket's tracked swipe, a second
// connection reads a column of each monitor from the screen as fast as the server answers
// and follows the panels' notices: no picture may show a client's live window where a panel
// should be, and no panel may be unmapped, destroyed or made translucent.

#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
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

constexpr int screenWidth = 1920, screenHeight = 1080, monitorWidth = 960;
/// The column read on each monitor: near its left edge, where only a sliding page passes.
constexpr int columnInset = 40;

std::uint32_t rgb(const std::uint8_t* pixel) {
    return std::uint32_t{pixel[2]} << 16 | std::uint32_t{pixel[1]} << 8 | pixel[0];
}

struct Client {
    std::uint32_t id, color;
    std::string workspace;
};

/// Reads each monitor's column and the panels' notices on a connection of its own until
/// stopped, and keeps what went wrong: a read where nine tenths of a column are a client's
/// colour (its live window, which fills the monitor, in place of the panel), or a panel
/// unmapped, destroyed or given an opacity.
class PanelWatch {
  public:
    PanelWatch(const std::string& display, std::vector<xcb_window_t> panels,
               std::vector<std::uint32_t> colors)
        : panels_(std::move(panels)), colors_(std::move(colors)) {
        x_ = xcb_connect(display.c_str(), nullptr);
        opacity_ = atom("_NET_WM_WINDOW_OPACITY");
        const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
        for (xcb_window_t panel : panels_)
            xcb_change_window_attributes(x_, panel, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(x_);
        root_ = xcb_setup_roots_iterator(xcb_get_setup(x_)).data->root;
        thread_ = std::thread([this] { run(); });
    }
    ~PanelWatch() {
        stop_ = true;
        thread_.join();
        xcb_disconnect(x_);
    }
    PanelWatch(const PanelWatch&) = delete;
    PanelWatch& operator=(const PanelWatch&) = delete;

    /// Marks what comes next as belonging to `step`.
    void begin(const std::string& step) {
        std::lock_guard lock(mutex_);
        step_ = step;
    }
    std::vector<std::string> faults() {
        std::lock_guard lock(mutex_);
        return faults_;
    }
    int reads() const { return reads_; }

  private:
    xcb_atom_t atom(const char* name) {
        auto* reply = xcb_intern_atom_reply(
            x_, xcb_intern_atom(x_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t found = reply ? reply->atom : XCB_NONE;
        std::free(reply);
        return found;
    }
    void fault(const std::string& what) {
        std::lock_guard lock(mutex_);
        faults_.push_back(step_ + ": " + what);
    }
    void run() {
        while (!stop_) {
            for (int monitor = 0; monitor < 2; ++monitor) readColumn(monitor);
            ++reads_;
            while (xcb_generic_event_t* event = xcb_poll_for_event(x_)) {
                follow(*event);
                std::free(event);
            }
        }
    }
    void readColumn(int monitor) {
        auto* image = xcb_get_image_reply(
            x_,
            xcb_get_image(x_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_,
                          static_cast<std::int16_t>(monitor * monitorWidth + columnInset), 0, 1,
                          screenHeight, ~0u),
            nullptr);
        if (!image) return;
        const std::uint8_t* data = xcb_get_image_data(image);
        const int count = xcb_get_image_data_length(image) / 4;
        std::optional<std::uint32_t> shown;
        int hits = 0;
        for (int i = 0; i < count; ++i)
            for (std::uint32_t color : colors_)
                if (near(rgb(data + i * 4), color)) {
                    ++hits;
                    shown = color;
                    break;
                }
        std::free(image);
        if (hits * 10 < count * 9) return;
        char what[96];
        std::snprintf(what, sizeof what, "monitor %d shows a client's %06x in %d of %d rows",
                      monitor, *shown, hits, count);
        fault(what);
    }
    void follow(const xcb_generic_event_t& event) {
        switch (event.response_type & 0x7F) {
            case XCB_UNMAP_NOTIFY:
                fault("panel " +
                      std::to_string(
                          reinterpret_cast<const xcb_unmap_notify_event_t&>(event).window) +
                      " unmapped");
                break;
            case XCB_DESTROY_NOTIFY:
                fault("panel " +
                      std::to_string(
                          reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window) +
                      " destroyed");
                break;
            case XCB_PROPERTY_NOTIFY: {
                const auto& e = reinterpret_cast<const xcb_property_notify_event_t&>(event);
                if (e.atom == opacity_ && e.state == XCB_PROPERTY_NEW_VALUE)
                    fault("panel " + std::to_string(e.window) + " given an opacity");
                break;
            }
        }
    }

    xcb_connection_t* x_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
    xcb_atom_t opacity_ = XCB_NONE;
    std::vector<xcb_window_t> panels_;
    std::vector<std::uint32_t> colors_;
    std::atomic<bool> stop_{false};
    std::atomic<int> reads_{0};
    std::mutex mutex_;
    std::string step_;
    std::vector<std::string> faults_;
    std::thread thread_;
};

/// With a compositing manager (true) and without one.
class X11OverviewPagingProcessTest : public test::X11DaemonFixture,
                                     public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(startServer(screenWidth, screenHeight, true));
        if (GetParam()) {
            ASSERT_TRUE(startCompositor());
        }
        ASSERT_TRUE(startClient());
        // One window a monitor on each workspace.
        const Client made[] = {{0, 0x3366aa, "1"}, {0, 0xaa3322, "1"}, {0, 0x30a050, "2"},
                               {0, 0xc0a020, "2"}, {0, 0x8030a0, "3"}, {0, 0x20a0a0, "3"}};
        for (std::size_t i = 0; i < std::size(made); ++i) {
            char options[64];
            std::snprintf(options, sizeof options, "W%zu color=%06x x=%d y=200", i, made[i].color,
                          i % 2 ? monitorWidth + 100 : 100);
            Client c = made[i];
            c.id = client->openWindow(options);
            ASSERT_NE(c.id, 0u);
            clients.push_back(c);
        }
        ASSERT_TRUE(startDaemon());
        ASSERT_TRUE(holdsWindows(clients.size()));
        for (const char* workspace : {"3", "2", "1"}) {
            ASSERT_TRUE(request(commands::SwitchWorkspace{workspace}).ok);
            ASSERT_NO_FATAL_FAILURE(tileEveryDisplay());
        }
        for (const Client& c : clients) {
            if (c.workspace != "1") {
                ASSERT_TRUE(request(commands::MoveWindow{c.id, c.workspace}).ok);
            }
        }
    }

    /// The root's children bottom to top, with whether each is viewable.
    std::vector<std::pair<xcb_window_t, bool>> stacking() {
        std::vector<std::pair<xcb_window_t, bool>> order;
        auto* tree = xcb_query_tree_reply(x, xcb_query_tree(x, root), nullptr);
        if (!tree) return order;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            auto* a = xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, children[i]),
                                                      nullptr);
            order.emplace_back(children[i], a && a->map_state == XCB_MAP_STATE_VIEWABLE);
            std::free(a);
        }
        std::free(tree);
        return order;
    }
    /// Our shown override-redirect windows the size of a monitor, left monitor first.
    std::vector<xcb_window_t> panels() {
        std::vector<std::pair<int, xcb_window_t>> found;
        for (const auto& [window, viewable] : stacking()) {
            if (!viewable) continue;
            auto* a =
                xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, window), nullptr);
            const bool ours = a && a->override_redirect;
            std::free(a);
            auto* g = xcb_get_geometry_reply(x, xcb_get_geometry(x, window), nullptr);
            if (ours && g && g->y == 0 && g->width == monitorWidth && g->height == screenHeight)
                found.emplace_back(g->x, window);
            std::free(g);
        }
        std::sort(found.begin(), found.end());
        std::vector<xcb_window_t> windows;
        for (const auto& [left, window] : found) windows.push_back(window);
        return windows;
    }
    /// No client window is shown above either panel.
    bool panelsOnTop(const std::vector<xcb_window_t>& shown) {
        bool above = false;
        for (const auto& [window, viewable] : stacking()) {
            if (std::find(shown.begin(), shown.end(), window) != shown.end()) above = true;
            if (above && viewable)
                for (const Client& c : clients)
                    if (c.id == window) return false;
        }
        return above;
    }
    bool opaque(xcb_window_t window) {
        auto* reply =
            xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, 22, "_NET_WM_WINDOW_OPACITY"), nullptr);
        const xcb_atom_t opacity = reply ? reply->atom : XCB_NONE;
        std::free(reply);
        auto* property = xcb_get_property_reply(
            x, xcb_get_property(x, 0, window, opacity, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        const bool none = property && property->type == XCB_NONE;
        std::free(property);
        return none;
    }
    /// The middles of the pills on the left monitor's strip, in order: runs of the row at
    /// least 30 pixels long that differ from the backdrop at its left end (the freeze switch
    /// comes after them).
    std::vector<int> pillMiddles() {
        std::vector<int> middles;
        auto* image = xcb_get_image_reply(
            x, xcb_get_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, root, 0, stripRow, monitorWidth, 1, ~0u),
            nullptr);
        if (!image) return middles;
        const std::uint8_t* row = xcb_get_image_data(image);
        const std::uint32_t backdrop = rgb(row);
        int start = -1;
        for (int px = 0; px <= monitorWidth; ++px) {
            const bool pill = px < monitorWidth && !near(rgb(row + px * 4), backdrop);
            if (pill && start < 0) start = px;
            if (!pill && start >= 0) {
                if (px - start >= 30) middles.push_back((start + px) / 2);
                start = -1;
            }
        }
        std::free(image);
        return middles;
    }

    /// The middle row of the workspace strip (no menu band: the strip's gap, then the pill).
    static constexpr int stripRow = 22 + 15;
    std::vector<Client> clients;
};

TEST_P(X11OverviewPagingProcessTest, NoFrameOfAPagingGoesWithoutEitherPanel) {
    ASSERT_TRUE(test::waitUntilUncovered(x, root, monitorWidth, screenHeight));
    // The column read shows the live windows where no panel is.
    ASSERT_TRUE(waitUntil(
        [&] {
            return near(pixelAt(columnInset, 500), clients[0].color) &&
                   near(pixelAt(monitorWidth + columnInset, 500), clients[1].color);
        },
        std::chrono::seconds(5)))
        << std::hex << pixelAt(columnInset, 500) << " " << pixelAt(monitorWidth + columnInset, 500);
    std::vector<xcb_window_t> shown;
    ASSERT_TRUE(waitUntil(
        [&] {
            if ((shown = panels()).size() == 2) return true;
            request(commands::ToggleOverview{});
            return waitUntil([&] { return (shown = panels()).size() == 2; },
                             std::chrono::seconds(4));
        },
        std::chrono::seconds(15)))
        << daemon->errors();
    // Once the opening's fade is over.
    ASSERT_TRUE(
        waitUntil([&] { return opaque(shown[0]) && opaque(shown[1]); }, std::chrono::seconds(5)));
    std::vector<std::uint32_t> colors;
    for (const Client& c : clients) colors.push_back(c.color);
    PanelWatch watch(server->display(), shown, colors);

    std::string active = "1";
    for (int round = 0; round < 3; ++round)
        for (const char* how : {"pill click", "swipe", "pill click back", "swipe back"}) {
            const std::string step =
                std::string(how) + " from " + active + ", round " + std::to_string(round);
            SCOPED_TRACE(step);
            const bool back = std::string(how).find("back") != std::string::npos;
            const std::string target = std::to_string(std::stoi(active) + (back ? -1 : 1));
            watch.begin(step);
            if (std::string(how).rfind("pill", 0) == 0) {
                // Pills 1, 2, 3 and "+".
                std::vector<int> middles;
                ASSERT_TRUE(waitUntil([&] { return (middles = pillMiddles()).size() >= 4; },
                                      std::chrono::seconds(5)))
                    << middles.size();
                click(middles[std::stoi(target) - 1], stripRow);
            } else {
                ASSERT_TRUE(request(commands::SwipeWorkspace{!back, true}).ok);
            }
            ASSERT_TRUE(waitUntil([&] { return state().activeWorkspaceID == target; },
                                  std::chrono::seconds(5)))
                << state().activeWorkspaceID;
            active = target;
            // The switch ends with a window of the workspace focused and brought forward,
            // and the panels over every client.
            EXPECT_TRUE(waitUntil(
                [&] {
                    const xcb_window_t focus = inputFocus();
                    bool landed = false;
                    for (const Client& c : clients)
                        landed |= c.id == focus && c.workspace == target;
                    return landed && panelsOnTop(shown);
                },
                std::chrono::seconds(5)))
                << inputFocus();
        }
    const std::vector<std::string> faults = watch.faults();
    std::string all;
    for (const auto& fault : faults) all += fault + "\n";
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults in " << watch.reads() << " reads:\n"
                                << all;
    EXPECT_GT(watch.reads(), 100);
    EXPECT_EQ(panels(), shown);
}

INSTANTIATE_TEST_SUITE_P(Compositing, X11OverviewPagingProcessTest, ::testing::Bool(),
                         [](const auto& info) {
                             return std::string(info.param ? "WithCompositor"
                                                           : "WithoutCompositor");
                         });

}  // namespace
}  // namespace orvane
