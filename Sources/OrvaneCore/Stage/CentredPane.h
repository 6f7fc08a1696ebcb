#pragma once

#include <cstdint>
#include <string>

#include "Model/Rect.h"

namespace orvane {

/// What is on stage on one display: the staged pane, the window it shows, where its
/// container lies (tab bar and window; the window alone without a bar) and the area the dim
/// covers (the display's visible frame). All rectangles are y down.
struct CentredPane {
    std::string displayUUID;
    std::string paneID;
    uint32_t windowID = 0;
    Rect containerFrame;
    Rect dimFrame;
    bool isFloating = false;  ///< the staged pane is the layout's floating container

    bool operator==(const CentredPane&) const = default;
};

}  // namespace orvane
