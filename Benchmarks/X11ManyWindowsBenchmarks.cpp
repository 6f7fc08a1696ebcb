// Many windows at once: `Orvane --backend x11` (its interface on: the live road that takes
// new windows in runs only with it) on a private Xvfb, its display tiled (or left floating),
// and n windows of one test-client process (or of 20), made unmapped before the daemon
// starts and then mapped together in one flush from a connection of the benchmark's. Timed from the
// maps to every window in the model (read with a command that refreshes nothing first) and on the
// server where the model lays it out.

#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Geometry/ParkingGeometry.h"
#include "Socket/UnixSocketClient.h"
#include "TestSupport/BuiltPath.h"
#include "TestSupport/ComputedLayout.h"
#include "TestSupport/DaemonProcess.h"
#include "TestSupport/SocketTestSupport.h"
#include "TestSupport/X11/TestClientProcess.h"
#include "TestSupport/X11/XvfbServer.h"
#include "X11/X11Connection.h"

namespace orvane {
namespace {

using Clock = std::chrono::steady_clock;

/// Polls every 10 ms: each look is a whole state of up to 500 windows, and asking more
/// often would slow the daemon being timed.
bool waitUntil(const std::function<bool()>& condition, std::chrono::seconds limit) {
    const auto deadline = Clock::now() + limit;
    while (!condition()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

std::optional<OrvaneState> peek(const std::string& socket) {
    auto answer = UnixSocketClient::send(
        IPCRequest{"b", commands::CancelExpectedTab{"org.example.nothing"}}, socket);
    // The answer is a refusal (nothing was expected), and carries the state all the same.
    if (!answer.ok() || !answer->state) return std::nullopt;
    return *answer->state;
}

/// Whether the server has every window where `state` lays it out: a shown tile at its frame,
/// a tab not shown parked (a floating window stays where it is).
bool placed(platform::X11Connection& x, const std::vector<uint32_t>& windows,
            const OrvaneState& state) {
    const auto computed = testing::computedLayout(state);
    std::vector<xcb_get_geometry_cookie_t> cookies;
    for (uint32_t id : windows) cookies.push_back(xcb_get_geometry(x.raw(), id));
    bool all = true;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        platform::XcbReply<xcb_get_geometry_reply_t> reply(
            xcb_get_geometry_reply(x.raw(), cookies[i], nullptr));
        if (!reply) {
            all = false;
            continue;
        }
        const Rect onServer{static_cast<double>(reply->x), static_cast<double>(reply->y),
                            static_cast<double>(reply->width), static_cast<double>(reply->height)};
        auto frame = computed.frames.find(windows[i]);
        if (frame != computed.frames.end() && !testing::samePixels(frame->second, onServer))
            all = false;
        if (computed.hiddenTabs.count(windows[i]) &&
            !ParkingGeometry::isParked(onServer, state.displays))
            all = false;
    }
    return all;
}

void BM_X11DaemonManyWindowsMappedAtOnce(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    const bool tiled = state.range(1) != 0;
    const auto processes = static_cast<std::size_t>(state.range(2));
    testing::SocketDirectory folder;
    auto server = test::XvfbServer::start(1920, 1080);
    if (!server) return state.SkipWithError("Xvfb could not start");
    std::vector<std::unique_ptr<test::TestClientProcess>> clients;
    for (std::size_t c = 0; c < processes; ++c) {
        clients.push_back(
            test::TestClientProcess::start(test::builtPath(ORVANE_TESTCLIENT), server->display()));
        if (!clients.back()) return state.SkipWithError("the test client could not start");
    }
    auto options = [&](std::size_t i) {
        return "W" + std::to_string(i) + " x=" + std::to_string((i * 37) % 1400) +
               " y=" + std::to_string((i * 23) % 600) + " w=500 h=400 class=App" +
               std::to_string(i % processes);
    };
    std::vector<uint32_t> windows(count);
    for (std::size_t i = 0; i < count; ++i)
        if ((windows[i] = clients[i % processes]->openWindow(options(i) + " unmapped=1")) == 0)
            return state.SkipWithError("a window could not be made");
    const std::string socket = folder.path() + "/d.sock";
    test::DaemonProcess daemon(
        test::builtPath(ORVANE_DAEMON), folder.path(), "daemon",
        {"--backend", "x11", "--socket", socket, "--data-dir", folder.path() + "/data"},
        server->display());
    if (!daemon.waitForOutput("displays=1")) return state.SkipWithError("the daemon did not start");
    auto connection = platform::X11Connection::open(server->display());
    if (!connection.ok()) return state.SkipWithError("no connection of our own");
    auto x = std::move(connection).value();
    auto before = peek(socket);
    if (!before || before->displays.size() != 1) return state.SkipWithError("no display");
    auto mode = UnixSocketClient::send(
        IPCRequest{"b",
                   commands::SetDisplayMode{before->displays.front().uuid,
                                            tiled ? DisplayMode::tiled : DisplayMode::floating}},
        socket);
    if (!mode.ok() || !mode->ok) return state.SkipWithError("the display mode was refused");

    double inModelSeconds = 0;
    for (auto _ : state) {
        for (uint32_t id : windows) xcb_map_window(x->raw(), id);
        x->flush();
        const auto start = Clock::now();
        std::optional<OrvaneState> now;
        const bool entered = waitUntil(
            [&] {
                now = peek(socket);
                return now && now->windows.size() == count;
            },
            std::chrono::seconds(120));
        if (!entered) {
            const std::string text = "not every window entered the model: " +
                                     std::to_string(now ? now->windows.size() : 0) + " of " +
                                     std::to_string(count);
            return state.SkipWithError(text.c_str());
        }
        inModelSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        const bool done = waitUntil(
            [&] {
                now = peek(socket);
                return now && placed(*x, windows, *now);
            },
            std::chrono::seconds(120));
        if (!done) return state.SkipWithError("the windows were not placed");
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.counters["in_model_s"] = inModelSeconds;
}
BENCHMARK(BM_X11DaemonManyWindowsMappedAtOnce)
    ->ArgNames({"windows", "tiled", "processes"})
    ->Args({50, 1, 1})
    ->Args({200, 1, 1})
    ->Args({500, 1, 1})
    ->Args({1000, 1, 1})
    ->Args({500, 0, 1})
    ->Args({500, 1, 20})
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

}  // namespace
}  // namespace orvane
