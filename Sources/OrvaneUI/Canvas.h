#pragma once

#include <cairo.h>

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
