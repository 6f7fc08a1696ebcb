#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Geometry/TabBarSpec.h"
#include "Model/Rect.h"

namespace orvane {

/// Where the windows of a layout go: frames of the shown windows, the windows not shown,
/// the tab bars to draw and the pane shown centred, if any.
struct ResolvedPaneLayout {
    std::map<uint32_t, Rect> visibleWindowFrames;
    std::vector<uint32_t> hiddenTabWindowIDs;  ///< ascending
    std::vector<TabBarSpec> tabBars;
    std::optional<std::string> centeredPaneID;

    static ResolvedPaneLayout empty() { return {}; }

    bool operator==(const ResolvedPaneLayout&) const = default;
};

}  // namespace orvane
