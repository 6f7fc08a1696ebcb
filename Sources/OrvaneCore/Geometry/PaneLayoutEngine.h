#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Codec/JSONReader.h"
#include "Geometry/ResolvedPaneLayout.h"
#include "Model/DisplayLayout.h"
#include "Model/PaneNode.h"
#include "Model/Rect.h"
#include "Model/SplitAxis.h"
#include "Model/SplitEdge.h"

namespace orvane {

struct OrvaneState;

/// Pure functions over pane trees: edits that never fail, the frame computation, and the
/// geometry of the centred stage and the floating container.
struct PaneLayoutEngine {
    static constexpr double defaultTabBarHeight = 30;
    static constexpr double defaultContainerInset = 4;
    static constexpr double defaultGap = 10;
    static constexpr double minimumRatio = 0.15;
    static constexpr double maximumRatio = 0.85;
    static constexpr double newSplitRatio = 0.5;

    static constexpr double defaultCenteredSize = 0.75;
    static constexpr double minimumCenteredShare = 0.5;
    static constexpr double maximumCenteredShare = 0.95;
    static constexpr double minimumCenteredWidth = 480;
    static constexpr double minimumCenteredHeight = 320;
    static constexpr double defaultFloatingSize = 0.6;
    /// Chrome around a remembered window size in the floating container: two insets across,
    /// the bar and two insets down.
    static constexpr double floatingChromeWidth = 2 * defaultContainerInset;
    static constexpr double floatingChromeHeight = defaultTabBarHeight + 2 * defaultContainerInset;

    /// A split ratio as it is laid out: into 0.15...0.85, a ratio that is not a number as 0.85.
    static double clampedRatio(double ratio);

    /// How a split divides its rectangle: the first child's extent along the axis and the
    /// two children's rectangles, `gap` apart.
    struct SplitDivision {
        double firstExtent = 0;
        Rect first;
        Rect second;
    };
    static SplitDivision divide(const Rect& rect, SplitAxis axis, double ratio, double gap);

    // Tree edits and queries.
    /// Takes out the first occurrence of the window in every leaf; absent when nothing is left.
    static std::optional<PaneNode> removeWindow(uint32_t windowID, const PaneNode& from);
    static std::optional<PaneNode> findLeaf(std::string_view id, const PaneNode& in);
    static PaneNode moveTab(const PaneNode& in, uint32_t windowID, std::string_view toPaneID,
                            std::optional<int64_t> insertIndex);
    static PaneNode selectTab(const PaneNode& in, std::string_view paneID, int64_t index);
    static PaneNode cycleTab(const PaneNode& in, std::string_view paneID, int64_t delta);
    static PaneNode reorderTab(const PaneNode& in, std::string_view paneID, int64_t fromIndex,
                               int64_t toIndex);
    static std::optional<PaneNode> splitPane(const PaneNode& in, std::string_view targetPaneID,
                                             const std::string& newPaneID, uint32_t windowID,
                                             SplitEdge edge);
    static PaneNode splitLeaf(const PaneNode& in, uint32_t containing, uint32_t newWindowID,
                              SplitAxis axis);
    static PaneNode addTab(const PaneNode& in, uint32_t targetWindowID, uint32_t newWindowID);
    static PaneNode resizeSplit(const PaneNode& in, std::string_view splitID, double ratio);
    /// Rewrites every leaf, the first child's before the second's: `edit` gives the new leaf,
    /// or nothing when the leaf goes. A split left with one child is replaced by it (its own
    /// identifier, axis and ratio are gone); absent when nothing is left.
    static std::optional<PaneNode> rewriteLeaves(
        const PaneNode& in, const std::function<std::optional<PaneLeaf>(const PaneLeaf&)>& edit);

    /// Splits one path from the root to a leaf may hold. Each split nests the JSON that
    /// carries the tree two levels deeper, and the documents that carry trees (the
    /// checkpoint, history entries, saved layouts, socket answers) wrap them in fewer than
    /// 16 more, so a tree within this bound reads back under the reader's nesting limit.
    static constexpr int64_t maximumSplitDepth = (JSONReader::maxDepth - 16) / 2;
    /// The most splits on one path from the root to a leaf: 0 for a leaf.
    static int64_t splitDepth(const PaneNode& in);

    static std::vector<uint32_t> allWindowIDs(const PaneNode& in);
    static std::vector<std::string> allLeafIDs(const PaneNode& in);
    /// The leaves of every tiled tree of the state; floating containers are left out.
    static std::set<std::string> allLeafIDs(const OrvaneState& in);
    static std::vector<int64_t> allLeafWindowCounts(const PaneNode& in);

    // Frames.
    static ResolvedPaneLayout computeLayout(const PaneNode& root, const Rect& in,
                                            double tabBarHeight, double containerInset, double gap,
                                            const std::optional<std::string>& zoomedPaneID,
                                            const std::optional<std::string>& centeredPaneID,
                                            const std::optional<Rect>& centeredFrame,
                                            int64_t tabBarFromTabs);
    /// The standard sizes with the zoom and centring of `layout`.
    static ResolvedPaneLayout computeLayout(const PaneNode& root, const Rect& in,
                                            const DisplayLayout& layout);
    /// The tiled tree and the floating container; absent when the layout has neither.
    static std::optional<ResolvedPaneLayout> computeLayout(const DisplayLayout& layout,
                                                           const Rect& in);

    // Centred stage and floating container.
    static Rect centeredRect(const Rect& in, double size);
    static Rect centeredRect(const Rect& in, double width, double height);
    /// Keeps a rectangle on the visible frame, at least 480 x 320 where the frame allows.
    static Rect clamp(const Rect& rect, const Rect& in);
    static Rect floatingRect(const Rect& in, const DisplayLayout& layout);

    // Size limits (PaneLayoutEngine+SizeLimits.cpp).
    /// A window's learned minimum size; 0 on an axis without one.
    struct MinimumSize {
        double width = 0;
        double height = 0;
        bool operator==(const MinimumSize&) const = default;
    };
    /// A window's learned maximum size; absent on an axis without one.
    struct MaximumSize {
        std::optional<double> width;
        std::optional<double> height;
        bool operator==(const MaximumSize&) const = default;
    };
    using MinimumSizes = std::map<uint32_t, MinimumSize>;
    using MaximumSizes = std::map<uint32_t, MaximumSize>;
    /// The tree with its split ratios bent so that panes get at least their windows'
    /// minimums and at most their maximums, as far as the space and the ratio bounds allow;
    /// unchanged when both tables are empty.
    static PaneNode enforceSizeLimits(const PaneNode& tree, const Rect& in,
                                      const MinimumSizes& minimums, const MaximumSizes& maximums,
                                      double tabBarHeight, double containerInset, double gap);
    /// The split whose divider a hand resize of a tiled window moved, and its new ratio.
    struct SplitResize {
        std::string splitID;
        double ratio = newSplitRatio;
        bool operator==(const SplitResize&) const = default;
    };
    static std::optional<SplitResize> inferSplitResize(const PaneNode& root, const Rect& bounds,
                                                       uint32_t windowID, const Rect& newFrame,
                                                       double gap);
};

}  // namespace orvane
