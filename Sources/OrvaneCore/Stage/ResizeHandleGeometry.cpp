/*
 * Places the resize handles around a container and turns a drag of one of them into a requested
 * size. Both halves share the edge bits: a handle carries the edges it drags, and the size
 * calculation reads those bits to choose each axis's direction.
 */
#include "Stage/ResizeHandleGeometry.h"

#include <algorithm>

namespace orvane {

std::array<ResizeHandleGeometry::Handle, 8> ResizeHandleGeometry::handles(const Rect& c) {
    // Below 22 pt the insets would make the length negative, so it stops at zero: a container 20
    // pt high gets side handles of no height, while its corners keep their full size.
    const double sideHeight = std::max(c.height - 2 * sideInset, 0.0);
    const double sideWidth = std::max(c.width - 2 * sideInset, 0.0);
    const double inside = thickness - outside;
    const double cornerInside = corner - outside;
    return {{
        {left, {c.x - outside, c.y + sideInset, thickness, sideHeight}},
        {right, {c.maxX() - inside, c.y + sideInset, thickness, sideHeight}},
        {top, {c.x + sideInset, c.y - outside, sideWidth, thickness}},
        {bottom, {c.x + sideInset, c.maxY() - inside, sideWidth, thickness}},
        {left | top, {c.x - outside, c.y - outside, corner, corner}},
        {right | top, {c.maxX() - cornerInside, c.y - outside, corner, corner}},
        {left | bottom, {c.x - outside, c.maxY() - cornerInside, corner, corner}},
        {right | bottom, {c.maxX() - cornerInside, c.maxY() - cornerInside, corner, corner}},
    }};
}

ResizeHandleGeometry::Size ResizeHandleGeometry::resized(int32_t edges, const Rect& start,
                                                         double startX, double startY,
                                                         double pointerX, double pointerY) {
    // An axis without an edge bit gets factor 0 and keeps its starting size. Dragging the left
    // edge from x 100 to 90 gives -10 * 2 * -1, so the width grows by 20.
    const double sx = (edges & right) ? 1 : (edges & left) ? -1 : 0;
    const double sy = (edges & bottom) ? 1 : (edges & top) ? -1 : 0;
    // Screen y grows upward: a pointer moving down (smaller y) pulls the bottom edge down.
    return {start.width + (pointerX - startX) * 2 * sx,
            start.height + (startY - pointerY) * 2 * sy};
}

}  // namespace orvane
