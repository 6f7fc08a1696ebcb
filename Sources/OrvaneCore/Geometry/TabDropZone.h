#pragma once

#include <optional>

#include "Model/SplitEdge.h"

namespace orvane {

/// What dropping a dragged tab on a pane would do: split the pane on an edge and put the
/// window in the new half, or join the pane's tabs.
struct TabDropZone {
    /// None: join.
    std::optional<SplitEdge> edge;

    static constexpr TabDropZone split(SplitEdge edge) { return {edge}; }
    static constexpr TabDropZone join() { return {}; }
    bool isJoin() const { return !edge.has_value(); }
    bool operator==(const TabDropZone&) const = default;
};

}  // namespace orvane
