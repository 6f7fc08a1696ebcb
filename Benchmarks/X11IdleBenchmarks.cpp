// The daemon left alone: `Orvane --backend x11` on a private Xvfb with 20 client windows of
// 4 processes, headless and with its interface. Once it has settled, every context switch
// of every thread of the process over 10 s is counted (the voluntary and involuntary ones
// of /proc/<pid>/task/*/status): a thread that polls wakes up however quiet the desktop is.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Socket/UnixSocketClient.h"
#include "TestSupport/BuiltPath.h"
#include "TestSupport/DaemonProcess.h"
#include "TestSupport/SocketTestSupport.h"
#include "TestSupport/X11/TestClientProcess.h"
#include "TestSupport/X11/XvfbServer.h"

namespace orvane {
namespace {

struct ThreadSwitches {
    std::string name;
    long long switches = 0;
};

/// Every thread of the process by its id: its name and its context switches so far.
std::map<std::string, ThreadSwitches> contextSwitches(int pid) {
    std::map<std::string, ThreadSwitches> threads;
    std::error_code ec;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks, ec)) {
        ThreadSwitches t;
        std::ifstream(task.path() / "comm") >> t.name;
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);) {
            std::istringstream fields(line);
            std::string key;
            long long value = 0;
            fields >> key >> value;
            if (key == "voluntary_ctxt_switches:" || key == "nonvoluntary_ctxt_switches:")
                t.switches += value;
        }
        threads[task.path().filename().string()] = t;
    }
    return threads;
}

void BM_X11DaemonIdleWakeUps(benchmark::State& state) {
    const bool withInterface = state.range(0) != 0;
    testing::SocketDirectory folder;
    auto server = test::XvfbServer::start(1920, 1080);
    if (!server) return state.SkipWithError("Xvfb could not start");
    std::vector<std::unique_ptr<test::TestClientProcess>> clients;
    for (int c = 0; c < 4; ++c) {
        clients.push_back(
            test::TestClientProcess::start(test::builtPath(ORVANE_TESTCLIENT), server->display()));
        if (!clients.back()) return state.SkipWithError("the test client could not start");
    }
    constexpr std::size_t windows = 20;
    for (std::size_t i = 0; i < windows; ++i) {
        const auto at = std::to_string((i % 5) * 300) + " y=" + std::to_string((i / 5) * 200);
        if (!clients[i % clients.size()]->openWindow("W" + std::to_string(i) + " x=" + at +
                                                     " w=500 h=400 class=App" +
                                                     std::to_string(i % clients.size())))
            return state.SkipWithError("a window did not open");
    }
    const std::string socket = folder.path() + "/d.sock";
    std::vector<std::string> arguments{"--backend", "x11",        "--socket",
                                       socket,      "--data-dir", folder.path() + "/data"};
    if (!withInterface) arguments.insert(arguments.begin(), "--headless");
    test::DaemonProcess daemon(test::builtPath(ORVANE_DAEMON), folder.path(), "daemon", arguments,
                               server->display());
    const bool managed = testing::waitUntil(
        [&] {
            auto answer = UnixSocketClient::send(IPCRequest{"b", commands::GetState{}}, socket);
            return answer.ok() && answer->ok && answer->state &&
                   answer->state->windows.size() == windows;
        },
        std::chrono::seconds(30));
    if (!managed || daemon.pid() <= 0) return state.SkipWithError("the daemon did not start");
    // What start-up leaves to do later (the settings window prepared after two seconds,
    // idle pool threads ending) is over by then.
    std::this_thread::sleep_for(std::chrono::seconds(5));
    constexpr double seconds = 10;
    double perSecond = 0;
    std::string busiest;
    for (auto _ : state) {
        const auto before = contextSwitches(daemon.pid());
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        const auto after = contextSwitches(daemon.pid());
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        long long total = 0, most = 0;
        for (const auto& [tid, t] : after) {
            auto was = before.find(tid);
            const long long n = t.switches - (was == before.end() ? 0 : was->second.switches);
            total += n;
            if (n > most) {
                most = n;
                busiest = t.name + " " + std::to_string(n);
            }
        }
        perSecond = static_cast<double>(total) / seconds;
    }
    state.counters["wakeups_per_s"] = perSecond;
    state.SetLabel(busiest.empty() ? "no thread woke" : "most: " + busiest);
}
BENCHMARK(BM_X11DaemonIdleWakeUps)
    ->ArgName("interface")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

}  // namespace
}  // namespace orvane
