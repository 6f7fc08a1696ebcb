#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "Codec/JSONField.h"
#include "Model/SplitEdge.h"

namespace orvane {

/// Where a tab that vanished sat, or where an announced new tab of an app is to go.
/// `neighbourPaneID`, `edge` and `ratio` are set together or all absent.
struct ClosedTabSlot {
    std::string bundleID;
    std::string title;  ///< empty for an expected slot
    std::string workspaceID;
    std::string topologyKey;
    std::string displayUUID;
    std::string paneID;
    int64_t index = 0;
    std::optional<std::string> neighbourPaneID;  ///< leaf to split when the pane is gone
    std::optional<SplitEdge> edge;               ///< side of the neighbour the pane sat on
    std::optional<double> ratio;                 ///< share of the joining split's first child
    std::optional<bool> expected;                ///< true for a slot made by expectTab

    /// A copy whose neighbour, edge and ratio come from `other`.
    ClosedTabSlot withNeighbour(const ClosedTabSlot& other) const {
        ClosedTabSlot copy = *this;
        copy.neighbourPaneID = other.neighbourPaneID;
        copy.edge = other.edge;
        copy.ratio = other.ratio;
        return copy;
    }

    bool operator==(const ClosedTabSlot&) const = default;

    static constexpr auto jsonFields() {
        using S = ClosedTabSlot;
        return std::tuple{jsonField("bundleID", &S::bundleID),
                          jsonField("title", &S::title),
                          jsonField("workspaceID", &S::workspaceID),
                          jsonField("topologyKey", &S::topologyKey),
                          jsonField("displayUUID", &S::displayUUID),
                          jsonField("paneID", &S::paneID),
                          jsonField("index", &S::index),
                          jsonField("neighbourPaneID", &S::neighbourPaneID),
                          jsonField("edge", &S::edge),
                          jsonField("ratio", &S::ratio),
                          jsonField("expected", &S::expected)};
    }
};

}  // namespace orvane
