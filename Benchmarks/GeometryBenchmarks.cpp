/*
 * Times PaneLayoutEngine::computeLayout on a generated balanced tree of 64 panes with four windows
 * each, and on a small hand-written tree of four panes. The tree and the visible rectangle are
 * built before the timed loop, so a pass covers the layout computation and the release of its
 * result. One window counter runs by reference through the whole recursion, which keeps window ids
 * distinct across the panes.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "Geometry/PaneLayoutEngine.h"

namespace orvane {
namespace {

// A balanced tree of `leafCount` panes (a power of two) with `tabsPerPane` windows each,
// the split axes alternating by depth.
PaneNode balancedTree(int leafCount, int tabsPerPane, uint32_t& nextWindow, int depth = 0) {
    // The recursion ends here. Halving is integer division, so a count of 3 would give two leaves,
    // and 0 would not reach this case at all.
    if (leafCount == 1) {
        std::vector<uint32_t> windows;
        for (int i = 0; i < tabsPerPane; ++i) windows.push_back(nextWindow++);
        // The counter has already moved on: with four tabs the first leaf holds windows 1000 to
        // 1003 and is named pane-1004.
        return PaneNode::leaf("pane-" + std::to_string(nextWindow), std::move(windows),
                              tabsPerPane / 2);
    }
    // Separate statements fix the numbering order; as arguments of one call the two halves could
    // be built in either order.
    PaneNode first = balancedTree(leafCount / 2, tabsPerPane, nextWindow, depth + 1);
    PaneNode second = balancedTree(leafCount / 2, tabsPerPane, nextWindow, depth + 1);
    return PaneNode::split("split-" + std::to_string(nextWindow),
                           depth % 2 == 0 ? SplitAxis::horizontal : SplitAxis::vertical, 0.5,
                           std::move(first), std::move(second));
}

DisplayLayout layoutWith(int leafCount, int tabsPerPane) {
    uint32_t nextWindow = 1000;
    DisplayLayout layout;
    layout.rootPane = balancedTree(leafCount, tabsPerPane, nextWindow);
    return layout;
}

void computeLayout(benchmark::State& bench, int leafCount, int tabsPerPane) {
    const DisplayLayout layout = layoutWith(leafCount, tabsPerPane);
    const Rect visible{0, 25, 5120, 2855};
    for (auto _ : bench) {
        auto resolved = PaneLayoutEngine::computeLayout(layout, visible);
        benchmark::DoNotOptimize(resolved);
    }
}

void computeLayoutTypical(benchmark::State& bench) {
    // Four panes, one of them with three tabs, as a display usually shows.
    DisplayLayout layout;
    layout.rootPane = PaneNode::split(
        "S", SplitAxis::horizontal, 0.5, PaneNode::leaf("A", {1, 2, 3}, 1),
        PaneNode::split("T", SplitAxis::vertical, 0.6, PaneNode::leaf("B", {4}),
                        PaneNode::split("U", SplitAxis::horizontal, 0.5, PaneNode::leaf("C", {5}),
                                        PaneNode::leaf("D", {6}))));
    const Rect visible{0, 25, 1920, 1055};
    for (auto _ : bench) {
        auto resolved = PaneLayoutEngine::computeLayout(layout, visible);
        benchmark::DoNotOptimize(resolved);
    }
}

BENCHMARK_CAPTURE(computeLayout, panes64_windows256, 64, 4)->Unit(benchmark::kMicrosecond);
BENCHMARK(computeLayoutTypical)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orvane
