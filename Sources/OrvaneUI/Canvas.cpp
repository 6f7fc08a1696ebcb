#include "Canvas.h"

#include <algorithm>
#include <cmath>

namespace orvane::ui {

cairo_surface_t* surfaceFor(Bitmap& bitmap) {
    return cairo_image_surface_create_for_data(
        bitmap.data(),
        bitmap.format() == Bitmap::Format::argb32 ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_A8,
        bitmap.width(), bitmap.height(), bitmap.stride());
}

cairo_surface_t* surfaceFor(const Bitmap& bitmap) {
    // Cairo only reads a source surface; the cast never leads to a write.
    return surfaceFor(const_cast<Bitmap&>(bitmap));
}

Canvas::Canvas(Bitmap& bitmap) : bitmap_(bitmap) {
    surface_ = surfaceFor(bitmap);
    cr_ = cairo_create(surface_);
}

Canvas::~Canvas() {
    cairo_destroy(cr_);
    cairo_surface_flush(surface_);
    cairo_surface_destroy(surface_);
}

double Canvas::currentScale() const {
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    return std::hypot(m.xx, m.yx);
}

void Canvas::setColor(const Color& c) {
    cairo_set_source_rgba(cr_, c.red, c.green, c.blue, c.alpha);
}

void Canvas::fillRect(const ViewRect& r, const Color& color) {
    setColor(color);
    cairo_rectangle(cr_, r.x, r.y, r.width, r.height);
    cairo_fill(cr_);
}

void Canvas::roundedRectPath(const ViewRect& r, double radius) {
    radius = std::clamp(radius, 0.0, std::min(r.width, r.height) / 2);
    cairo_new_sub_path(cr_);
    if (radius <= 0) {
        cairo_rectangle(cr_, r.x, r.y, r.width, r.height);
        return;
    }
    const double pi = M_PI;
    cairo_arc(cr_, r.maxX() - radius, r.y + radius, radius, -pi / 2, 0);
    cairo_arc(cr_, r.maxX() - radius, r.maxY() - radius, radius, 0, pi / 2);
    cairo_arc(cr_, r.x + radius, r.maxY() - radius, radius, pi / 2, pi);
    cairo_arc(cr_, r.x + radius, r.y + radius, radius, pi, 3 * pi / 2);
    cairo_close_path(cr_);
}

void Canvas::fillRoundedRect(const ViewRect& r, double radius, const Color& color) {
    setColor(color);
    roundedRectPath(r, radius);
    cairo_fill(cr_);
}

void Canvas::strokeRoundedRect(const ViewRect& r, double radius, double width, const Color& color) {
    setColor(color);
    cairo_set_line_width(cr_, width);
    const double inset = width / 2;
    roundedRectPath({r.x + inset, r.y + inset, r.width - width, r.height - width}, radius - inset);
    cairo_stroke(cr_);
}

void Canvas::drawBitmap(const Bitmap& image, const ViewRect& into, double alpha,
                        bool operatorOver) {
    if (image.empty() || into.width <= 0 || into.height <= 0) return;
    cairo_surface_t* source = surfaceFor(image);
    cairo_save(cr_);
    cairo_rectangle(cr_, into.x, into.y, into.width, into.height);
    cairo_clip(cr_);
    cairo_translate(cr_, into.x, into.y);
    cairo_scale(cr_, into.width / image.width(), into.height / image.height());
    cairo_set_source_surface(cr_, source, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_BEST);
    cairo_set_operator(cr_, operatorOver ? CAIRO_OPERATOR_OVER : CAIRO_OPERATOR_SOURCE);
    cairo_paint_with_alpha(cr_, alpha);
    cairo_restore(cr_);
    cairo_surface_destroy(source);
}

void Canvas::flush() {
    cairo_surface_flush(cairo_get_target(cr_));
}

}  // namespace orvane::ui
