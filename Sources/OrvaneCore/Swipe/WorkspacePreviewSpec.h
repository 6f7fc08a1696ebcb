#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Model/Rect.h"

namespace orvane {

/// The windows a workspace that is not shown would show on one display, for composing its
/// picture before a swipe brings it in. `windows` is never empty: the tiled windows first,
/// then the free ones, each group in ascending window number.
struct WorkspacePreviewSpec {
    struct Window {
        uint32_t id = 0;
        /// Where the window would stand, in the model's display-bounds points (y down).
        Rect frame;
        bool operator==(const Window&) const = default;
    };

    std::string workspaceID;
    std::string displayUUID;
    std::vector<Window> windows;
    bool operator==(const WorkspacePreviewSpec&) const = default;
};

}  // namespace orvane
