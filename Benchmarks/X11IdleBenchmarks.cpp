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

#include "X11SettledDaemon.h"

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
    bench::X11SettledDaemon desktop;
    if (const char* failed = desktop.start(withInterface)) return state.SkipWithError(failed);
    const int pid = desktop.daemon->pid();
    // What start-up leaves to do later (the settings window prepared after two seconds,
    // idle pool threads ending) is over by then.
    std::this_thread::sleep_for(std::chrono::seconds(5));
    constexpr double seconds = 10;
    double perSecond = 0;
    std::string busiest;
    for (auto _ : state) {
        const auto before = contextSwitches(pid);
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        const auto after = contextSwitches(pid);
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
