#pragma once

#include <string>

#include "Geometry/TabDropZone.h"
#include "Model/Rect.h"

namespace orvane {

/// What dropping a tab at a point would do, and where the window would go.
struct TabDropResolution {
    std::string paneID;
    TabDropZone zone;
    /// The area to highlight: the place the dropped window would take.
    Rect previewRect;
    /// The candidate's whole frame.
    Rect containerFrame;

    bool operator==(const TabDropResolution&) const = default;
};

}  // namespace orvane
