#pragma once

#include <cstdint>
#include <tuple>

#include "Codec/JSONField.h"
#include "Model/Rect.h"

namespace orvane {

/// One window's picture inside an Overview card.
struct OverviewTile {
    uint32_t windowID = 0;
    int64_t index = 0;  ///< position among the card's windows, 0 for the first tab
    Rect frame;         ///< where the picture is drawn, in display-bounds points

    bool operator==(const OverviewTile&) const = default;

    static constexpr auto jsonFields() {
        return std::tuple{jsonField("windowID", &OverviewTile::windowID),
                          jsonField("index", &OverviewTile::index),
                          jsonField("frame", &OverviewTile::frame)};
    }
};

}  // namespace orvane
