// The window-list helper's request loop over a simulated desktop, for the tests and the
// benchmarks: the real helper code in a real process, with rows to list. Without
// arguments (as the window-list service starts it) the desktop holds 300 windows of 20
// applications on two displays, a fifth of them minimised.
//   --windows N       N windows instead
//   --title-bytes B   every title B bytes long
//   --invalid-title   titles that are not UTF-8

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "Sim/ManualRuntime.h"
#include "Sim/SimDesktop.h"
#include "WindowListHelper.h"

using namespace orvane;
using namespace orvane::platform;

int main(int argc, char** argv) {
    int windows = 300;
    std::size_t titleBytes = 0;
    bool invalidTitle = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--windows" && i + 1 < argc)
            windows = std::atoi(argv[++i]);
        else if (argument == "--title-bytes" && i + 1 < argc)
            titleBytes = std::strtoull(argv[++i], nullptr, 10);
        else if (argument == "--invalid-title")
            invalidTitle = true;
    }

    ManualRuntime runtime;
    SimDesktop desktop(runtime);
    desktop.addDisplay({});
    desktop.addDisplay({.bounds = {1440, 0, 1920, 1080}});
    std::vector<Pid> apps;
    for (int a = 0; a < 20; ++a)
        apps.push_back(desktop.launchApp({.bundleID = "com.example.app" + std::to_string(a),
                                          .name = "App " + std::to_string(a)}));
    for (int w = 0; w < windows; ++w) {
        std::string title = "Document " + std::to_string(w);
        if (titleBytes > 0) title.resize(titleBytes, 'x');
        if (invalidTitle) title += "\xFF\xFE";
        desktop.openWindow({.pid = apps[static_cast<std::size_t>(w % 20)],
                            .frame = {double(w % 2 ? 1500 : 40) + w, 40.0 + w, 800, 600},
                            .title = std::move(title),
                            .minimized = w % 5 == 0});
    }
    runtime.drain();
    return WindowListHelper::serve(STDIN_FILENO, STDOUT_FILENO, desktop);
}
