#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "Geometry/DividerHandle.h"
#include "Geometry/DropTarget.h"
#include "Model/PaneNode.h"
#include "Model/Rect.h"

namespace orvane {

/// Drop targets while a window is dragged over others, and the divider handles that
/// resize splits. Display-bounds coordinates, y down.
struct DragDropGeometry {
    /// The share of a window's width or height, from either side, that makes a split drop.
    static constexpr double edgeFraction = 0.22;
    /// One minus `edgeFraction`, written out so that a point exactly on 78 % is in the band.
    static constexpr double farFraction = 0.78;
    static constexpr double minimumHandleThickness = 6;

    /// The drop under the point, over any window but the dragged one; absent over none.
    static std::optional<DropTarget> resolveDrop(double pointX, double pointY,
                                                 uint32_t draggedWindowID, bool optionKeyHeld,
                                                 const std::map<uint32_t, Rect>& visibleFrames);
    /// A handle for every split of the tree, the split's own before those of its children.
    static std::vector<DividerHandle> dividers(const PaneNode& in, const Rect& bounds, double gap);
    /// The ratio for the handle's split with the pointer at that position: its share of the
    /// whole parent rectangle, clamped like every split ratio.
    static double ratioForDrag(double pointerX, double pointerY, const DividerHandle& handle);
};

}  // namespace orvane
