/*
 * Draws shapes, gradients, shadows and images with Cairo straight into a Bitmap's memory, which
 * must outlive the Canvas. The path methods only add to the context's current path, and the fill
 * or stroke that follows uses it up. Changes of matrix or clip sit between a save and a restore;
 * for a group that pair is split over `beginGroup` and `endGroup`, so each begin needs its end.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>

#include "ShadowMasks.h"

namespace orvane::ui {

// The surface borrows the bitmap's bytes, and the caller must destroy it while they still exist.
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
    // Completes any drawing still pending, so the bitmap's bytes are final when the surface is
    // released.
    cairo_surface_flush(surface_);
    cairo_surface_destroy(surface_);
}

double Canvas::currentScale() const {
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    // The length of a transformed horizontal unit, so rotation does not matter: a scale of 2
    // turned by 90 degrees has xx 0 and yx 2, giving 2.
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
    // A 40 by 20 rectangle limits the radius to 10, where opposite arcs meet without overlapping.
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
    // A stroke straddles its path, so the path moves in by half the width to keep the outer edge
    // on `r`: with width 2, a 100 by 50 rectangle becomes 98 by 48 and a radius of 8 becomes 7.
    const double inset = width / 2;
    roundedRectPath({r.x + inset, r.y + inset, r.width - width, r.height - width}, radius - inset);
    cairo_stroke(cr_);
}

void Canvas::continuousRoundedRectPath(const ViewRect& r, double radius) {
    cairo_new_sub_path(cr_);
    // A radius of 10 gives 15.28, cut to 10 when the shorter side is 20.
    const double extent = std::clamp(radius * 1.528, 0.0, std::min(r.width, r.height) / 2);
    if (extent <= 0) {
        cairo_rectangle(cr_, r.x, r.y, r.width, r.height);
        return;
    }
    // Each corner: the quadrant |u|^4 + |v|^4 = extent^4 around a centre `extent` in from
    // both edges; its curvature is zero where it meets them. Sixteen chords per corner stay
    // under a device pixel from the curve at the radii and scales the views use.
    constexpr int chords = 16;
    struct Corner {
        double cx, cy, start;
    };
    // Clockwise on screen (y down), each corner from the end of one edge to the next.
    const Corner corners[] = {
        {r.maxX() - extent, r.y + extent, -M_PI / 2},
        {r.maxX() - extent, r.maxY() - extent, 0},
        {r.x + extent, r.maxY() - extent, M_PI / 2},
        {r.x + extent, r.y + extent, M_PI},
    };
    for (const auto& c : corners) {
        for (int i = 0; i <= chords; ++i) {
            const double angle = c.start + (M_PI / 2) * i / chords;
            const double cosine = std::cos(angle), sine = std::sin(angle);
            // The superellipse's radius at this angle, in the corner's own quadrant.
            const double u = std::sqrt(std::abs(cosine)), v = std::sqrt(std::abs(sine));
            const double x = c.cx + extent * u * (cosine < 0 ? -1 : 1);
            const double y = c.cy + extent * v * (sine < 0 ? -1 : 1);
            if (i == 0 && &c == &corners[0])
                cairo_move_to(cr_, x, y);
            else
                cairo_line_to(cr_, x, y);
        }
    }
    cairo_close_path(cr_);
}

void Canvas::ellipsePath(const ViewRect& r) {
    if (r.width <= 0 || r.height <= 0) return;
    cairo_new_sub_path(cr_);
    cairo_save(cr_);
    cairo_translate(cr_, r.x + r.width / 2, r.y + r.height / 2);
    cairo_scale(cr_, r.width / 2, r.height / 2);
    cairo_arc(cr_, 0, 0, 1, 0, 2 * M_PI);
    // The path keeps its shape, but undoing the scale now keeps a later stroke's line from being
    // stretched with it.
    cairo_restore(cr_);
    cairo_close_path(cr_);
}

void Canvas::fillPath(const Color& color) {
    setColor(color);
    cairo_fill(cr_);
}

void Canvas::fillPathWithGradient(ViewPoint from, ViewPoint to,
                                  const std::vector<GradientStop>& stops) {
    cairo_pattern_t* gradient = cairo_pattern_create_linear(from.x, from.y, to.x, to.y);
    for (const auto& stop : stops)
        cairo_pattern_add_color_stop_rgba(gradient, stop.offset, stop.color.red, stop.color.green,
                                          stop.color.blue, stop.color.alpha);
    cairo_set_source(cr_, gradient);
    cairo_fill(cr_);
    cairo_pattern_destroy(gradient);
}

void Canvas::strokePathInside(double width, const Color& color) {
    if (width <= 0) {
        // The path is dropped even when nothing is drawn, or it would join the next one.
        cairo_new_path(cr_);
        return;
    }
    cairo_save(cr_);
    // Half of a stroke falls outside the path and is clipped away, so a width of 3 is drawn as 6.
    // The clip must preserve the path for the stroke.
    cairo_clip_preserve(cr_);
    setColor(color);
    cairo_set_line_width(cr_, width * 2);
    cairo_stroke(cr_);
    cairo_restore(cr_);
}

void Canvas::setDash(const std::vector<double>& pattern, double offset) {
    // An empty pattern turns dashing off.
    cairo_set_dash(cr_, pattern.data(), static_cast<int>(pattern.size()), offset);
}

void Canvas::strokePath(double width, const Color& color) {
    if (width <= 0) {
        cairo_new_path(cr_);
        return;
    }
    setColor(color);
    cairo_set_line_width(cr_, width);
    cairo_stroke(cr_);
}

void Canvas::beginGroup(const ViewRect& bounds) {
    cairo_save(cr_);
    // The group's picture is as large as the clip: keep it to the whole device pixels that
    // the bounds touch.
    double x0 = bounds.x, y0 = bounds.y, x1 = bounds.maxX(), y1 = bounds.maxY();
    cairo_user_to_device(cr_, &x0, &y0);
    cairo_user_to_device(cr_, &x1, &y1);
    cairo_matrix_t matrix;
    cairo_get_matrix(cr_, &matrix);
    // The rectangle is in device pixels, so the matrix is set aside for it and put back before the
    // group begins. Bounds from 1.3 to 4.2 at scale 2 span 2.6 to 8.4 and clip to 2 to 9.
    cairo_identity_matrix(cr_);
    const double left = std::floor(std::min(x0, x1)), top = std::floor(std::min(y0, y1));
    cairo_rectangle(cr_, left, top, std::ceil(std::max(x0, x1)) - left,
                    std::ceil(std::max(y0, y1)) - top);
    cairo_clip(cr_);
    cairo_set_matrix(cr_, &matrix);
    cairo_push_group(cr_);
}

void Canvas::endGroup(double opacity) {
    cairo_pop_group_to_source(cr_);
    cairo_paint_with_alpha(cr_, std::clamp(opacity, 0.0, 1.0));
    cairo_restore(cr_);
}

void Canvas::drawShadow(const std::string& shape, const ViewRect& rect, double blur,
                        const Color& color,
                        const std::function<void(Canvas&, const ViewRect&)>& outline) {
    if (rect.width <= 0 || rect.height <= 0 || color.alpha <= 0) return;
    const double s = currentScale();
    if (s <= 0) return;
    // The mask is measured in device pixels: at scale 2, a 100 by 40 rectangle asks for 200 by 80.
    // The callback scales its canvas by `s` and divides the size back, so `outline` works in view
    // units.
    auto mask = ShadowMasks::forThisThread().mask(shape, rect.width * s, rect.height * s, blur * s,
                                                  [&](Canvas& maskCanvas, double w, double h) {
                                                      maskCanvas.scale(s, s);
                                                      outline(maskCanvas, {0, 0, w / s, h / s});
                                                  });
    // On whole device pixels, unscaled, the mask takes the compositor's fastest road; half a
    // pixel of a blurred shadow does not show.
    double x = rect.x, y = rect.y;
    cairo_user_to_device(cr_, &x, &y);
    cairo_surface_t* surface = surfaceFor(mask->coverage);
    cairo_save(cr_);
    cairo_identity_matrix(cr_);
    setColor(color);
    cairo_mask_surface(cr_, surface, std::round(x) - mask->padding, std::round(y) - mask->padding);
    cairo_restore(cr_);
    cairo_surface_destroy(surface);
}

void Canvas::drawBitmap(const Bitmap& image, const ViewRect& into, double alpha,
                        bool operatorOver) {
    if (image.empty() || into.width <= 0 || into.height <= 0) return;
    cairo_surface_t* source = surfaceFor(image);
    cairo_save(cr_);
    cairo_rectangle(cr_, into.x, into.y, into.width, into.height);
    // Confines the SOURCE operator, which would otherwise also replace pixels outside `into`.
    cairo_clip(cr_);
    cairo_translate(cr_, into.x, into.y);
    cairo_scale(cr_, into.width / image.width(), into.height / image.height());
    cairo_set_source_surface(cr_, source, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_BEST);
    cairo_set_operator(cr_, operatorOver ? CAIRO_OPERATOR_OVER : CAIRO_OPERATOR_SOURCE);
    cairo_paint_with_alpha(cr_, alpha);
    // Restoring drops the image from the context's source before the surface is released, so the
    // context keeps no hold on its bytes.
    cairo_restore(cr_);
    cairo_surface_destroy(source);
}

void Canvas::flush() {
    // Completes pending drawing so the bitmap's bytes can be read while the Canvas is still in
    // use.
    cairo_surface_flush(cairo_get_target(cr_));
}

}  // namespace orvane::ui
