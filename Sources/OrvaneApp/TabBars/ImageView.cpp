/*
 * Fits an image into the view and draws it, either as it is or, for a template with a tint, as a
 * shape filled with that colour. The setters request a redraw only when the value changes.
 */
#include "TabBars/ImageView.h"

#include <algorithm>
#include <cmath>

namespace orvane {

void ImageView::setImage(ui::SharedImage image) {
    if (image == image_) return;
    image_ = std::move(image);
    setNeedsDisplay();
}

void ImageView::setTint(std::optional<ui::Color> tint) {
    if (tint == tint_) return;
    tint_ = tint;
    setNeedsDisplay();
}

ui::ViewRect ImageView::imageRect() const {
    // Also prevents a division by zero below.
    if (!image_ || image_->width() <= 0 || image_->height() <= 0) return {};
    const double w = frame().width, h = frame().height;
    // The smaller ratio keeps the proportions: a 100 by 50 image in a 40 by 40 view scales by 0.4
    // to 40 by 20, at (0, 10).
    double scale = std::min(w / image_->width(), h / image_->height());
    if (!scalesUp_) scale = std::min(scale, 1.0);
    const double iw = image_->width() * scale, ih = image_->height() * scale;
    return {(w - iw) * 0.5, (h - ih) * 0.5, iw, ih};
}

void ImageView::draw(ui::Canvas& canvas) {
    if (!image_) return;
    const ui::ViewRect rect = imageRect();
    if (!image_->isTemplate() || !tint_) {
        image_->draw(canvas, rect);
        return;
    }
    cairo_t* cr = canvas.cairo();
    // The group is as large as the clip: without this one, a window-sized surface.
    cairo_save(cr);
    // Rounded outwards to whole units so that partly covered edges are not cut off.
    cairo_rectangle(cr, std::floor(rect.x), std::floor(rect.y),
                    std::ceil(rect.maxX()) - std::floor(rect.x),
                    std::ceil(rect.maxY()) - std::floor(rect.y));
    cairo_clip(cr);
    cairo_push_group(cr);
    image_->draw(canvas, rect);
    cairo_pattern_t* shape = cairo_pop_group(cr);
    canvas.setColor(*tint_);
    // Paints the tint through the group's alpha, so the image's own colours do not show. The
    // popped pattern belongs to this code and must be destroyed.
    cairo_mask(cr, shape);
    cairo_pattern_destroy(shape);
    cairo_restore(cr);
}

}  // namespace orvane
