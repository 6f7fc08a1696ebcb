/*
 * Turns the outline points that PointerGeometry gives for a rectangle into one closed cairo
 * subpath, left on the canvas for the caller to paint.
 */
#include "PointerArrow.h"

#include "Showcase/PointerGeometry.h"

namespace orvane::showcase {

void PointerArrow::path(ui::Canvas& canvas, const ui::ViewRect& r) {
    const auto points = PointerGeometry::arrowOutline({r.x, r.y, r.width, r.height});
    cairo_t* cr = canvas.cairo();
    cairo_new_sub_path(cr);
    cairo_move_to(cr, points[0].x, points[0].y);
    for (std::size_t i = 1; i < points.size(); ++i) cairo_line_to(cr, points[i].x, points[i].y);
    cairo_close_path(cr);
}

}  // namespace orvane::showcase
