/*
 * Draws pictures held in shared surfaces or bitmaps into a Cairo context, and makes the small
 * blurred copies that are later stretched back to full size. Both `paint` overloads wrap their
 * pixels in a Cairo surface and hand it to one helper, which scales, clips, filters and then
 * releases it. `visibleBounds` measures a surface in its own pixels, the same coordinates in which
 * `paint` takes `only`. Surface bytes are read between a lock and its unlock, so anything pointing
 * at them must be finished before the unlock.
 */
#include "Animation/LayerPictures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Bitmap.h"
#include "Canvas.h"

namespace orvane::LayerPictures {

namespace {

/// Paints `source` (`pixelWidth` × `pixelHeight`) stretched over `into` at `alpha`, then
/// lets the source go.
void paintStretched(cairo_t* cr, cairo_surface_t* source, int pixelWidth, int pixelHeight,
                    const ui::ViewRect& into, double alpha, cairo_filter_t filter,
                    const std::optional<ui::ViewRect>& only = std::nullopt) {
    cairo_save(cr);
    // Clipped before the transform, while coordinates are still the caller's.
    cairo_rectangle(cr, into.x, into.y, into.width, into.height);
    cairo_clip(cr);
    cairo_translate(cr, into.x, into.y);
    // From here one unit is one source pixel, which is why `only` is given in source pixels: a
    // 200-pixel picture put into a width of 100 scales by 0.5. Both pixel sizes must be above
    // zero.
    cairo_scale(cr, into.width / pixelWidth, into.height / pixelHeight);
    if (only) {
        // A filtered pixel reaches its neighbours; two pixels of margin cover any stretch
        // the smooth filters make.
        cairo_rectangle(cr, only->x - 2, only->y - 2, only->width + 4, only->height + 4);
        // Intersects with the clip above, so the margin cannot spill outside `into`.
        cairo_clip(cr);
    }
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), filter);
    // Samples beyond the picture repeat its edge pixels; otherwise the filter would mix in
    // transparency and fade the borders.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    if (alpha >= 1)
        cairo_paint(cr);
    else
        cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
    // Comes after the restore, which puts back the context's earlier source pattern.
    cairo_surface_destroy(source);
}

}  // namespace

void paint(cairo_t* cr, const platform::Surface& surface, const ui::ViewRect& into, double alpha,
           const std::optional<ui::ViewRect>& only) {
    // Without the lock nothing is painted, and the caller is not told.
    if (!surface.lockReadOnly()) return;
    // Cairo only reads the bytes: the surface stays unchanged.
    cairo_surface_t* source = cairo_image_surface_create_for_data(
        const_cast<std::uint8_t*>(surface.baseAddress()), CAIRO_FORMAT_ARGB32, surface.width(),
        surface.height(), surface.bytesPerRow());
    paintStretched(cr, source, surface.width(), surface.height(), into, alpha, CAIRO_FILTER_GOOD,
                   only);
    // The Cairo source points straight into the surface's bytes, so the unlock waits until it has
    // been painted and released.
    surface.unlockReadOnly();
}

// Scans each row inwards from both ends and grows one rectangle around what it finds. None means
// either that all pixels are clear or that the lock failed.
std::optional<ui::ViewRect> visibleBounds(const platform::Surface& surface) {
    if (!surface.lockReadOnly()) return std::nullopt;
    // Premultiplied: a pixel adds nothing under any blend only when all four bytes are 0.
    int left = surface.width(), right = -1, top = -1, bottom = -1;
    for (int y = 0; y < surface.height(); ++y) {
        const auto* row =
            surface.baseAddress() + static_cast<std::size_t>(y) * surface.bytesPerRow();
        auto clear = [row](int x) {
            std::uint32_t v;
            std::memcpy(&v, row + static_cast<std::size_t>(x) * 4, 4);
            return v == 0;
        };
        int first = 0;
        while (first < surface.width() && clear(first)) ++first;
        if (first == surface.width()) continue;
        // Needs no lower bound: the pixel at `first` is not clear and stops the scan.
        int last = surface.width() - 1;
        while (clear(last)) --last;
        left = std::min(left, first);
        right = std::max(right, last);
        if (top < 0) top = y;
        bottom = y;
    }
    surface.unlockReadOnly();
    if (top < 0) return std::nullopt;
    // `right` and `bottom` are inclusive, hence the added 1: columns 3 to 7 give x = 3 and width =
    // 5.
    return ui::ViewRect{static_cast<double>(left), static_cast<double>(top),
                        static_cast<double>(right - left + 1),
                        static_cast<double>(bottom - top + 1)};
}

void paint(cairo_t* cr, const ui::Bitmap& bitmap, const ui::ViewRect& into, double alpha) {
    if (bitmap.empty()) return;
    paintStretched(cr, ui::surfaceFor(bitmap), bitmap.width(), bitmap.height(), into, alpha,
                   CAIRO_FILTER_BILINEAR);
}

// The handler keeps its own copy of the frame handle and reads the pixels when the image is drawn,
// not here.
ui::SharedImage image(const SharedSurfaceFrame& frame, double width, double height) {
    if (!frame || !frame->surface()) return nullptr;
    return std::make_shared<ui::Image>(
        width, height, ui::Image::DrawHandler([frame, width, height](ui::Canvas& canvas) {
            paint(canvas.cairo(), *frame->surface(), {0, 0, width, height}, 1);
            return true;
        }));
}

