#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "Geometry.h"
#include "Model/Rect.h"
#include "Windows/ListedWindow.h"

namespace orvane {

/// Where the window list says the other applications' ordinary windows are: what the
/// comparison of the real desktop with the model reads. Our own windows and windows of
/// other layers (panels, menus, the Dock) are left out.
struct LiveWindowSnapshot {
    /// On-screen windows, width and height made positive.
    std::map<uint32_t, Rect> onScreen;
    /// Every window still listed, on screen or not.
    std::set<uint32_t> existing;

    static LiveWindowSnapshot from(const std::vector<ListedWindow>& rows, platform::Pid ownPid);
};

}  // namespace orvane
