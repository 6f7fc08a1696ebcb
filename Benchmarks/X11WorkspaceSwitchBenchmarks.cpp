// A workspace switch of the daemon on a real X server: `Orvane --headless --backend x11` on
// a private Xvfb split into two monitors, 20 client windows on workspace "Main", switched to
// the empty "Dev" and back. Each switch is timed from the request to its answer and to the
// moment the X server has every window where the switch puts it (parked, or back at its
// frame).

#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Geometry/ParkingGeometry.h"
#include "Socket/UnixSocketClient.h"
#include "TestSupport/DaemonProcess.h"
#include "TestSupport/SocketTestSupport.h"
#include "TestSupport/X11/TestClientProcess.h"
#include "TestSupport/X11/XvfbServer.h"
#include "X11/X11Connection.h"

namespace orvane {
namespace {

using Clock = std::chrono::steady_clock;

struct SwitchScene {
    testing::SocketDirectory folder;
    std::unique_ptr<test::XvfbServer> server;
    std::vector<std::unique_ptr<test::TestClientProcess>> clients;
    std::vector<uint32_t> windows;
    std::unique_ptr<test::DaemonProcess> daemon;
    std::unique_ptr<platform::X11Connection> x;
    std::vector<DisplayInfo> displays;

    std::string socket() const { return folder.path() + "/d.sock"; }

    /// Empty on success, else what failed.
    std::string open(int count) {
        server = test::XvfbServer::start(1920, 1080);
        if (!server) return "Xvfb could not start";
        if (!server->splitIntoTwoMonitors()) return "xrandr could not split the screen";
        for (int c = 0; c < 4; ++c) {
            clients.push_back(test::TestClientProcess::start(ORVANE_TESTCLIENT, server->display()));
            if (!clients.back()) return "the test client could not start";
        }
        for (int i = 0; i < count; ++i) {
            const int x = (i % 2) * 960 + (i / 2) * 30, y = (i / 2) * 40;
            const uint32_t id = clients[static_cast<std::size_t>(i % 4)]->openWindow(
                "W" + std::to_string(i) + " x=" + std::to_string(x) + " y=" + std::to_string(y) +
                " w=500 h=400 class=App" + std::to_string(i % 4));
            if (id == 0) return "a window did not open";
            windows.push_back(id);
        }
        daemon = std::make_unique<test::DaemonProcess>(
            ORVANE_DAEMON, folder.path(), "daemon",
            std::vector<std::string>{"--headless", "--backend", "x11", "--socket", socket(),
                                     "--data-dir", folder.path() + "/data"},
            server->display());
        if (!daemon->waitForOutput("displays=2")) return "the daemon did not start";
        auto connection = platform::X11Connection::open(server->display());
        if (!connection.ok()) return connection.error();
        x = std::move(connection).value();
        auto answer = send(commands::GetState{});
        if (!answer || !answer->state || answer->state->windows.size() != windows.size())
            return "the daemon does not manage every window";
        displays = answer->state->displays;
        return {};
    }

    std::optional<IPCResponse> send(OrvaneCommand command) {
        auto answer = UnixSocketClient::send(IPCRequest{"b", std::move(command)}, socket());
        if (!answer.ok() || !answer->ok) return std::nullopt;
        return std::move(answer).value();
    }

    /// Every window's frame on the server, asked for all at once.
    std::map<uint32_t, Rect> frames() {
        std::vector<xcb_get_geometry_cookie_t> cookies;
        for (uint32_t id : windows) cookies.push_back(xcb_get_geometry(x->raw(), id));
        std::map<uint32_t, Rect> result;
        for (std::size_t i = 0; i < windows.size(); ++i) {
            platform::XcbReply<xcb_get_geometry_reply_t> reply(
                xcb_get_geometry_reply(x->raw(), cookies[i], nullptr));
            if (reply)
                result[windows[i]] =
                    Rect{static_cast<double>(reply->x), static_cast<double>(reply->y),
                         static_cast<double>(reply->width), static_cast<double>(reply->height)};
        }
        return result;
    }

    bool allParked() {
        const auto now = frames();
        if (now.size() != windows.size()) return false;
        for (const auto& [id, frame] : now)
            if (!ParkingGeometry::isParked(frame, displays)) return false;
        return true;
    }
};

void BM_X11DaemonWorkspaceSwitchOf20Windows(benchmark::State& state) {
    SwitchScene scene;
    if (auto failure = scene.open(20); !failure.empty())
        return state.SkipWithError(failure.c_str());
    const auto shown = scene.frames();
    double answeredSeconds = 0, awaySeconds = 0, backSeconds = 0;
    bool away = false;
    for (auto _ : state) {
        away = !away;
        const auto start = Clock::now();
        if (!scene.send(commands::SwitchWorkspace{away ? "Dev" : "Main"}))
            return state.SkipWithError("the switch was refused");
        answeredSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        const bool landed =
            testing::waitUntil([&] { return away ? scene.allParked() : scene.frames() == shown; },
                               std::chrono::seconds(5));
        if (!landed) return state.SkipWithError("the windows did not land");
        const double landedSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        (away ? awaySeconds : backSeconds) += landedSeconds;
        state.SetIterationTime(landedSeconds);
    }
    state.counters["answered_ms"] =
        benchmark::Counter(answeredSeconds * 1000, benchmark::Counter::kAvgIterations);
    // The two directions apart: parking every window, and placing every one again.
    const auto half = static_cast<double>(state.iterations()) / 2;
    if (half >= 1) {
        state.counters["parked_ms"] = awaySeconds * 1000 / half;
        state.counters["placed_ms"] = backSeconds * 1000 / half;
    }
}
BENCHMARK(BM_X11DaemonWorkspaceSwitchOf20Windows)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvane
