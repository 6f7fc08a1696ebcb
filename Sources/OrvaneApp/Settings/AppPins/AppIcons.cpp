#include "Settings/AppPins/AppIcons.h"

#include <cmath>
#include <memory>

#include "Images.h"
#include "Omnibox/PaletteIconCache.h"

namespace orvane {

namespace {

/// The pixels of an icon as last drawn: its size in device pixels and the fraction of a
/// pixel it started at.
struct Drawn {
    ui::Bitmap pixels;
    int width = 0, height = 0;
    double offsetX = -1, offsetY = -1;
};

/// `source` drawn once at the size and place between pixels it is shown at, and copied after:
/// a desktop entry's icon is decoded at its own size (often 128 or 256 pixels) and filtered
/// down at every drawing otherwise, once per row of a page drawn again. A turned or unevenly
/// scaled canvas draws the source itself.
ui::SharedImage drawnOnceASize(ui::SharedImage source) {
    auto drawn = std::make_shared<Drawn>();
    const double width = source->width(), height = source->height();
    auto image = std::make_shared<ui::Image>(
        width, height, ui::Image::DrawHandler([source, drawn, width, height](ui::Canvas& canvas) {
            cairo_t* cr = canvas.cairo();
            cairo_matrix_t m;
            cairo_get_matrix(cr, &m);
            const double pw = width * m.xx, ph = height * m.yy;
            if (m.xy != 0 || m.yx != 0 || m.xx <= 0 || m.yy <= 0 || pw < 1 || ph < 1 || pw > 1024 ||
                ph > 1024)
                return source->draw(canvas, {0, 0, width, height});
            const double left = std::floor(m.x0), top = std::floor(m.y0);
            const double offsetX = m.x0 - left, offsetY = m.y0 - top;
            const int w = static_cast<int>(std::ceil(offsetX + pw)),
                      h = static_cast<int>(std::ceil(offsetY + ph));
            if (drawn->width != w || drawn->height != h || drawn->offsetX != offsetX ||
                drawn->offsetY != offsetY) {
                drawn->width = 0;
                drawn->pixels = ui::Bitmap(w, h);
                {
                    ui::Canvas into(drawn->pixels);
                    into.translate(offsetX, offsetY);
                    into.scale(m.xx, m.yy);
                    if (!source->draw(into, {0, 0, width, height})) return false;
                }
                drawn->width = w;
                drawn->height = h;
                drawn->offsetX = offsetX;
                drawn->offsetY = offsetY;
            }
            cairo_surface_t* pixels = ui::surfaceFor(drawn->pixels);
            cairo_save(cr);
            cairo_identity_matrix(cr);
            cairo_set_source_surface(cr, pixels, left, top);
            cairo_rectangle(cr, left, top, w, h);
            cairo_fill(cr);
            cairo_restore(cr);
            cairo_surface_destroy(pixels);
            return true;
        }));
    image->setTemplate(source->isTemplate());
    image->setAccessibilityDescription(source->accessibilityDescription());
    return image;
}

}  // namespace

ui::SharedImage AppIcons::icon(const std::string& bundleID) {
    if (auto found = cache_.find(bundleID); found != cache_.end()) return found->second;
    ui::SharedImage image;
    if (auto path = workspace_.applicationPath(bundleID))
        image = PaletteIconCache::workspaceIcon(workspace_, *path);
    if (!image) image = ui::Images::standInIcon(bundleID, standInPoints);
    return cache_.emplace(bundleID, image).first->second;
}

ui::SharedImage AppIcons::iconAt(const std::string& path) {
    if (auto found = byPath_.find(path); found != byPath_.end()) return found->second;
    return byPath_.emplace(path, drawnOnceASize(PaletteIconCache::workspaceIcon(workspace_, path)))
        .first->second;
}

}  // namespace orvane
