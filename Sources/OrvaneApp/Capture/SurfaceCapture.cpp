/*
 * Produces surface frames from three sources: a screenshot by the capture service, a drawing
 * callback, or an image. The image path is built on the drawing path, which owns the locking and
 * the cairo objects. Failure is a null frame throughout, handed to the completion for a screenshot
 * and returned for the other two.
 */
#include "Capture/SurfaceCapture.h"

#include <algorithm>
#include <cmath>

#include "Bitmap.h"
#include "Canvas.h"

namespace orvane::SurfaceCapture {

namespace {

/// A side's pixel count: the integer part, at least 1; none when not finite or too large.
std::optional<int> side(double value) {
    // Tested first because NaN would pass the size comparison below.
    if (!std::isfinite(value)) return std::nullopt;
    const double whole = std::trunc(value);
    if (whole > maximumSide) return std::nullopt;
    // A side of 1920.9 gives 1920, while 0.4 and negative values give 1.
    return std::max(1, static_cast<int>(std::max(0.0, whole)));
}

}  // namespace

void capture(platform::CaptureService& service, const platform::CaptureRequest& request,
             FrameCompletion completion) {
    service.screenshot(
        request, [completion = std::move(completion)](platform::SharedCaptureSample sample) {
            if (!sample || !sample->surface) {
                completion(nullptr);
                return;
            }
            // Copied out before the sample is moved, as the order in which the arguments below are
            // evaluated is not fixed.
            auto surface = sample->surface;
            completion(std::make_shared<SurfaceFrame>(std::move(sample), std::move(surface)));
        });
}

SharedSurfaceFrame drawing(platform::Size pixelSize, const std::optional<std::string>& colorSpace,
                           const Draw& draw) {
    const auto width = side(pixelSize.width);
    const auto height = side(pixelSize.height);
    if (!width || !height) return nullptr;
    auto surface = platform::Surface::make(*width, *height);
    if (!surface) return nullptr;
    if (!surface->lockForWriting()) return nullptr;
    // Cairo paints straight into the surface's memory, so the surface stays locked until the cairo
    // target is destroyed.
    cairo_surface_t* target = cairo_image_surface_create_for_data(
        surface->baseAddress(), CAIRO_FORMAT_ARGB32, *width, *height, surface->bytesPerRow());
    if (cairo_surface_status(target) != CAIRO_STATUS_SUCCESS) {
        // Cairo reports failure through an error object, not a null pointer, so the status is
        // checked and the object is still released.
        cairo_surface_destroy(target);
        surface->unlockForWriting();
        return nullptr;
    }
    cairo_t* cr = cairo_create(target);
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(cr);
        cairo_surface_destroy(target);
        surface->unlockForWriting();
        return nullptr;
    }
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_BEST);
    draw(cr, *width, *height);
    cairo_destroy(cr);
    // Makes cairo finish any pending drawing into the memory before it is unlocked.
    cairo_surface_flush(target);
    cairo_surface_destroy(target);
    surface->setColorSpace(colorSpace ? *colorSpace : std::string("sRGB"));
    surface->unlockForWriting();
    return std::make_shared<SurfaceFrame>(nullptr, std::move(surface));
}

SharedSurfaceFrame surface(const ui::Image& image, platform::Size pixelSize) {
    if (!(image.width() > 0) || !(image.height() > 0)) return nullptr;
    const auto& bitmap = image.bitmap();
    // A bitmap is measured in its own pixels, because those are what the scale below is applied
    // to.
    const double w = bitmap ? bitmap->width() : image.width();
    const double h = bitmap ? bitmap->height() : image.height();
    if (!(w > 0) || !(h > 0)) return nullptr;
    return drawing(pixelSize, std::nullopt, [&](cairo_t* cr, int width, int height) {
        // The larger ratio fills the frame and lets the excess fall outside evenly on both sides.
        // An image of 400 by 300 in a frame of 200 by 200 takes max(0.5, 0.667), becomes about 267
        // by 200 and starts at x = -33.
        const double scale = std::max(width / w, height / h);
        const ui::ViewRect into{(width - scale * w) / 2, (height - scale * h) / 2, scale * w,
                                scale * h};
        if (bitmap) {
            cairo_surface_t* source = ui::surfaceFor(*bitmap);
            cairo_save(cr);
            cairo_translate(cr, into.x, into.y);
            cairo_scale(cr, scale, scale);
            cairo_set_source_surface(cr, source, 0, 0);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BEST);
            cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_NONE);
            cairo_paint(cr);
            cairo_restore(cr);
            cairo_surface_destroy(source);
            return;
        }
        // A drawn image paints through a canvas; it draws into a bitmap of the frame's size
        // that is then laid over the frame.
        ui::Bitmap scratch(width, height);
        {
            ui::Canvas canvas(scratch);
            image.draw(canvas, into);
        }
        // The scratch bitmap already has the frame's size and placement, so it is laid at the
        // origin unscaled.
        cairo_surface_t* source = ui::surfaceFor(scratch);
        cairo_set_source_surface(cr, source, 0, 0);
        cairo_paint(cr);
        cairo_surface_destroy(source);
    });
}

}  // namespace orvane::SurfaceCapture
