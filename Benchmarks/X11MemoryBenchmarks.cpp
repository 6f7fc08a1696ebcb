// Resident memory of `Orvane --backend x11` on a private Xvfb with 20 client windows of 4
// processes, headless and with its interface, once start-up is over (the settings window
// prepared, the swipe's warm-up done, the trim after start-up made). The total is
// /proc/<pid>/smaps_rollup's Rss; the counters split /proc/<pid>/smaps by what holds the
// pages, and the label names the threads and the largest libraries, so that a later round
// reads the same figures the same way. `voice_module` is 1 when the voice module was opened,
// which nothing here should do: nobody spoke.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport/BuiltPath.h"
#include "X11SettledDaemon.h"

namespace orvane {
namespace {

/// Resident kilobytes of a process by what holds them.
struct Resident {
    long long total = 0;         // smaps_rollup's Rss
    long long anonymous = 0;     // mappings of no file: thread stacks, malloc's other arenas
    long long heap = 0;          // [heap]: the main arena
    long long program = 0;       // the program's own file
    long long libraries = 0;     // shared libraries
    long long sharedMemory = 0;  // System V segments (pictures shared with the X server)
    long long fonts = 0;         // font files and fontconfig's caches
    long long other = 0;
    std::map<std::string, long long> byLibrary;
    bool voiceModule = false;  // opened on the first hearing only
    int threads = 0;
    std::map<std::string, int> threadNames;
};

long long rollupRss(int pid) {
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    for (std::string line; std::getline(rollup, line);) {
        std::istringstream fields(line);
        std::string key;
        long long kb = 0;
        if (fields >> key >> kb && key == "Rss:") return kb;
    }
    return 0;
}

Resident resident(int pid, const std::string& program) {
    Resident r;
    r.total = rollupRss(pid);
    std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
    std::string name;
    for (std::string line; std::getline(smaps, line);) {
        std::istringstream fields(line);
        std::string first;
        fields >> first;
        if (first.empty()) continue;
        if (first.back() != ':' || first.find('-') != std::string::npos) {
            // "start-end perms offset dev inode [path]"
            std::string perms, offset, device, inode;
            fields >> perms >> offset >> device >> inode;
            std::getline(fields, name);
            name.erase(0, name.find_first_not_of(' '));
            continue;
        }
        if (first != "Rss:") continue;
        long long kb = 0;
        fields >> kb;
        const std::string file = name.substr(name.rfind('/') + 1);
        if (name.empty())
            r.anonymous += kb;
        else if (name == "[heap]")
            r.heap += kb;
        else if (name == program)
            r.program += kb;
        else if (name.find("SYSV") != std::string::npos)
            r.sharedMemory += kb;
        else if (name.find("font") != std::string::npos)
            r.fonts += kb;
        else if (name.find(".so") != std::string::npos) {
            r.libraries += kb;
            r.voiceModule = r.voiceModule || file == "orvane-voice.so";
            r.byLibrary[file.substr(0, file.find(".so"))] += kb;
        } else
            r.other += kb;
    }
    std::error_code ec;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::string comm;
        std::ifstream(task.path() / "comm") >> comm;
        ++r.threads;
        ++r.threadNames[comm];
    }
    return r;
}

std::string label(const Resident& r) {
    std::ostringstream text;
    text << r.threads << " threads (";
    bool first = true;
    for (const auto& [name, count] : r.threadNames) {
        text << (first ? "" : " ") << name;
        if (count > 1) text << "*" << count;
        first = false;
    }
    std::vector<std::pair<long long, std::string>> libraries;
    for (const auto& [library, kb] : r.byLibrary) libraries.emplace_back(kb, library);
    std::sort(libraries.rbegin(), libraries.rend());
    text << "); " << r.byLibrary.size() << " libraries, largest:";
    for (std::size_t i = 0; i < libraries.size() && i < 8; ++i)
        text << " " << libraries[i].second << " " << libraries[i].first << "k";
    return text.str();
}

void BM_X11DaemonResidentMemory(benchmark::State& state) {
    const bool withInterface = state.range(0) != 0;
    bench::X11SettledDaemon desktop;
    if (const char* failed = desktop.start(withInterface)) return state.SkipWithError(failed);
    const int pid = desktop.daemon->pid();
    Resident r;
    std::error_code ec;
    for (auto _ : state) {
        // Start-up's later work (the settings window after two seconds, the swipe's
        // pictures, the trim after it) is over by then.
        std::this_thread::sleep_for(std::chrono::seconds(8));
        r = resident(pid, std::filesystem::canonical(test::builtPath(ORVANE_DAEMON), ec).string());
        // ORVANE_BENCH_SMAPS=<path> keeps the whole map read, for ranking by mapping.
        if (const char* keep = std::getenv("ORVANE_BENCH_SMAPS"))
            std::ofstream(std::string(keep) + (withInterface ? ".interface" : ".headless"))
                << std::ifstream("/proc/" + std::to_string(pid) + "/smaps").rdbuf();
        state.SetIterationTime(1);
    }
    const auto mb = [](long long kb) { return static_cast<double>(kb) / 1024.0; };
    state.counters["rss_MB"] = mb(r.total);
    state.counters["anon_MB"] = mb(r.anonymous);
    state.counters["heap_MB"] = mb(r.heap);
    state.counters["program_MB"] = mb(r.program);
    state.counters["libs_MB"] = mb(r.libraries);
    state.counters["shm_MB"] = mb(r.sharedMemory);
    state.counters["fonts_MB"] = mb(r.fonts);
    state.counters["other_MB"] = mb(r.other);
    state.counters["voice_module"] = r.voiceModule ? 1 : 0;
    state.SetLabel(label(r));
}
BENCHMARK(BM_X11DaemonResidentMemory)
    ->ArgName("interface")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

}  // namespace
}  // namespace orvane
