/*
 * Keeps the last picture of a scene and copies it to the canvas while nothing that shapes it has
 * changed. draw builds a key from the time, size, scale, sub-pixel position, appearance and
 * resolved colours, and runs the scene again only when the key differs. The key knows nothing of
 * the scene function itself, so one ShowcasePicture should serve one scene with fixed settings.
 */
#include "ShowcasePicture.h"

#include <cmath>

#include "Canvas.h"

namespace orvane::showcase {

namespace {

/// Larger pictures are drawn directly: a page never shows a showcase that big.
constexpr int largest = 4096;

// These fill the key's colours 0 to 10; the accent and the secondary colour follow at 11 and 12,
// so a twelfth tint would move both.
constexpr SystemTint tints[] = {
    SystemTint::blue,   SystemTint::purple, SystemTint::orange, SystemTint::green,
    SystemTint::pink,   SystemTint::gray,   SystemTint::teal,   SystemTint::red,
    SystemTint::yellow, SystemTint::indigo, SystemTint::mint,
};

}  // namespace

void ShowcasePicture::draw(ShowcaseDrawing& d, const ui::ViewRect& bounds, double t,
                           const Scene& scene) {
    cairo_t* cr = d.canvas.cairo();
    cairo_matrix_t matrix;
    cairo_get_matrix(cr, &matrix);
    const double scale = matrix.xx;
    double x = bounds.x, y = bounds.y;
    cairo_user_to_device(cr, &x, &y);
    // Splits the corner into a whole pixel and a fraction: x at 10.4 gives 10 and 0.4, and 100
    // points at scale 1.5 then need ceil(150.4), so 151 pixels.
    const double left = std::floor(x), top = std::floor(y);
    const double offsetX = x - left, offsetY = y - top;
    const double width = std::ceil(offsetX + bounds.width * scale);
    const double height = std::ceil(offsetY + bounds.height * scale);
    // Only an upright, evenly scaled canvas can take the picture pixel for pixel; a turned,
    // flipped or stretched one gets the scene directly, as does an empty or very large area.
    if (matrix.xy != 0 || matrix.yx != 0 || scale <= 0 || matrix.yy != scale || width <= 0 ||
        height <= 0 || width > largest || height > largest) {
        scene(d, bounds, t);
        return;
    }

    Key key{t, bounds.width, bounds.height, scale, offsetX, offsetY, d.dark(), {}};
    for (std::size_t i = 0; i < std::size(tints); ++i) key.colours[i] = d.tint(tints[i]);
    key.colours[11] = d.accent();
    key.colours[12] = d.secondary();
    if (key_ != key) {
        const int w = static_cast<int>(width), h = static_cast<int>(height);
        // A bitmap of the right size is reused, but cleared first, as the scene would otherwise
        // blend over the old picture.
        if (picture_.width() == w && picture_.height() == h)
            picture_.clear();
        else
            picture_ = ui::Bitmap(w, h);
        {
            ui::Canvas canvas(picture_);
            // Puts the corner of `bounds` at the fraction kept above, so edges fall on the pixel
            // grid just as in a direct drawing.
            canvas.translate(offsetX, offsetY);
            canvas.scale(scale, scale);
            canvas.translate(-bounds.x, -bounds.y);
            ShowcaseDrawing inner{canvas, d.theme, d.text};
            scene(inner, bounds, t);
        }
        key_ = key;
        ++drawn_;
    }

    cairo_surface_t* surface = ui::surfaceFor(picture_);
    // With the identity matrix and a whole-pixel corner, the picture is copied one to one, without
    // resampling that would blur it.
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, surface, left, top);
    cairo_rectangle(cr, left, top, width, height);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_surface_destroy(surface);
}

}  // namespace orvane::showcase
