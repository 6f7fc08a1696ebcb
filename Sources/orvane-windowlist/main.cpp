// orvane-windowlist: the window-list helper the main program starts beside itself. It
// takes no arguments, reads no environment and prints nothing besides its replies.

#include <unistd.h>

#include <memory>

#include "Null/NullDesktop.h"
#include "WindowListHelper.h"

namespace {

using namespace orvane::platform;

/// The window server this helper lists. The X11 desktop is plugged in here once its
/// backend exists (the build defines ORVANE_WINDOWLIST_X11 when it links that backend):
/// it connects to the X server the platform library finds, and the null desktop, which
/// answers "no list" (an empty array on the pipe), stays the answer when there is none.
std::unique_ptr<WindowServer> makeWindowServer() {
#ifdef ORVANE_WINDOWLIST_X11
    // if (auto desktop = X11Desktop::connect()) return desktop;
#endif
    return std::make_unique<NullDesktop>(static_cast<Pid>(::getpid()));
}

}  // namespace

int main() {
    auto server = makeWindowServer();
    return WindowListHelper::serve(STDIN_FILENO, STDOUT_FILENO, *server);
}
