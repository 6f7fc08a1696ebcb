#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace orvane {

/// Where a window sits in the layouts shown now.
struct PaneLocation {
    std::string displayUUID;  ///< the display whose shown layout holds the window
    std::string paneID;       ///< the leaf holding it
    int64_t index = 0;        ///< its first position among the leaf's tabs
    int64_t activeIndex = 0;  ///< the leaf's active index, clamped into range
    std::optional<std::string> zoomedPaneID;
    std::optional<std::string> centeredPaneID;
    bool isFloating = false;     ///< the leaf is the layout's floating container
    bool floatingShown = false;  ///< the layout's floating container is on screen

    bool operator==(const PaneLocation&) const = default;
};

}  // namespace orvane
