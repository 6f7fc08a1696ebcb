// What naming running applications after their desktop entries costs each scan of the
// running applications: one lookup per process against 300 installed entries.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "Posix/DesktopApplications.h"
#include "Posix/PosixProcesses.h"
#include "Sim/ManualRuntime.h"
#include "TestSupport/TemporaryDirectory.h"

namespace {

using namespace orvane;
using namespace orvane::platform;

// Writes the entries into a temporary folder and points the XDG variables at it. The variables
// belong to the whole process, so this must be built before the `DesktopApplications` that reads
// them. `XDG_DATA_HOME` names a folder that is never created, which keeps the user's own entries
// out of the measurement.
struct InstalledEntries {
    InstalledEntries() {
        const auto folder = root.path() / "usr" / "applications";
        std::filesystem::create_directories(folder);
        for (int i = 0; i < 300; ++i)
            testing::writeFileText(folder / ("org.example.App" + std::to_string(i) + ".desktop"),
                                   "[Desktop Entry]\nType=Application\nName=App " +
                                       std::to_string(i) + "\nExec=/bin/true --app " +
                                       std::to_string(i) + " %U\nStartupWMClass=App" +
                                       std::to_string(i) + "\n");
        ::setenv("XDG_DATA_HOME", (root.path() / "home").c_str(), 1);
        ::setenv("XDG_DATA_DIRS", (root.path() / "usr").c_str(), 1);
    }
    // Built before the constructor's body, which writes into it, and removed along with the
    // entries when the benchmark ends.
    testing::TemporaryDirectory root;
    ManualRuntime runtime;
    PosixProcesses processes{{}};
};

// App299 is the last entry written and the name matches its `StartupWMClass`, so this is a lookup
// that succeeds.
void BM_ProcessEntryByWindowClass(benchmark::State& state) {
    InstalledEntries installed;
    DesktopApplications applications(installed.runtime, installed.processes);
    applications.applicationFolders();  // the first read of the folders
    for (auto _ : state)
        benchmark::DoNotOptimize(
            applications.applicationOfProcess("App299", "app299", std::nullopt));
}
BENCHMARK(BM_ProcessEntryByWindowClass)->Unit(benchmark::kMicrosecond);

// Neither the names nor the shell's path belong to an installed entry, whose commands all run
// /bin/true, so this is the cost of a lookup that finds nothing.
void BM_ProcessEntryNotFound(benchmark::State& state) {
    InstalledEntries installed;
    DesktopApplications applications(installed.runtime, installed.processes);
    applications.applicationFolders();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            applications.applicationOfProcess("Unknown", "unknown", std::string("/bin/sh")));
}
BENCHMARK(BM_ProcessEntryNotFound)->Unit(benchmark::kMicrosecond);

void BM_ReadingTheEntries(benchmark::State& state) {
    InstalledEntries installed;
    for (auto _ : state) {
        // A new object each round, so that the folders are read again and nothing kept from an
        // earlier round can answer. Its construction and destruction are in the time too.
        DesktopApplications applications(installed.runtime, installed.processes);
        benchmark::DoNotOptimize(applications.applicationFolders());
    }
}
BENCHMARK(BM_ReadingTheEntries)->Unit(benchmark::kMillisecond);

}  // namespace
