/*
 * Paints the shared desktop gradient into whatever path the caller has set. fillWallpaper works
 * out the size in device pixels, takes a picture of that size from a per-thread cache and fills
 * the path with it. Sizes the cache does not take get the gradient drawn straight into the path.
 */
#include "Showcase.h"

#include <cmath>
#include <list>
#include <utility>

namespace orvane::showcase {

const std::vector<ui::GradientStop>& Showcase::wallpaper() {
    static const std::vector<ui::GradientStop> stops{
        {0, {0.36, 0.42, 0.95, 1}},
        {0.5, {0.62, 0.38, 0.86, 1}},
        {1, {0.95, 0.55, 0.62, 1}},
    };
    return stops;
}

namespace {

/// The wallpaper drawn at a size in device pixels.
const ui::Bitmap& wallpaperPicture(int width, int height) {
    // Most recently used sizes stand at the front: a hit is spliced there without copying its
    // bitmap, and a ninth size drops the one at the back. The returned reference therefore holds
    // only until later calls push its size out.
    constexpr std::size_t kept = 8;
    thread_local std::list<std::pair<std::pair<int, int>, ui::Bitmap>> pictures;
    for (auto it = pictures.begin(); it != pictures.end(); ++it)
        if (it->first == std::pair{width, height}) {
            pictures.splice(pictures.begin(), pictures, it);
            return pictures.front().second;
        }
    ui::Bitmap picture(width, height);
    {
        ui::Canvas canvas(picture);
        canvas.roundedRectPath({0, 0, double(width), double(height)}, 0);
        canvas.fillPathWithGradient({0, 0}, {double(width), double(height)}, Showcase::wallpaper());
    }
    pictures.emplace_front(std::pair{width, height}, std::move(picture));
    if (pictures.size() > kept) pictures.pop_back();
    return pictures.front().second;
}

}  // namespace

void Showcase::fillWallpaper(ui::Canvas& canvas, const ui::ViewRect& rect) {
    cairo_t* cr = canvas.cairo();
    const double scale = canvas.currentScale();
    // Rounded up so that a part pixel is covered: 100.3 points at scale 1.5 are 150.45 pixels, so
    // 151.
    const int width = static_cast<int>(std::ceil(rect.width * scale));
    const int height = static_cast<int>(std::ceil(rect.height * scale));
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
        canvas.fillPathWithGradient({rect.x, rect.y}, {rect.maxX(), rect.maxY()}, wallpaper());
        return;
    }
    const ui::Bitmap& picture = wallpaperPicture(width, height);
    // The path is kept in device space; the picture goes there on whole pixels, unscaled.
    double x = rect.x, y = rect.y;
    // The corner is converted before the matrix is reset below, while the canvas's own transform
    // still applies.
    cairo_user_to_device(cr, &x, &y);
    cairo_surface_t* surface = ui::surfaceFor(picture);
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, surface, std::round(x), std::round(y));
    // Rounding the corner can leave a sliver of the path outside the picture; padding repeats the
    // edge pixels there instead of leaving it unpainted.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_surface_destroy(surface);
}

}  // namespace orvane::showcase
