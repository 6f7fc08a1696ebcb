#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "Codec/JSONField.h"
#include "Model/Rect.h"
#include "Overview/OverviewTile.h"

namespace orvane {

/// One card of the Overview: a pane of the tiled tree, the floating container, or a single
/// loose window (then without a pane identifier).
struct OverviewCard {
    std::optional<std::string> paneID;
    std::vector<uint32_t> windowIDs;  ///< tab order; one window for a loose card
    int64_t activeIndex = 0;          ///< already clamped into range
    Rect frame;
    std::vector<OverviewTile> tiles;  ///< one per window, in the order of `windowIDs`

    /// The window at `activeIndex`, the first window when the index is out of range, none
    /// for a card without windows.
    std::optional<uint32_t> activeWindowID() const {
        if (windowIDs.empty()) return std::nullopt;
        if (activeIndex >= 0 && activeIndex < static_cast<int64_t>(windowIDs.size()))
            return windowIDs[static_cast<std::size_t>(activeIndex)];
        return windowIDs.front();
    }

    bool operator==(const OverviewCard&) const = default;

    static constexpr auto jsonFields() {
        return std::tuple{jsonField("paneID", &OverviewCard::paneID),
                          jsonField("windowIDs", &OverviewCard::windowIDs),
                          jsonField("activeIndex", &OverviewCard::activeIndex),
                          jsonField("frame", &OverviewCard::frame),
                          jsonField("tiles", &OverviewCard::tiles)};
    }
};

}  // namespace orvane
