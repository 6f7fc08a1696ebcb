#pragma once

#include <string>
#include <vector>

#include "Geometry/TabDropZone.h"
#include "Model/Rect.h"

namespace orvane {

/// One pane a dragged tab could be dropped on. Display-bounds coordinates, y down.
struct TabDropCandidate {
    std::string paneID;
    Rect frame;
    /// The pane the tab was dragged out of.
    bool isSource = false;
    int windowCount = 0;

    /// The four splits in edge order, then join; the source pane never joins itself, and a
    /// source pane holding fewer than two windows accepts nothing.
    std::vector<TabDropZone> availableZones() const;
    bool operator==(const TabDropCandidate&) const = default;
};

}  // namespace orvane
