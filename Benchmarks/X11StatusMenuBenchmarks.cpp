// The program's status menu and palette on a real X server, `Orvane --backend x11` with its
// interface on a private Xvfb and a private session bus:
// - with a system tray (`trayer`) and no status-notifier watcher, from the release of a click
//   on the docked icon to the menu's pixels on the screen;
// - with the benchmark as the watcher, `GetLayout` of the whole menu, a round trip over the
//   bus;
// - from an XTest key press in the shown palette to the card's redrawn pixels (the typed
//   letter in the field and the list ranked for it, drawn together).

#include <benchmark/benchmark.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Socket/UnixSocketClient.h"
#include "TestSupport/BuiltPath.h"
#include "TestSupport/DBus/StatusNotifierHost.h"
#include "TestSupport/DaemonProcess.h"
#include "TestSupport/SocketTestSupport.h"
#include "TestSupport/X11/CompositorProcess.h"
#include "TestSupport/X11/StartupCover.h"
#include "TestSupport/X11/XvfbServer.h"

namespace orvane {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int screenWidth = 1600, screenHeight = 1000;

/// Xvfb, a private session bus (the daemon's) and the daemon with its interface.
struct InterfaceScene {
    test::PrivateBus bus;
    testing::SocketDirectory folder;
    std::unique_ptr<test::XvfbServer> server;
    std::unique_ptr<test::SystemTrayProcess> tray;
    std::unique_ptr<test::StatusNotifierHost> host;
    std::unique_ptr<test::DaemonProcess> daemon;
    xcb_connection_t* x = nullptr;
    xcb_window_t root = 0;

    ~InterfaceScene() {
        daemon.reset();
        if (x) xcb_disconnect(x);
    }
    std::string socket() const { return folder.path() + "/d.sock"; }

    /// Empty on success, else what failed; with a tray or with the scene as the watcher.
    std::string open(bool withTray, bool asWatcher) {
        if (bus.address().empty()) return "no dbus-daemon";
        server = test::XvfbServer::start(screenWidth, screenHeight);
        if (!server) return "Xvfb could not start";
        x = xcb_connect(server->display().c_str(), nullptr);
        if (xcb_connection_has_error(x)) return "no connection to Xvfb";
        root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
        if (withTray && !(tray = test::SystemTrayProcess::start(server->display())))
            return "trayer did not start";
        if (asWatcher) {
            host = std::make_unique<test::StatusNotifierHost>(bus.address());
            host->becomeWatcher();
        }
        ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
        // Another build's program may be measured in the same run (ORVANE_BENCHMARK_DAEMON),
        // so an old and a new one alternate under the same load.
        const char* program = std::getenv("ORVANE_BENCHMARK_DAEMON");
        daemon = std::make_unique<test::DaemonProcess>(
            program && *program ? program : test::builtPath(ORVANE_DAEMON), folder.path(), "daemon",
            std::vector<std::string>{"--backend", "x11", "--socket", socket(), "--data-dir",
                                     folder.path() + "/data"},
            server->display());
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        if (!daemon->waitForOutput("\n")) return "the daemon did not start";
        return {};
    }

