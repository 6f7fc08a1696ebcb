#include "Overview/OverviewPageView.h"

#include <cairo.h>

namespace orvane {

void OverviewPageView::freeze(double scale) {
    if (picture_) return;
    // The picture of the page in place, whatever its shift now.
    const ui::LayerTransform shift = layer().transform;
    updateLayer([](ui::Layer& layer) { layer.transform = {}; });
    picture_ = ui::renderView(*this, scale);
    updateLayer([&](ui::Layer& layer) { layer.transform = shift; });
    for (const auto& view : subviews()) {
        if (view->isHidden()) continue;
        view->setHidden(true);
        hidden_.push_back(view);
    }
}

void OverviewPageView::thaw() {
    if (!picture_) return;
    picture_.reset();
    for (const auto& weak : hidden_)
        if (auto view = weak.lock()) view->setHidden(false);
    hidden_.clear();
    setNeedsDisplay();
}

bool OverviewPageView::mouse(const ui::MouseEvent& event) {
    using K = ui::MouseEvent::Kind;
    if (event.kind == K::down) holding_ = isFrozen();
    const bool taken = holding_;
    if (event.kind == K::up) holding_ = false;
    return taken;
}

void OverviewPageView::draw(ui::Canvas& canvas) {
    if (!picture_) return;
    // A pure shift of a picture at the window's scale: the nearest pixel is exact enough and
    // the cheapest to paint.
    cairo_t* cr = canvas.cairo();
    cairo_surface_t* source = ui::surfaceFor(*picture_);
    const ui::ViewRect b = bounds();
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, b.width, b.height);
    cairo_clip(cr);
    cairo_scale(cr, b.width / picture_->width(), b.height / picture_->height());
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_FAST);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(source);
}

}  // namespace orvane
