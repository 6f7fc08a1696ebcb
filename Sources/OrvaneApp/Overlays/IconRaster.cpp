/*
 * Chooses a pixel density from the screens' scales and renders images into square bitmaps at a
 * given density.
 */
#include "Overlays/IconRaster.h"

#include <algorithm>
#include <cmath>

namespace orvane {

double IconRaster::screenScale(const std::vector<double>& screenScales) {
    if (screenScales.empty()) return 2;
    return *std::max_element(screenScales.begin(), screenScales.end());
}

std::shared_ptr<const ui::Bitmap> IconRaster::rasterize(const ui::Image& image, double points,
                                                        double scale) {
    const double sideValue = std::round(points * scale);
    // Written as a negation so that NaN is refused too, since it would slip past `sideValue <= 0`.
    // As an example, 28 points at scale 2 give a side of 56.
    if (!(sideValue > 0) || sideValue > 16384) return nullptr;
    const int side = static_cast<int>(sideValue);
    auto bitmap = std::make_shared<ui::Bitmap>(side, side);
    {
        ui::Canvas canvas(*bitmap);
        cairo_t* cr = canvas.cairo();
        // The image is composed on its own, then copied over the whole bitmap as one picture.
        cairo_push_group(cr);
        const bool drew = image.draw(canvas, {0, 0, sideValue, sideValue});
        // The group is popped before the result is checked, so push and pop stay balanced when the
        // image draws nothing.
        cairo_pop_group_to_source(cr);
        if (!drew) return nullptr;
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BEST);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
    }
    return bitmap;
}

}  // namespace orvane
