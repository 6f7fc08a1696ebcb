// A small program on the POSIX runtime for the tests that need a real process: it reports
// on standard output what reached its main loop.
//   platform-probe signals   "ready", then "usr1" per SIGUSR1; SIGTERM prints "term",
//                            stops the loop, prints "stopped" and exits 0
//   platform-probe exit N    exits with status N from a main-queue task

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Posix/PosixProcesses.h"
#include "Posix/PosixRuntime.h"

using namespace orvane::platform;

int main(int argc, char** argv) {
    PosixRuntime runtime;
    PosixProcesses processes(std::vector<std::string>(argv, argv + argc));
    const std::string mode = argc > 1 ? argv[1] : "";
    auto say = [](const char* line) {
        std::printf("%s\n", line);
        std::fflush(stdout);
    };
    if (mode == "exit" && argc > 2) {
        const int status = std::atoi(argv[2]);
        runtime.mainQueue().async([&] { processes.exit(status); });
        runtime.runMainLoop();
        return 99;
    }
    auto usr1 =
        runtime.onSignal(SIGUSR1, [&] { say(runtime.onMainThread() ? "usr1" : "usr1 off main"); });
    auto term = runtime.onSignal(SIGTERM, [&] {
        say("term");
        runtime.stopMainLoop();
    });
    runtime.mainQueue().async([&] { say("ready"); });
    runtime.runMainLoop();
    say("stopped");
    return 0;
}
