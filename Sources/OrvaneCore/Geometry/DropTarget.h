#pragma once

#include <cstdint>
#include <optional>

#include "Model/DropZoneKind.h"
#include "Model/Rect.h"
#include "Model/SplitEdge.h"

namespace orvane {

/// Where a dragged window would land: beside the window under the pointer, or in its tabs.
struct DropTarget {
    uint32_t targetWindowID = 0;
    DropZoneKind kind = DropZoneKind::tab();
    Rect previewRect;  ///< the half of the target the window would take, or all of it for a tab
    std::optional<SplitEdge> splitEdge;  ///< absent for a tab drop

    bool operator==(const DropTarget&) const = default;
};

}  // namespace orvane
