#include "Animation/CoverContent.h"

#include <algorithm>
#include <cmath>

#include "Animation/LayerPictures.h"

namespace orvane {

namespace {

double shownOpacity(const std::shared_ptr<ui::View>& view) {
    if (!view || view->isHidden()) return 0;
    return std::clamp(view->alpha() * view->layer().opacity, 0.0, 1.0);
}

void roundedPath(cairo_t* cr, const ui::ViewRect& r, double radius) {
    radius = std::clamp(radius, 0.0, std::min(r.width, r.height) / 2);
    const double pi = M_PI;
    cairo_new_sub_path(cr);
    cairo_arc(cr, r.maxX() - radius, r.y + radius, radius, -pi / 2, 0);
    cairo_arc(cr, r.maxX() - radius, r.maxY() - radius, radius, 0, pi / 2);
    cairo_arc(cr, r.x + radius, r.maxY() - radius, radius, pi / 2, pi);
    cairo_arc(cr, r.x + radius, r.y + radius, radius, pi, 3 * pi / 2);
    cairo_close_path(cr);
}

void setColor(cairo_t* cr, const ui::Color& c, double opacity) {
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha * opacity);
}

}  // namespace

std::vector<double> CoverContent::state() const {
    std::vector<double> values;
    auto scene = scene_.lock();
    if (!scene) return values;
    for (const auto* view : {&scene->backdrop, &scene->dim, &scene->fading, &scene->appearing,
                             &scene->frame, &scene->icon, &scene->picture}) {
        if (!*view) {
            values.push_back(-1);
            continue;
        }
        const auto& f = (*view)->frame();
        values.insert(values.end(), {f.x, f.y, f.width, f.height, shownOpacity(*view)});
    }
    return values;
}

bool CoverContent::needsDisplay() const { return state() != rendered_; }

void CoverContent::render(platform::PixelBuffer& buffer) {
    rendered_ = state();
    auto scene = scene_.lock();
    if (!scene || buffer.width <= 0 || buffer.height <= 0) return;
    cairo_surface_t* target = cairo_image_surface_create_for_data(
        buffer.bytes.data(), CAIRO_FORMAT_ARGB32, buffer.width, buffer.height, buffer.stride);
    cairo_t* cr = cairo_create(target);
    cairo_scale(cr, buffer.scale, buffer.scale);

    // Views are y up from the cover's bottom-left; the buffer is y down.
    const double height = scene->root->frame().height;
    auto place = [height](const ui::View& view) {
        const auto& f = view.frame();
        return ui::ViewRect{f.x, height - f.y - f.height, f.width, f.height};
    };
    auto picture = [&](const std::shared_ptr<ui::View>& view, const SharedSurfaceFrame& frame) {
        const double opacity = shownOpacity(view);
        if (opacity > 0 && frame && frame->surface())
            LayerPictures::paint(cr, *frame->surface(), place(*view), opacity);
    };

    const ui::ViewRect whole{0, 0, scene->root->frame().width, height};
    if (scene->pictures.rest && scene->pictures.rest->surface())
        LayerPictures::paint(cr, *scene->pictures.rest->surface(), whole, 1);
    if (const double o = shownOpacity(scene->backdrop); o > 0 && scene->blur)
        LayerPictures::paint(cr, *scene->blur, place(*scene->backdrop), o);
    if (const double o = shownOpacity(scene->dim); o > 0) {
        const auto r = place(*scene->dim);
        cairo_rectangle(cr, r.x, r.y, r.width, r.height);
        cairo_set_source_rgba(cr, 0, 0, 0, o);
        cairo_fill(cr);
    }
    picture(scene->fading, scene->pictures.fading);
    picture(scene->appearing, scene->pictures.appearing);

    if (const double o = shownOpacity(scene->frame); o > 0) {
        const auto& layer = scene->frame->layer();
        const auto r = place(*scene->frame);
        if (layer.backgroundColor) {
            roundedPath(cr, r, layer.cornerRadius);
            setColor(cr, *layer.backgroundColor, o);
            cairo_fill(cr);
        }
        if (layer.borderWidth > 0) {
            const double inset = layer.borderWidth / 2;
            roundedPath(cr,
                        {r.x + inset, r.y + inset, r.width - layer.borderWidth,
                         r.height - layer.borderWidth},
                        layer.cornerRadius - inset);
            setColor(cr, layer.borderColor, o);
            cairo_set_line_width(cr, layer.borderWidth);
            cairo_stroke(cr);
        }
    }
    if (const double o = shownOpacity(scene->icon); o > 0) {
        const auto& contents = scene->icon->layer().contents;
        if (contents && contents->bitmap() && !contents->bitmap()->empty()) {
            // Aspect fit inside the icon's frame.
            const auto r = place(*scene->icon);
            const auto& bitmap = *contents->bitmap();
            const double s = std::min(r.width / bitmap.width(), r.height / bitmap.height());
            const double w = bitmap.width() * s, h = bitmap.height() * s;
            LayerPictures::paint(cr, bitmap, {r.x + (r.width - w) / 2, r.y + (r.height - h) / 2, w, h},
                                 o);
        }
    }
    picture(scene->picture, scene->pictures.container);

    cairo_destroy(cr);
    cairo_surface_flush(target);
    cairo_surface_destroy(target);
}

}  // namespace orvane
