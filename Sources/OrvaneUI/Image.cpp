/*
 * Draws an image into a rectangle, either by handing its bitmap to the canvas or by running its
 * handler under a transform that maps the image's points onto that rectangle. A bitmap wins over a
 * handler.
 */
#include "Image.h"

namespace orvane::ui {

bool Image::draw(Canvas& canvas, const ViewRect& rect, double alpha) const {
    if (width_ <= 0 || height_ <= 0 || rect.width <= 0 || rect.height <= 0) return false;
    if (bitmap_) {
        canvas.drawBitmap(*bitmap_, rect, alpha);
        return true;
    }
    if (!draw_) return false;
    cairo_t* cr = canvas.cairo();
    cairo_save(cr);
    cairo_translate(cr, rect.x, rect.y);
    cairo_scale(cr, rect.width / width_, rect.height / height_);
    // The handler draws into a group that is then painted once at `alpha`; fading each shape
    // separately would let overlapping shapes show through one another.
    if (alpha < 1) cairo_push_group(cr);
    const bool drew = draw_(canvas);
    if (alpha < 1) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, alpha);
    }
    cairo_restore(cr);
    return drew;
}

}  // namespace orvane::ui