    bool send(OrvaneCommand command) {
        auto answer = UnixSocketClient::send(IPCRequest{"b", std::move(command)}, socket());
        return answer.ok() && answer->ok;
    }
    /// The screen's pixels in a rectangle, as the server holds them.
    std::vector<std::uint8_t> pixels(int px, int py, int width, int height) {
        auto* image = xcb_get_image_reply(
            x,
            xcb_get_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, root, static_cast<std::int16_t>(px),
                          static_cast<std::int16_t>(py), static_cast<std::uint16_t>(width),
                          static_cast<std::uint16_t>(height), ~0u),
            nullptr);
        std::vector<std::uint8_t> bytes;
        if (image) {
            const auto* data = xcb_get_image_data(image);
            bytes.assign(data, data + xcb_get_image_data_length(image));
        }
        std::free(image);
        return bytes;
    }
    void fake(std::uint8_t type, std::uint8_t detail, int px = 0, int py = 0) {
        xcb_test_fake_input(x, type, detail, XCB_CURRENT_TIME, root, static_cast<std::int16_t>(px),
                            static_cast<std::int16_t>(py), 0);
        xcb_flush(x);
    }
    /// Waits until `changed` answers true, polling the server; the time it took, if it did
    /// within a second.
    template <typename Changed>
    std::optional<double> timeUntil(Clock::time_point start, Changed changed) {
        while (Clock::now() - start < std::chrono::seconds(1)) {
            if (changed()) return std::chrono::duration<double>(Clock::now() - start).count();
            // A pause between reads, so the polling never crowds the daemon off the server.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return std::nullopt;
    }
    /// A viewable top-level window of the palette's size where it shows.
    bool paletteShown() {
        bool found = false;
        auto* tree = xcb_query_tree_reply(x, xcb_query_tree(x, root), nullptr);
        if (!tree) return false;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
            auto* a = xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, children[i]),
                                                      nullptr);
            auto* g = xcb_get_geometry_reply(x, xcb_get_geometry(x, children[i]), nullptr);
            found = a && g && a->map_state == XCB_MAP_STATE_VIEWABLE && g->width == 740 &&
                    g->height == 741 && g->x == screenWidth / 2 - 370 &&
                    g->y == screenHeight / 5 - 40;
            std::free(a);
            std::free(g);
        }
        std::free(tree);
        return found;
    }
    static void rest(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

constexpr std::uint8_t dKey = 40, backSpaceKey = 22;

void BM_X11TrayMenuDrawnAfterTheClick(benchmark::State& state) {
    InterfaceScene scene;
    if (auto failure = scene.open(true, false); !failure.empty())
        return state.SkipWithError(failure.c_str());
    const auto icon = test::SystemTrayProcess::settledIcon(scene.x, "Tindra");
    if (!icon) return state.SkipWithError("the icon did not dock");
    // A strip where the menu's first rows come, below the icon and inside the screen.
    const int stripX = std::min(icon->x, screenWidth - 160), stripY = icon->y + icon->height + 8;
    const int cx = icon->x + icon->width / 2, cy = icon->y + icon->height / 2;
    std::vector<double> times;
    // Whatever the start-up showed has gone.
    InterfaceScene::rest(2000);
    for (auto _ : state) {
        const auto bare = scene.pixels(stripX, stripY, 150, 20);
        scene.fake(XCB_MOTION_NOTIFY, 0, cx, cy);
        scene.fake(XCB_BUTTON_PRESS, 1);
        InterfaceScene::rest(50);
        scene.fake(XCB_BUTTON_RELEASE, 1);
        const auto shown = scene.timeUntil(
            Clock::now(), [&] { return scene.pixels(stripX, stripY, 150, 20) != bare; });
        if (!shown) return state.SkipWithError("no menu drawn");
        state.SetIterationTime(*shown);
        times.push_back(*shown);
        // A click on the bare root closes it.
        InterfaceScene::rest(200);
        scene.fake(XCB_MOTION_NOTIFY, 0, 20, screenHeight / 2);
        scene.fake(XCB_BUTTON_PRESS, 1);
        scene.fake(XCB_BUTTON_RELEASE, 1);
        if (!testing::waitUntil([&] { return scene.pixels(stripX, stripY, 150, 20) == bare; },
                                std::chrono::seconds(3)))
            return state.SkipWithError(
                ("the menu did not close, opening " + std::to_string(times.size())).c_str());
        InterfaceScene::rest(100);
    }
    std::sort(times.begin(), times.end());
    if (!times.empty()) state.counters["median_ms"] = times[times.size() / 2] * 1000;
}
BENCHMARK(BM_X11TrayMenuDrawnAfterTheClick)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

void BM_DBusStatusMenuGetLayout(benchmark::State& state) {
    InterfaceScene scene;
    if (auto failure = scene.open(false, true); !failure.empty())
        return state.SkipWithError(failure.c_str());
    scene.host->waitForRegistration();
    if (scene.host->registered().empty()) return state.SkipWithError("no item registered");
    const std::string service = scene.host->registered()[0];
    if (!scene.host->aboutToShow(service, 0)) return state.SkipWithError("no menu");
    std::size_t rows = 0;
    for (auto _ : state) rows = scene.host->layout(service).children.size();
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_DBusStatusMenuGetLayout)->Unit(benchmark::kMicrosecond);

void BM_X11PaletteKeystrokeToCard(benchmark::State& state) {
    InterfaceScene scene;
    if (auto failure = scene.open(false, false); !failure.empty())
        return state.SkipWithError(failure.c_str());
    for (const char* name : {"Dev", "Design", "Docs", "Deploy"})
        scene.send(commands::CreateWorkspace{name});
    // The field's row of the card (which sits 40 pt inside the panel): the card is presented
    // whole, so the typed letter shows with the list ranked for it. A small read keeps the
    // polling from holding up the server's drawing.
    const int cardX = screenWidth / 2 - 330, cardY = screenHeight / 5;
    auto card = [&] { return scene.pixels(cardX, cardY, 660, 60); };
    // A request before the interface has made the palette does nothing: asked until the
    // palette's panel shows where it belongs.
    const bool shown = testing::waitUntil(
        [&] {
            scene.send(commands::ShowPalette{std::nullopt});
            return testing::waitUntil([&] { return scene.paletteShown(); },
                                      std::chrono::milliseconds(500));
        },
        std::chrono::seconds(10));
    if (!shown) return state.SkipWithError("the palette did not show");
    // The keyboard is the palette's a moment after it shows.
    InterfaceScene::rest(1500);
    bool typed = false;
    std::vector<double> times;
    for (auto _ : state) {
        const auto before = card();
        const std::uint8_t key = typed ? backSpaceKey : dKey;
        typed = !typed;
        const auto start = Clock::now();
        scene.fake(XCB_KEY_PRESS, key);
        const auto redrawn = scene.timeUntil(start, [&] { return card() != before; });
        scene.fake(XCB_KEY_RELEASE, key);
        if (!redrawn) {
            const std::string failure =
                "the card was not redrawn after key " + std::to_string(times.size() + 1);
            return state.SkipWithError(failure.c_str());
        }
        state.SetIterationTime(*redrawn);
        times.push_back(*redrawn);
        // The card settles (no fade or late row) before the next key.
        InterfaceScene::rest(80);
    }
    std::sort(times.begin(), times.end());
    if (!times.empty()) state.counters["median_ms"] = times[times.size() / 2] * 1000;
}
BENCHMARK(BM_X11PaletteKeystrokeToCard)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40);

