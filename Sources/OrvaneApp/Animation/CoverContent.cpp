#include "Animation/CoverContent.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

/// The 8-bit alpha Cairo blends with for `opacity`, so that the one-pass ground rounds as
/// the layer-by-layer paint does.
std::uint32_t alpha8(double opacity) {
    return static_cast<std::uint32_t>(std::clamp(opacity, 0.0, 1.0) * 65535.0 + 0.5) >> 8;
}

bool opaque(const std::uint8_t* bytes, int stride, int width, int height) {
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = bytes + static_cast<std::size_t>(y) * stride;
        for (int x = 0; x < width; ++x)
            if (row[static_cast<std::size_t>(x) * 4 + 3] != 0xFF) return false;
    }
    return true;
}

/// out = rest × a + blur × b per colour byte (weights in 1/65536, a + b ≤ 65536), alpha
/// opaque. Products carry 8 fractional bits, so the sum rounds to the nearest byte.
void blendRows(std::uint8_t* out, int outStride, const std::uint8_t* rest, int restStride,
               const std::uint8_t* blur, int blurStride, int width, int height, std::uint32_t a,
               std::uint32_t b) {
    const std::size_t bytes = static_cast<std::size_t>(width) * 4;
    // 65536 does not fit 16 bits: a whole weight is 65535, off by under 1/256 of a byte.
    const auto a16 = static_cast<std::uint16_t>(std::min<std::uint32_t>(a, 65535));
    const auto b16 = static_cast<std::uint16_t>(std::min<std::uint32_t>(b, 65535));
    auto scalar = [&](std::uint8_t r, std::uint8_t l) {
        const std::uint32_t sum = ((static_cast<std::uint32_t>(r) << 8) * a16 >> 16) +
                                  ((static_cast<std::uint32_t>(l) << 8) * b16 >> 16);
        return static_cast<std::uint8_t>(std::min<std::uint32_t>((sum + 128) >> 8, 255));
    };
    for (int y = 0; y < height; ++y) {
        std::uint8_t* o = out + static_cast<std::size_t>(y) * outStride;
        const std::uint8_t* r = rest + static_cast<std::size_t>(y) * restStride;
        const std::uint8_t* l = blur + static_cast<std::size_t>(y) * blurStride;
        std::size_t i = 0;
#ifdef __SSE2__
        const __m128i wa = _mm_set1_epi16(static_cast<short>(a16));
        const __m128i wb = _mm_set1_epi16(static_cast<short>(b16));
        const __m128i zero = _mm_setzero_si128();
        const __m128i half = _mm_set1_epi16(128);
        const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
        auto weigh = [&](__m128i rs, __m128i ls) {
            // Bytes in the high half of each lane: mulhi gives value × weight × 256.
            const __m128i sum = _mm_adds_epu16(_mm_mulhi_epu16(rs, wa), _mm_mulhi_epu16(ls, wb));
            return _mm_srli_epi16(_mm_adds_epu16(sum, half), 8);
        };
        for (; i + 16 <= bytes; i += 16) {
            const __m128i rv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + i));
            const __m128i lv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(l + i));
            const __m128i low = weigh(_mm_unpacklo_epi8(zero, rv), _mm_unpacklo_epi8(zero, lv));
            const __m128i high = weigh(_mm_unpackhi_epi8(zero, rv), _mm_unpackhi_epi8(zero, lv));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o + i),
                             _mm_or_si128(_mm_packus_epi16(low, high), alpha));
        }
#endif
        for (; i < bytes; ++i) o[i] = (i % 4 == 3) ? 0xFF : scalar(r[i], l[i]);
    }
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

