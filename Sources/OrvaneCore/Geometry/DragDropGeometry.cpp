/*
 * Turns pointer positions into drop targets and split ratios, and a pane tree into the handles
 * that can be dragged. The handles are found by dividing the bounds down the tree with the layout
 * engine's own division. Each handle carries the rectangle of its split, so a later drag can be
 * turned into a ratio without the tree. Drops are resolved separately, from window frames alone.
 */
#include "Geometry/DragDropGeometry.h"

#include <algorithm>

#include "Geometry/PaneLayoutEngine.h"

namespace orvane {
namespace {

void collectDividers(const PaneNode& node, const Rect& r, double gap,
                     std::vector<DividerHandle>& out) {
    const PaneSplit* split = node.splitIfAny();
    if (!split) return;
    const auto division = PaneLayoutEngine::divide(r, split->axis, split->ratio, gap);
    // A narrow gap still gives a handle that can be grabbed: a gap of 2 makes it 6 thick, a gap of
    // 10 makes it 10. It starts where the first child ends.
    const double thickness = std::max(gap, DragDropGeometry::minimumHandleThickness);
    const Rect frame = split->axis == SplitAxis::horizontal
                           ? Rect{r.x + division.firstExtent, r.y, thickness, r.height}
                           : Rect{r.x, r.y + division.firstExtent, r.width, thickness};
    out.push_back(DividerHandle{split->id, split->axis, frame, r});
    // Each child gets its own part of the rectangle, so a nested handle spans only its subtree.
    collectDividers(*split->first, division.first, gap, out);
    collectDividers(*split->second, division.second, gap, out);
}

}  // namespace

std::optional<DropTarget> DragDropGeometry::resolveDrop(
    double pointX, double pointY, uint32_t draggedWindowID, bool optionKeyHeld,
    const std::map<uint32_t, Rect>& visibleFrames) {
    // The map runs in ascending window number, so where frames overlap or share an edge, the
    // lowest number wins.
    for (const auto& [windowID, frame] : visibleFrames) {
        if (windowID == draggedWindowID) continue;
        if (!(frame.x <= pointX && pointX <= frame.maxX() && frame.y <= pointY &&
              pointY <= frame.maxY()))
            continue;
        // Comes before the bands: with the key held, the whole frame is a tab target.
        if (optionKeyHeld) return DropTarget{windowID, DropZoneKind::tab(), frame, std::nullopt};
        // The divisor is at least 1, which avoids dividing by zero for an empty frame. With x 100
        // and width 1000, a pointer at 300 gives 0.2, a left split with a preview from 100 to 600.
        const double rx = (pointX - frame.x) / std::max(frame.width, 1.0);
        const double ry = (pointY - frame.y) / std::max(frame.height, 1.0);
        const double halfWidth = frame.width / 2;
        const double halfHeight = frame.height / 2;
        // The side bands win over the top and bottom bands.
        if (rx <= edgeFraction) {
            return DropTarget{windowID, DropZoneKind::split(SplitAxis::horizontal),
                              Rect{frame.x, frame.y, halfWidth, frame.height}, SplitEdge::left};
        }
        if (rx >= farFraction) {
            return DropTarget{windowID, DropZoneKind::split(SplitAxis::horizontal),
                              Rect{frame.x + halfWidth, frame.y, halfWidth, frame.height},
                              SplitEdge::right};
        }
        if (ry <= edgeFraction) {
            return DropTarget{windowID, DropZoneKind::split(SplitAxis::vertical),
                              Rect{frame.x, frame.y, frame.width, halfHeight}, SplitEdge::top};
        }
        if (ry >= farFraction) {
            return DropTarget{windowID, DropZoneKind::split(SplitAxis::vertical),
                              Rect{frame.x, frame.y + halfHeight, frame.width, halfHeight},
                              SplitEdge::bottom};
        }
        return DropTarget{windowID, DropZoneKind::tab(), frame, std::nullopt};
    }
    return std::nullopt;
}

std::vector<DividerHandle> DragDropGeometry::dividers(const PaneNode& in, const Rect& bounds,
                                                      double gap) {
    std::vector<DividerHandle> handles;
    collectDividers(in, bounds, gap, handles);
    return handles;
}

double DragDropGeometry::ratioForDrag(double pointerX, double pointerY,
                                      const DividerHandle& handle) {
    const Rect& parent = handle.parentBounds;
    // The gap is not deducted. With a parent at x 100 and width 800, a pointer at 500 gives 0.5. A
    // pointer outside the parent gives a figure below 0 or above 1, which the clamp brings back
    // into range.
    const double ratio = handle.axis == SplitAxis::horizontal
                             ? (pointerX - parent.x) / std::max(parent.width, 1.0)
                             : (pointerY - parent.y) / std::max(parent.height, 1.0);
    return PaneLayoutEngine::clampedRatio(ratio);
}

}  // namespace orvane
