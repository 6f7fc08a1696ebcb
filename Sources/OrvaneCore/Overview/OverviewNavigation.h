#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "Overview/OverviewTile.h"

namespace orvane {

/// Where the Overview's arrow keys move the keyboard selection among the tiles of one
/// display, and what Return activates.
struct OverviewNavigation {
    enum class Direction { left, right, up, down };

    /// The window to select next: the nearest tile in the direction, those level with the
    /// selected one first; the selected tile itself when none lies that way, or for no
    /// direction. A selection not among the tiles counts as the top-left tile. None only
    /// when there are no tiles.
    static std::optional<uint32_t> selection(const std::vector<OverviewTile>& tiles,
                                             std::optional<uint32_t> from,
                                             std::optional<Direction> moving);
};

}  // namespace orvane
