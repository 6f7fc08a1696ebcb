#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Chrome/OverlayFrame.h"
#include "Geometry/TabBarSpec.h"
#include "Geometry/TabDropCandidate.h"
#include "Geometry/TabDropResolution.h"

namespace orvane {

/// What dropping a dragged tab at a point would do, from the bars and targets now shown: a
/// slot in a bar, a split or join zone of a pane, or another display. The drag's feedback
/// and its drop both ask it, so what is shown is what a release does. Display-bounds
/// coordinates, y down. Pure; any thread.
namespace TabDropSlot {
/// A bar takes the point this far beside it, above it and below it (over the top of its
/// pane's window), bounds inclusive.
inline constexpr double barSlackSide = 8, barSlackAbove = 16, barSlackBelow = 40;
/// Where the tab strip starts, right of the bar frame's left edge.
inline constexpr double stripInset = 45;
/// The gap the preview of a split leaves between the halves.
inline constexpr double splitGap = 10;

struct BarSlot {
    std::string paneID;
    TabBarSpec bar;
    /// 0 ... the bar's window count.
    int64_t insertIndex = 0;
    bool operator==(const BarSlot&) const = default;
};
struct ZoneSlot {
    TabDropCandidate candidate;
    TabDropResolution resolution;
    bool operator==(const ZoneSlot&) const = default;
};
struct DisplaySlot {
    std::string uuid;
    Rect frame;
    bool operator==(const DisplaySlot&) const = default;
};
using Hit = std::variant<BarSlot, ZoneSlot, DisplaySlot>;

/// What the tab bar manager shows; the references must outlive the call.
struct Scene {
    const std::map<std::string, TabBarSpec>& bars;
    const std::vector<SinglePaneTarget>& singlePanes;
    const std::vector<DisplayTarget>& displays;
    /// Horizontal scroll of each bar's strip; absent: 0.
    const std::map<std::string, double>& scrollOffsets;
    /// Tab edges of each bar's strip (`TabBarLayout::insertIndex`); absent: none.
    const std::map<std::string, std::vector<double>>& slotEdges;
};

/// A candidate per bar (its container, its window count), then one per single-window pane.
std::vector<TabDropCandidate> candidates(const Scene& scene, const std::string& sourcePaneID);
/// A bar's widened area first, then the first candidate containing the point (which decides
/// alone, none when it accepts nothing there), then a display other than the source bar's.
std::optional<Hit> resolve(const Scene& scene, const std::string& sourcePaneID, double x, double y);
}  // namespace TabDropSlot

}  // namespace orvane
