#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Model/DisplayInfo.h"
#include "Model/PaneNode.h"

namespace orvane {

/// Merges the pane trees of several displays into one tree of side-by-side columns for
/// one target display, keeping the left-to-right order of the panes.
struct LayoutCompaction {
    LayoutCompaction() = delete;

    /// A target display gets one column per full this many points of visible width.
    static constexpr double minimumColumnWidth = 1000;

    /// One display's input.
    struct Source {
        PaneNode tree;
        DisplayInfo display;
        std::optional<std::string> activePaneID;

        bool operator==(const Source&) const = default;
    };

    struct Compacted {
        PaneNode root;
        std::string activePaneID;

        bool operator==(const Compacted&) const = default;
    };

    /// One column per full 1000 points of the visible width; at least one.
    static int64_t maximumColumns(const DisplayInfo& on);
    /// Every window of the sources' trees in column panes of equal width; the first source
    /// decides the number of columns and the active pane. Nothing without a window.
    /// A window listed by several sources keeps only its first place.
    static std::optional<Compacted> compact(const std::vector<Source>& sources,
                                            const DisplayInfo& onto);
};

}  // namespace orvane
