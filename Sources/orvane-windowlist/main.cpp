// orvane-windowlist: the window-list helper the main program starts beside itself. It
// takes no arguments, reads no environment of its own and prints nothing besides its
// replies.

#include <unistd.h>

#include <memory>
#include <thread>

#include "Null/NullDesktop.h"
#include "WindowListHelper.h"
#ifdef ORVANE_WINDOWLIST_X11
#include "Posix/PosixRuntime.h"
#include "X11/X11Desktop.h"
#include "X11/X11SettledWindowList.h"
#endif

namespace {

using namespace orvane::platform;

int serveNullDesktop() {
    NullDesktop desktop(static_cast<Pid>(::getpid()));
    return WindowListHelper::serve(STDIN_FILENO, STDOUT_FILENO, desktop);
}

}  // namespace

/// Lists the X server the platform library finds ($DISPLAY); with none, the null desktop
/// answers "no list" (an empty array on the pipe). The X11 desktop posts its events to the
/// main queue, so the main loop runs here to drain them while the request loop runs on a
/// thread of its own and ends the loop when the pipe closes.
int main() {
#ifdef ORVANE_WINDOWLIST_X11
    PosixRuntime runtime;
    auto connected = X11Desktop::connect(runtime);
    if (connected.ok()) {
        std::unique_ptr<X11Desktop> desktop = std::move(connected).value();
        X11SettledWindowList rows(*desktop);
        int status = 0;
        std::thread requests([&] {
            status = WindowListHelper::serve(STDIN_FILENO, STDOUT_FILENO, rows);
            runtime.mainQueue().async([&runtime] { runtime.stopMainLoop(); });
        });
        runtime.runMainLoop();
        requests.join();
        return status;
    }
#endif
    return serveNullDesktop();
}
