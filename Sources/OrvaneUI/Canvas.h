#pragma once

#include <cairo.h>

#include <functional>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "Color.h"

namespace orvane::ui {

/// A rectangle in a view's or a canvas's own space.
struct ViewRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double maxX() const { return x + width; }
    double maxY() const { return y + height; }
    bool contains(double px, double py) const {
        return px >= x && py >= y && px < x + width && py < y + height;
    }
    bool operator==(const ViewRect&) const = default;
};

struct ViewPoint {
    double x = 0;
    double y = 0;
    bool operator==(const ViewPoint&) const = default;
};

/// One colour of a gradient at `offset` (0 at its start point, 1 at its end).
struct GradientStop {
    double offset = 0;
    Color color;
};

/// Cairo drawing over a `Bitmap` (which must outlive the canvas). Units are pixels until a
/// caller scales; the origin is the bitmap's top-left, y down. The raw context stays
/// reachable for anything the helpers do not cover.
class Canvas {
  public:
    explicit Canvas(Bitmap& bitmap);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* cairo() { return cr_; }
    Bitmap& bitmap() { return bitmap_; }

    void save() { cairo_save(cr_); }
    void restore() { cairo_restore(cr_); }
    void translate(double x, double y) { cairo_translate(cr_, x, y); }
    void scale(double sx, double sy) { cairo_scale(cr_, sx, sy); }
    /// The horizontal scale of the current transformation (device pixels per unit).
    double currentScale() const;

    void setColor(const Color& color);
    void fillRect(const ViewRect& rect, const Color& color);
    /// A rounded-rectangle path; `radius` is clamped to half the shorter side.
    void roundedRectPath(const ViewRect& rect, double radius);
    void fillRoundedRect(const ViewRect& rect, double radius, const Color& color);
    void strokeRoundedRect(const ViewRect& rect, double radius, double width, const Color& color);
    /// A rounded-rectangle path with continuous corners: each corner is a superellipse
    /// quadrant that meets its edges without a jump in curvature, starting 1.528 × `radius`
    /// from the corner (clamped to half the shorter side), so it looks as round as a circular
    /// corner of `radius` without the visible kink where an arc meets a straight edge.
    void continuousRoundedRectPath(const ViewRect& rect, double radius);
    /// An ellipse path inscribed in `rect` (a circle when it is square).
    void ellipsePath(const ViewRect& rect);
    /// Fills the current path and clears it.
    void fillPath(const Color& color);
    /// Fills the current path with a linear gradient from `from` to `to` and clears it.
    void fillPathWithGradient(ViewPoint from, ViewPoint to, const std::vector<GradientStop>& stops);
    /// Strokes the current path `width` wide entirely inside its edge (so a stroked shape keeps
    /// its outer size) and clears it.
    void strokePathInside(double width, const Color& color);
    /// Dashes for the strokes that follow: lengths along the path, on and off in turn
    /// (empty: solid). Strokes have butt caps unless a caller sets others on the context.
    void setDash(const std::vector<double>& pattern, double offset = 0);
    /// Strokes the current path `width` wide, centred on its edge, and clears it.
    void strokePath(double width, const Color& color);
    /// What is drawn between `beginGroup` and `endGroup` is composited as one picture at
    /// `opacity`, so its overlapping parts do not show through one another. Groups nest;
    /// each begin needs its end.
    /// `bounds` (in this canvas's units) must hold all that the group draws.
    void beginGroup(const ViewRect& bounds);
    void endGroup(double opacity);
    /// A drop shadow of the shape `outline` draws in `rect` (with the rectangle's top-left as
    /// its origin, in this canvas's units), blurred by `blur` (the shadow's radius, in
    /// units) and tinted `color`. The blurred mask is kept per thread (`ShadowMasks`) under
    /// `shape`, which must name everything about the outline besides its size (a corner
    /// radius, say), with the size and blur at the device scale; so a scene redrawn every
    /// frame blurs each shape once. REQUIRES: a transformation without rotation or skew.
    void drawShadow(const std::string& shape, const ViewRect& rect, double blur, const Color& color,
                    const std::function<void(Canvas&, const ViewRect&)>& outline);
    /// Draws `image` scaled into `into` with `operatorOver` (false: the copy operator).
    void drawBitmap(const Bitmap& image, const ViewRect& into, double alpha = 1,
                    bool operatorOver = true);
    /// Flushes Cairo's pending work so the bitmap's bytes are current.
    void flush();

  private:
    Bitmap& bitmap_;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
};

/// A Cairo image surface over a bitmap's bytes (the caller destroys it).
cairo_surface_t* surfaceFor(Bitmap& bitmap);
cairo_surface_t* surfaceFor(const Bitmap& bitmap);

}  // namespace orvane::ui