namespace {

/// One box-blur pass of `radius` along rows (`horizontal`) or columns, edges clamped.
void boxPass(std::vector<float>& pixels, int width, int height, int radius, bool horizontal) {
    const int length = horizontal ? width : height;
    const int lines = horizontal ? height : width;
    std::vector<float> line(static_cast<std::size_t>(length) * 4);
    const float scale = 1.0f / static_cast<float>(2 * radius + 1);
    for (int l = 0; l < lines; ++l) {
        auto at = [&](int i) -> float* {
            const int x = horizontal ? i : l, y = horizontal ? l : i;
            return &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
        };
        // The results overwrite the pixels in place, so the sums must read from an untouched copy
        // of the line.
        for (int i = 0; i < length; ++i)
            std::copy_n(at(i), 4, &line[static_cast<std::size_t>(i) * 4]);
        auto source = [&](int i) {
            return &line[static_cast<std::size_t>(std::clamp(i, 0, length - 1)) * 4];
        };
        // A running sum makes the cost per pixel independent of the radius. With radius 1 and
        // values 10, 20, 60 it starts at 10 + 10 + 20 = 40, then adds 60 and drops 10 for 90, then
        // again for 140; each is divided by 3.
        float sum[4] = {0, 0, 0, 0};
        for (int i = -radius; i <= radius; ++i)
            for (int c = 0; c < 4; ++c) sum[c] += source(i)[c];
        for (int i = 0; i < length; ++i) {
            float* out = at(i);
            for (int c = 0; c < 4; ++c) out[c] = sum[c] * scale;
            const float* add = source(i + radius + 1);
            const float* drop = source(i - radius);
            for (int c = 0; c < 4; ++c) sum[c] += add[c] - drop[c];
        }
    }
}

}  // namespace

// Shrinks by averaging, blurs the small copy, then rounds to bytes. `radius` is in the same units
// as `width`, the width the surface is shown at.
std::shared_ptr<const ui::Bitmap> blurredBitmap(const SurfaceFrame& frame, double width,
                                                double radius, int factor) {
    const auto& surface = frame.surface();
    if (!surface || factor < 1) return nullptr;
    const int sw = surface->width(), sh = surface->height();
    const int w = std::max(1, sw / factor), h = std::max(1, sh / factor);
    std::vector<float> small(static_cast<std::size_t>(w) * h * 4, 0.0f);
    if (!surface->lockReadOnly()) return nullptr;
    for (int y = 0; y < h; ++y) {
        // Neighbouring cells share their boundary, so no source row is skipped or counted twice:
        // 10 rows with factor 4 give 2 cells, rows 0 to 4 and 5 to 9.
        const int y0 = y * sh / h, y1 = std::max(y0 + 1, (y + 1) * sh / h);
        for (int x = 0; x < w; ++x) {
            const int x0 = x * sw / w, x1 = std::max(x0 + 1, (x + 1) * sw / w);
            std::uint32_t sum[4] = {0, 0, 0, 0};
            for (int sy = y0; sy < y1; ++sy) {
                const std::uint8_t* p = surface->pixel(x0, sy);
                for (int sx = x0; sx < x1; ++sx, p += 4)
                    for (int c = 0; c < 4; ++c) sum[c] += p[c];
            }
            const float count = static_cast<float>((y1 - y0) * (x1 - x0));
            float* out = &small[(static_cast<std::size_t>(y) * w + x) * 4];
            for (int c = 0; c < 4; ++c) out[c] = static_cast<float>(sum[c]) / count;
        }
    }
    surface->unlockReadOnly();

    // The radius is taken as the Gaussian's deviation; two box passes of radius r spread
    // a pixel with a variance of 2 × ((2r + 1)² − 1) / 12 along each axis.
    const double pixelsPerPoint = width > 0 ? sw / width : 1;
    // Converted to pixels of the small copy: 2000 pixels over a width of 1000, radius 20 and
    // factor 4 give 20 × 2 / 4 = 10.
    const double deviation = radius * pixelsPerPoint / factor;
    // Solves the variance formula for r: a deviation of 10 gives (√601 − 1) / 2 ≈ 11.8, so 12. The
    // minimum of 1 means even a zero radius blurs slightly.
    const int r = std::max(
        1, static_cast<int>(std::lround((std::sqrt(6 * deviation * deviation + 1) - 1) / 2)));
    for (int pass = 0; pass < 2; ++pass) {
        boxPass(small, w, h, r, true);
        boxPass(small, w, h, r, false);
    }

    auto bitmap = std::make_shared<ui::Bitmap>(w, h);
    auto* bytes = bitmap->data();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float* in = &small[(static_cast<std::size_t>(y) * w + x) * 4];
            std::uint8_t* out = bytes + static_cast<std::size_t>(y) * bitmap->stride() +
                                static_cast<std::size_t>(x) * 4;
            // The running float sums can drift slightly past the byte range, and the clamp stops
            // such a value from wrapping round.
            for (int c = 0; c < 4; ++c)
                out[c] = static_cast<std::uint8_t>(std::clamp(std::lround(in[c]), 0L, 255L));
        }
    return bitmap;
}

// The bitmap is enlarged only at drawing, by the bilinear filter, and the handler's shared pointer
// keeps it alive until then.
ui::SharedImage stretched(std::shared_ptr<const ui::Bitmap> bitmap, double width, double height) {
    if (!bitmap || bitmap->empty()) return nullptr;
    return std::make_shared<ui::Image>(
        width, height, ui::Image::DrawHandler([bitmap, width, height](ui::Canvas& canvas) {
            paint(canvas.cairo(), *bitmap, {0, 0, width, height}, 1);
            return true;
        }));
}

}  // namespace orvane::LayerPictures
