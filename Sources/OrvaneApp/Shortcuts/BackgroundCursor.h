#pragma once

#include "WindowServer.h"

namespace orvane {

/// Asks the window server to let the program set the cursor while another application is
/// active. Where the server has no such switch it does nothing (X lets any client set the
/// cursor over its own windows).
struct BackgroundCursor {
    static void enable(platform::WindowServer& windowServer);
};

}  // namespace orvane