void CoverContent::measure(const CenterAnimator::Scene& scene) {
    Measures m;
    auto bounds = [](const SharedSurfaceFrame& frame) -> std::optional<ui::ViewRect> {
        if (!frame || !frame->surface()) return std::nullopt;
        return LayerPictures::visibleBounds(*frame->surface());
    };
    m.container = bounds(scene.pictures.container);
    m.fading = bounds(scene.pictures.fading);
    m.appearing = bounds(scene.pictures.appearing);
    const auto& rest = scene.pictures.rest ? scene.pictures.rest->surface() : nullptr;
    const auto& blur = scene.blur;
    if (rest && blur && blur->format() == ui::Bitmap::Format::argb32 &&
        blur->width() == rest->width() && blur->height() == rest->height() &&
        rest->lockReadOnly()) {
        m.opaqueGround = opaque(rest->baseAddress(), rest->bytesPerRow(), rest->width(),
                                rest->height()) &&
                         opaque(blur->data(), blur->stride(), blur->width(), blur->height());
        rest->unlockReadOnly();
    }
    measures_ = m;
}

bool CoverContent::blendGround(const CenterAnimator::Scene& scene,
                               platform::PixelBuffer& buffer) const {
    if (!measures_ || !measures_->opaqueGround || !scene.backdrop || !scene.dim) return false;
    const auto& rest = *scene.pictures.rest->surface();
    const auto& blur = *scene.blur;
    const auto& whole = scene.root->frame();
    auto fills = [&](const ui::View& view) {
        const auto& f = view.frame();
        return f.x == 0 && f.y == 0 && f.width == whole.width && f.height == whole.height;
    };
    // Only where the pictures land pixel for pixel on the buffer do the layers reduce to
    // a weighted sum of the two.
    if (rest.width() != buffer.width || rest.height() != buffer.height ||
        std::abs(whole.width * buffer.scale - buffer.width) > 1e-6 ||
        std::abs(whole.height * buffer.scale - buffer.height) > 1e-6 || !fills(*scene.backdrop) ||
        !fills(*scene.dim))
        return false;
    // Blur over the rest at m, then black at d: rest (1 − m)(1 − d) + blur m (1 − d).
    const std::uint32_t m = alpha8(shownOpacity(scene.backdrop));
    const std::uint32_t d = alpha8(shownOpacity(scene.dim));
    const double toWeight = 65536.0 / (255.0 * 255.0);
    const auto a = static_cast<std::uint32_t>(std::lround((255 - m) * (255 - d) * toWeight));
    const auto b = static_cast<std::uint32_t>(std::lround(m * (255 - d) * toWeight));
    if (!rest.lockReadOnly()) return false;
    blendRows(buffer.bytes.data(), buffer.stride, rest.baseAddress(), rest.bytesPerRow(),
              blur.data(), blur.stride(), buffer.width, buffer.height, a, b);
    rest.unlockReadOnly();
    return true;
}

void CoverContent::render(platform::PixelBuffer& buffer) {
    rendered_ = state();
    auto scene = scene_.lock();
    if (!scene || buffer.width <= 0 || buffer.height <= 0) return;
    if (!measures_) measure(*scene);
    const bool groundBlended = blendGround(*scene, buffer);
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
    // A picture clear throughout adds nothing; one partly clear is painted where it is not.
    auto picture = [&](const std::shared_ptr<ui::View>& view, const SharedSurfaceFrame& frame,
                       const std::optional<ui::ViewRect>& visible) {
        const double opacity = shownOpacity(view);
        if (opacity > 0 && frame && frame->surface() && visible)
            LayerPictures::paint(cr, *frame->surface(), place(*view), opacity, visible);
    };

    const ui::ViewRect whole{0, 0, scene->root->frame().width, height};
    if (!groundBlended) {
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
    }
    picture(scene->fading, scene->pictures.fading, measures_->fading);
    picture(scene->appearing, scene->pictures.appearing, measures_->appearing);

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
    picture(scene->picture, scene->pictures.container, measures_->container);

    cairo_destroy(cr);
    cairo_surface_flush(target);
    cairo_surface_destroy(target);
}

}  // namespace orvane
