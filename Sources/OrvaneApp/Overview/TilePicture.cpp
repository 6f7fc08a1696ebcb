/*
 * Turns a captured surface into an image that is filtered once per drawn size and copied pixel for
 * pixel afterwards. The draw handler holds the frame and a shared cache, so both live as long as
 * the image. A draw reads the canvas matrix to learn its size in device pixels, refills the cache
 * if that size changed, then copies it to a rounded origin.
 */
#include "Overview/TilePicture.h"

#include <cairo.h>

#include <cmath>
#include <memory>

#include "Animation/LayerPictures.h"
#include "Bitmap.h"

namespace orvane {

namespace {

/// The picture filtered to its drawn size, made on the first draw at that size.
struct Resampled {
    ui::Bitmap pixels;
};

}  // namespace

ui::SharedImage TilePicture::image(const SharedSurfaceFrame& frame, double width, double height) {
    if (!frame || !frame->surface()) return nullptr;
    auto cache = std::make_shared<Resampled>();
    return std::make_shared<ui::Image>(
        width, height, ui::Image::DrawHandler([frame, width, height, cache](ui::Canvas& canvas) {
            cairo_t* cr = canvas.cairo();
            cairo_matrix_t m;
            cairo_get_matrix(cr, &m);
            // 200 points at scale 2 make 400 pixels. A flipped axis has a negative scale, so it
            // fails the lower limit and is painted directly.
            const double pw = width * m.xx, ph = height * m.yy;
            // Only a plain scale and shift lands on whole pixels; anything else filters.
            if (m.xy != 0 || m.yx != 0 || pw < 1 || ph < 1 || pw > 4096 || ph > 4096) {
                LayerPictures::paint(cr, *frame->surface(), {0, 0, width, height}, 1);
                return true;
            }
            const int w = static_cast<int>(std::lround(pw)), h = static_cast<int>(std::lround(ph));
            if (cache->pixels.width() != w || cache->pixels.height() != h) {
                cache->pixels = ui::Bitmap(w, h);
                cairo_surface_t* target = ui::surfaceFor(cache->pixels);
                cairo_t* into = cairo_create(target);
                LayerPictures::paint(into, *frame->surface(), {0, 0, double(w), double(h)}, 1);
                cairo_destroy(into);
                cairo_surface_flush(target);
                cairo_surface_destroy(target);
            }
            cairo_save(cr);
            // The cache is in device pixels, so the copy must bypass the canvas scale; an origin
            // of 10.4 becomes 10.
            cairo_identity_matrix(cr);
            const double x = std::round(m.x0), y = std::round(m.y0);
            cairo_surface_t* source = ui::surfaceFor(cache->pixels);
            cairo_set_source_surface(cr, source, x, y);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
            cairo_rectangle(cr, x, y, w, h);
            cairo_fill(cr);
            cairo_restore(cr);
            cairo_surface_destroy(source);
            return true;
        }));
}

}  // namespace orvane
