#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Model/PaneNode.h"

namespace orvane {

/// Carries the layouts of a workspace from one set of displays to another.
struct TopologyReconciler {
    /// One leaf of a pane tree, flattened.
    struct Leaf {
        std::string id;
        std::vector<uint32_t> windowIDs;
        int64_t activeIndex = 0;

        bool operator==(const Leaf&) const = default;
    };

    /// The leaves of a tree in tree order, the first child's before the second's.
    static std::vector<Leaf> leaves(const PaneNode& of);
};

}  // namespace orvane
