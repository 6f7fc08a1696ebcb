// A workspace switch of the daemon on a real X server: `Orvane --headless --backend x11` on
// a private Xvfb split into two monitors, 20 client windows on workspace "Main", switched to
// the empty "Dev" and back. Each switch is timed from the request to its answer and to the
// moment the X server has every window where the switch puts it (parked, or back at its
// frame). Then 20 + 20 and 100 + 100 windows of 40 processes, watched from a second
// connection's events (the first window to change, and the landing), each beside the X
// server's floor for the same moves; and `getState` and a switch's answer with 100 windows.

#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Geometry/ParkingGeometry.h"
#include "Socket/UnixSocketClient.h"
#include "TestSupport/BuiltPath.h"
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
    std::string open(int count, int processes = 4, bool withDaemon = true) {
        server = test::XvfbServer::start(1920, 1080);
        if (!server) return "Xvfb could not start";
        if (!server->splitIntoTwoMonitors()) return "xrandr could not split the screen";
        for (int c = 0; c < processes; ++c) {
            clients.push_back(test::TestClientProcess::start(test::builtPath(ORVANE_TESTCLIENT),
                                                             server->display()));
            if (!clients.back()) return "the test client could not start";
        }
        for (int i = 0; i < count; ++i) {
            const int x = (i % 2) * 960 + (i / 2) * 30, y = (i / 2) * 40;
            const uint32_t id = clients[static_cast<std::size_t>(i % processes)]->openWindow(
                "W" + std::to_string(i) + " x=" + std::to_string(x % 1800) + " y=" +
                std::to_string(y % 700) + " w=500 h=400 class=App" + std::to_string(i % processes));
            if (id == 0) return "a window did not open";
            windows.push_back(id);
        }
        if (!withDaemon) {
            auto connection = platform::X11Connection::open(server->display());
            if (!connection.ok()) return connection.error();
            x = std::move(connection).value();
            return {};
        }
        daemon = std::make_unique<test::DaemonProcess>(
            test::builtPath(ORVANE_DAEMON), folder.path(), "daemon",
            std::vector<std::string>{"--headless", "--backend", "x11", "--socket", socket(),
                                     "--data-dir", folder.path() + "/data"},
            server->display());
        if (!daemon->waitForOutput("displays=2")) return "the daemon did not start";
        auto connection = platform::X11Connection::open(server->display());
        if (!connection.ok()) return connection.error();
        x = std::move(connection).value();
        // Many windows take a while to enter the model.
        std::optional<IPCResponse> answer;
        const bool managed = testing::waitUntil(
            [&] {
                answer = send(commands::GetState{});
                return answer && answer->state && answer->state->windows.size() == windows.size();
            },
            std::chrono::seconds(60));
        if (!managed) return "the daemon does not manage every window";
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

/// Every window's frame as the X server tells it, from a connection of its own that hears
/// the root's substructure, on a thread of its own: changes are timed as they arrive, with
/// no round trip of ours and no request of the benchmark's in between.
struct FrameWatch {
    std::unique_ptr<platform::X11Connection> x;
    std::mutex lock;
    std::map<uint32_t, Rect> frames;               ///< under `lock`
    std::optional<Clock::time_point> firstChange;  ///< under `lock`
    Clock::time_point lastChange;                  ///< under `lock`
    std::atomic<bool> stopping{false};
    std::thread thread;

    explicit FrameWatch(SwitchScene& scene) {
        auto connection = platform::X11Connection::open(scene.server->display());
        if (!connection.ok()) return;
        x = std::move(connection).value();
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(x->raw(), x->root(), XCB_CW_EVENT_MASK, &mask);
        scene.x.swap(x);
        frames = scene.frames();
        scene.x.swap(x);
        thread = std::thread([this] {
            while (!stopping) pump(0.01);
        });
    }
    ~FrameWatch() {
        stopping = true;
        if (thread.joinable()) thread.join();
    }
    /// Takes every event there is, waiting at most `seconds` for the first.
    void pump(double seconds) {
        pollfd p{xcb_get_file_descriptor(x->raw()), POLLIN, 0};
        ::poll(&p, 1, static_cast<int>(seconds * 1000));
        while (auto* e = xcb_poll_for_event(x->raw())) {
            const auto at = Clock::now();
            if ((e->response_type & 0x7F) == XCB_CONFIGURE_NOTIFY) {
                const auto* c = reinterpret_cast<xcb_configure_notify_event_t*>(e);
                std::lock_guard guard(lock);
                auto it = frames.find(c->window);
                if (it != frames.end()) {
                    const Rect now{static_cast<double>(c->x), static_cast<double>(c->y),
                                   static_cast<double>(c->width), static_cast<double>(c->height)};
                    if (now != it->second) {
                        if (!firstChange) firstChange = at;
                        lastChange = at;
                    }
                    it->second = now;
                }
            }
            std::free(e);
        }
    }
};

/// The time from `start` until the frames `watch` hears are `done` (to the watch's last
/// change then), none past 5 s.
std::optional<double> landedMs(FrameWatch& watch, Clock::time_point start,
                               const std::function<bool(const std::map<uint32_t, Rect>&)>& done) {
    const auto deadline = start + std::chrono::seconds(5);
    while (Clock::now() < deadline) {
        {
            std::lock_guard guard(watch.lock);
            if (done(watch.frames))
                return std::chrono::duration<double, std::milli>(watch.lastChange - start).count();
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return std::nullopt;
}

/// The CPU time the process has used, user and system, in milliseconds; 0 when unreadable.
double cpuMs(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name may hold spaces: the fields are counted from its closing bracket.
    const auto close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i == 14 || i == 15) ticks += std::stod(field);
    return ticks * 1000.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

double median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

/// A switch of n + n windows of 40 processes by the daemon, watched from a second
/// connection's events (the first window to change, and the landing), and in turn with it
/// the X server's floor: a second Xvfb holding the same windows, with no daemon, where one
/// connection sends every window the frame the daemon's switch gives it (one configure
/// each, the shown ones first as the daemon does), flushes once and waits for nothing.
/// Both are timed to the last change heard.
void BM_X11DaemonWorkspaceSwitchBesideTheFloor(benchmark::State& state) {
    const int perSide = static_cast<int>(state.range(0));
    SwitchScene scene, floor;
    if (auto failure = scene.open(2 * perSide, 40); !failure.empty())
        return state.SkipWithError(failure.c_str());
    if (auto failure = floor.open(2 * perSide, 40, false); !failure.empty())
        return state.SkipWithError(failure.c_str());
    // The odd windows go to "Dev".
    std::vector<uint32_t> main, dev;
    for (std::size_t i = 0; i < scene.windows.size(); ++i) {
        (i % 2 ? dev : main).push_back(scene.windows[i]);
        if (i % 2 && !scene.send(commands::MoveWindow{scene.windows[i], "Dev"}))
            return state.SkipWithError("a window could not be moved to Dev");
    }
    // Each side's frames once it has settled.
    auto settled = [&](const char* workspace) {
        scene.send(commands::SwitchWorkspace{workspace});
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        return scene.frames();
    };
    const auto devFrames = settled("Dev");
    const auto mainFrames = settled("Main");
    // The floor's windows by index, at the frames of the daemon's windows, in the daemon's
    // order: every shown window placed, then every hidden one parked.
    auto floorTarget = [&](bool away) {
        std::vector<std::pair<uint32_t, Rect>> target;
        for (const bool shown : {true, false})
            for (std::size_t i = 0; i < scene.windows.size(); ++i)
                if ((i % 2 == 1) == (away == shown))
                    target.emplace_back(floor.windows[i],
                                        (away ? devFrames : mainFrames).at(scene.windows[i]));
        return target;
    };
    auto sendFloor = [&](bool away) {
        for (const auto& [id, f] : floorTarget(away)) {
            const uint32_t values[4] = {static_cast<uint32_t>(static_cast<int32_t>(f.x)),
                                        static_cast<uint32_t>(static_cast<int32_t>(f.y)),
                                        static_cast<uint32_t>(f.width),
                                        static_cast<uint32_t>(f.height)};
            xcb_configure_window(floor.x->raw(), id,
                                 XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y |
                                     XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                                 values);
        }
        floor.x->flush();
    };
    sendFloor(false);
    floor.x->sync();
    FrameWatch watch(scene), floorWatch(floor);
    if (!watch.x || !floorWatch.x) return state.SkipWithError("no second connection");
    auto landed = [&](const std::vector<uint32_t>& shown, const std::vector<uint32_t>& hidden,
                      const std::map<uint32_t, Rect>& target) {
        return [&displays = scene.displays, shown, hidden,
                target](const std::map<uint32_t, Rect>& frames) {
            for (auto id : shown)
                if (frames.at(id) != target.at(id)) return false;
            for (auto id : hidden)
                if (!ParkingGeometry::isParked(frames.at(id), displays)) return false;
            return true;
        };
    };
    std::vector<double> daemonMs, floorMs, firstMs, answeredMs;
    bool away = false;
    const double cpuBefore = cpuMs(scene.daemon->pid());
    for (auto _ : state) {
        away = !away;
        {
            std::lock_guard guard(watch.lock);
            watch.firstChange.reset();
        }
        const auto start = Clock::now();
        if (!scene.send(commands::SwitchWorkspace{away ? "Dev" : "Main"}))
            return state.SkipWithError("the switch was refused");
        answeredMs.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        const auto ms = landedMs(
            watch, start, away ? landed(dev, main, devFrames) : landed(main, dev, mainFrames));
        if (!ms) return state.SkipWithError("the windows did not land");
        daemonMs.push_back(*ms);
        {
            std::lock_guard guard(watch.lock);
            if (watch.firstChange)
                firstMs.push_back(
                    std::chrono::duration<double, std::milli>(*watch.firstChange - start).count());
        }
        state.SetIterationTime(*ms / 1000);

        // The floor, at once after, in the same direction.
        const auto target = floorTarget(away);
        const auto floorStart = Clock::now();
        sendFloor(away);
        const auto floorLanded =
            landedMs(floorWatch, floorStart, [&](const std::map<uint32_t, Rect>& frames) {
                for (const auto& [id, f] : target)
                    if (frames.at(id) != f) return false;
                return true;
            });
        if (!floorLanded) return state.SkipWithError("the floor's windows did not land");
        floorMs.push_back(*floorLanded);
    }
    // Everything the daemon did in the loop, its X event threads' share of the moves
    // included; the floor's turns cost it nothing.
    if (!daemonMs.empty())
        state.counters["daemon_cpu_per_switch_ms"] =
            (cpuMs(scene.daemon->pid()) - cpuBefore) / static_cast<double>(daemonMs.size());
    state.counters["landed_p50_ms"] = median(daemonMs);
    state.counters["floor_p50_ms"] = median(floorMs);
    state.counters["landed_per_floor"] = median(daemonMs) / median(floorMs);
    state.counters["first_change_p50_ms"] = median(firstMs);
    state.counters["answered_p50_ms"] = median(answeredMs);
}
BENCHMARK(BM_X11DaemonWorkspaceSwitchBesideTheFloor)
    ->Arg(20)
    ->Arg(100)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    // ORVANE_BENCH_LONG: twenty times the switches, long enough for a profiler to attach.
    ->Iterations(40 * (std::getenv("ORVANE_BENCH_LONG") ? 20 : 1));

void BM_X11DaemonGetStateAndSwitchAnswerWith100Windows(benchmark::State& state) {
    SwitchScene scene;
    if (auto failure = scene.open(100); !failure.empty())
        return state.SkipWithError(failure.c_str());
    double switchMs = 0, pingSeconds = 0, stateSeconds = 0, textSeconds = 0;
    std::vector<double> switchAnswers;
    int switches = 0, asked = 0;
    for (auto _ : state) {
        // Timed to the decoded answer, as a client reads it; apart, to its last byte.
        const auto asking = Clock::now();
        auto text =
            UnixSocketClient::exchange(IPCRequest{"b", commands::GetState{}}, scene.socket());
        const auto received = Clock::now();
        if (!text.ok()) return state.SkipWithError("getState failed");
        auto answer = UnixSocketClient::decodeResponse(text.value());
        if (!answer.ok() || !answer->ok) return state.SkipWithError("getState failed");
        stateSeconds += std::chrono::duration<double>(Clock::now() - asking).count();
        textSeconds += std::chrono::duration<double>(received - asking).count();
        state.PauseTiming();
        // A ping beside each request: the same connection and socket work with nothing to
        // read or write, a baseline of the machine's load in the same run.
        const auto pinging = Clock::now();
        if (!scene.send(commands::Ping{})) return state.SkipWithError("ping failed");
        pingSeconds += std::chrono::duration<double>(Clock::now() - pinging).count();
        // Now and then a switch, timed to its answer (its moves run after).
        if (switches < 10 && asked++ % 50 == 0) {
            const auto start = Clock::now();
            scene.send(commands::SwitchWorkspace{switches % 2 ? "Main" : "Dev"});
            switchAnswers.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            switchMs += switchAnswers.back();
            ++switches;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        state.ResumeTiming();
    }
    if (switches) {
        state.counters["switch_answered_ms"] = switchMs / switches;
        // One slow switch moves the mean by a tenth of its time; the median stands apart.
        std::sort(switchAnswers.begin(), switchAnswers.end());
        state.counters["switch_answered_p50_ms"] = switchAnswers[switchAnswers.size() / 2];
    }
    if (state.iterations() > 0 && pingSeconds > 0) {
        state.counters["ping_us"] = pingSeconds * 1e6 / static_cast<double>(state.iterations());
        state.counters["getstate_per_ping"] = stateSeconds / pingSeconds;
        state.counters["answer_text_us"] =
            textSeconds * 1e6 / static_cast<double>(state.iterations());
    }
}
BENCHMARK(BM_X11DaemonGetStateAndSwitchAnswerWith100Windows)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orvane