// The settings window's opening without a compositing manager, from the `showSettings`
// request to the sidebar's fill on the screen: the first opening (counter `first_ms`), asked
// once the program has settled after its start-up as a user would ask it, then each
// reopening after an XTest Escape closed it (the iterations).
void BM_X11SettingsOpening(benchmark::State& state) {
    InterfaceScene scene;
    if (auto failure = scene.open(false, false); !failure.empty())
        return state.SkipWithError(failure.c_str());
    // A point of the sidebar, inside it from the rise's first picture on; the window is
    // 960 × 720, centred.
    const int px = screenWidth / 2 - 380, py = screenHeight / 2 + 140;
    auto sidebar = [&] {
        const auto p = scene.pixels(px, py, 1, 1);
        return p.size() >= 3 && std::abs(p[0] - 0xed) < 8 && std::abs(p[1] - 0xed) < 8 &&
               std::abs(p[2] - 0xed) < 8;
    };
    // The start-up's cover gone, and a few seconds more.
    test::waitUntilUncovered(scene.x, scene.root, screenWidth, screenHeight);
    InterfaceScene::rest(3000);
    // A request before the interface's start-up is answered and does nothing: asked until
    // the sidebar shows.
    std::optional<double> first;
    testing::waitUntil(
        [&] {
            const auto start = Clock::now();
            if (!scene.send(commands::ShowSettings{})) return false;
            first = scene.timeUntil(start, sidebar);
            return first.has_value();
        },
        std::chrono::seconds(15));
    if (!first) return state.SkipWithError("the settings window did not show");
    state.counters["first_ms"] = *first * 1000;
    constexpr std::uint8_t escapeKey = 9;
    std::vector<double> times;
    for (auto _ : state) {
        InterfaceScene::rest(300);
        scene.fake(XCB_KEY_PRESS, escapeKey);
        scene.fake(XCB_KEY_RELEASE, escapeKey);
        if (!testing::waitUntil([&] { return !sidebar(); }, std::chrono::seconds(3)))
            return state.SkipWithError("Escape did not close the settings window");
        InterfaceScene::rest(300);
        const auto start = Clock::now();
        if (!scene.send(commands::ShowSettings{})) return state.SkipWithError("the request failed");
        const auto shown = scene.timeUntil(start, sidebar);
        if (!shown) return state.SkipWithError("the settings window did not show again");
        state.SetIterationTime(*shown);
        times.push_back(*shown);
    }
    std::sort(times.begin(), times.end());
    if (!times.empty()) state.counters["median_ms"] = times[times.size() / 2] * 1000;
}
BENCHMARK(BM_X11SettingsOpening)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

}  // namespace
}  // namespace orvane
