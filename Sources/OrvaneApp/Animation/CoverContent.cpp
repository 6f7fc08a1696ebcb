/*
 * Draws a cover scene into a pixel buffer, taking the cheapest route that gives the same look.
 * Drawing first measures the pictures once, then plans which parts of the frame and of the
 * window's picture can join the ground, and blends rest, blur, dim and those parts in one pass
 * over the rows. What the pass couldn't take is painted over it with Cairo in stacking order. If
 * the pictures don't match the buffer pixel for pixel, or aren't opaque, the pass declines before
 * it writes anything and Cairo paints all the layers. A snapshot of positions and opacities taken
 * at each drawing tells whether another one is needed.
 */
#include "Animation/CoverContent.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Animation/LayerPictures.h"

namespace orvane {

namespace {

// A missing or hidden view counts as 0, so callers can test this value alone before they use the
// view.
double shownOpacity(const std::shared_ptr<ui::View>& view) {
    if (!view || view->isHidden()) return 0;
    return std::clamp(view->alpha() * view->layer().opacity, 0.0, 1.0);
}

// The radius is held to half the shorter side: a 30 by 100 rectangle asked for 18 gets 15, so
// opposite arcs don't cross. A negative radius, as a thick border can give, becomes 0. The arcs
// run clockwise in y-down coordinates and Cairo joins them with the straight edges.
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

// Cairo takes the colour unpremultiplied, so the opacity goes into the alpha alone.
void setColor(cairo_t* cr, const ui::Color& c, double opacity) {
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha * opacity);
}

/// The 8-bit alpha Cairo blends with for `opacity`, so that the one-pass ground rounds as
/// the layer-by-layer paint does.
std::uint32_t alpha8(double opacity) {
    // Goes through 16 bits and drops the low byte: 0.34 gives 22282 and then 87, 0.6 gives 153,
    // and 1 gives 255. Rounding straight to 8 bits could differ by one from the painted layers.
    return static_cast<std::uint32_t>(std::clamp(opacity, 0.0, 1.0) * 65535.0 + 0.5) >> 8;
}

// Looks at the fourth byte of each pixel, where the alpha of 32-bit ARGB lies on a little-endian
// machine, and stops at the first that isn't full. Rows are stepped by the stride, as they may be
// padded.
bool opaque(const std::uint8_t* bytes, int stride, int width, int height) {
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = bytes + static_cast<std::size_t>(y) * stride;
        for (int x = 0; x < width; ++x)
            if (row[static_cast<std::size_t>(x) * 4 + 3] != 0xFF) return false;
    }
    return true;
}

/// Weights of one run of pixels: out = rest × a + blur × b + add, colour by colour, with
/// a and b in 1/65536 (a + b ≤ 65536) and add (blue, green, red) in 1/256.
struct Weights {
    std::uint16_t a = 0, b = 0;
    std::uint16_t add[3] = {0, 0, 0};
};

// The loss doesn't show: a byte of 200 at full weight gives 51200 × 65535 / 65536 = 51199, and
// with the rounding half of 128 added the high byte is 200 again.
Weights weights(std::uint32_t a, std::uint32_t b) {
    // 65536 does not fit 16 bits: a whole weight is 65535, off by under 1/256 of a byte.
    return {static_cast<std::uint16_t>(std::min<std::uint32_t>(a, 65535)),
            static_cast<std::uint16_t>(std::min<std::uint32_t>(b, 65535)),
            {0, 0, 0}};
}

/// One run of `bytes` bytes (whole pixels), alpha made opaque. Products carry 8
/// fractional bits, so the sum rounds to the nearest byte.
#if defined(__x86_64__) || defined(__i386__)
// Bytes in the high half of each 16-bit lane: mulhi gives value × weight × 256.
__attribute__((target("avx2"))) inline __m256i wideWeigh(__m256i rs, __m256i ls, __m256i wa,
                                                         __m256i wb, __m256i add) {
    // The additions saturate, so a sum pushed over the top by rounding stays at full brightness
    // instead of wrapping round to black.
    const __m256i sum = _mm256_adds_epu16(_mm256_mulhi_epu16(rs, wa), _mm256_mulhi_epu16(ls, wb));
    return _mm256_srli_epi16(_mm256_adds_epu16(sum, add), 8);
}

// x × y / 255 rounded, for bytes in 16-bit lanes.
__attribute__((target("avx2"))) inline __m256i wideMultiply(__m256i x, __m256i y) {
    // Stays within an unsigned 16-bit lane even at the top: 255 × 255 + 128 is 65153, and adding
    // its own high byte gives 65407. For 200 × 128 the steps are 25728, 25828 and then 100.
    const __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(x, y), _mm256_set1_epi16(128));
    return _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8);
}

__attribute__((target("avx2"))) inline __m256i wideOver(__m256i below, __m256i pic, __m256i pa,
                                                        __m256i all) {
    // The picture is premultiplied, so all four of its lanes are scaled by the opacity, and the
    // ground is then kept by what the scaled alpha leaves free.
    const __m256i src = wideMultiply(pic, pa);
    // Copies each pixel's alpha lane over its four lanes, so that one subtraction serves blue,
    // green and red alike.
    const __m256i srcAlpha = _mm256_shufflehi_epi16(
        _mm256_shufflelo_epi16(src, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    return _mm256_adds_epu16(src, wideMultiply(below, _mm256_sub_epi16(all, srcAlpha)));
}

/// The 32-byte form of `blendRun`'s vector loop, for processors with AVX2 (the same
/// arithmetic, lane by lane); returns how many bytes it did.
__attribute__((target("avx2"))) std::size_t blendRunWide(std::uint8_t* o, const std::uint8_t* r,
                                                         const std::uint8_t* l, std::size_t bytes,
                                                         const Weights& w,
                                                         const std::uint8_t* picture,
                                                         std::uint32_t pictureAlpha) {
    // The cast to short just carries the bits; the high multiply reads them as unsigned again.
    const __m256i wa = _mm256_set1_epi16(static_cast<short>(w.a));
    const __m256i wb = _mm256_set1_epi16(static_cast<short>(w.b));
    const __m256i zero = _mm256_setzero_si256();
    // Adds the rounding half to the constant beforehand. The largest constant is 255 × 256 =
    // 65280, so 65408 still fits the lane.
    const auto s = [](std::uint16_t v) { return static_cast<short>(v + 128); };
    const __m256i add = _mm256_setr_epi16(s(w.add[0]), s(w.add[1]), s(w.add[2]), 0, s(w.add[0]),
                                          s(w.add[1]), s(w.add[2]), 0, s(w.add[0]), s(w.add[1]),
                                          s(w.add[2]), 0, s(w.add[0]), s(w.add[1]), s(w.add[2]), 0);
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i pa = _mm256_set1_epi16(static_cast<short>(pictureAlpha));
    const __m256i all = _mm256_set1_epi16(255);
    // Holds 255 in the alpha lane of each pixel. The weighing leaves some other value there, but
    // the ground has to count as opaque under the picture.
    const __m256i opaqueAlpha = _mm256_set1_epi64x(static_cast<long long>(0x00FF000000000000ull));
    std::size_t i = 0;
    // Takes whole blocks of 32 bytes; the rest is left to the caller, which goes on from the count
    // returned.
    for (; i + 32 <= bytes; i += 32) {
        // Loaded unaligned, because a run can begin at any pixel of a row.
        const __m256i rv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r + i));
        const __m256i lv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(l + i));
        // Unpacking and packing both work within 128-bit halves, so the order comes back.
        __m256i low =
            wideWeigh(_mm256_unpacklo_epi8(zero, rv), _mm256_unpacklo_epi8(zero, lv), wa, wb, add);
        __m256i high =
            wideWeigh(_mm256_unpackhi_epi8(zero, rv), _mm256_unpackhi_epi8(zero, lv), wa, wb, add);
        if (picture) {
            const __m256i pv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(picture + i));
            low = wideOver(_mm256_or_si256(low, opaqueAlpha), _mm256_unpacklo_epi8(pv, zero), pa,
                           all);
            high = wideOver(_mm256_or_si256(high, opaqueAlpha), _mm256_unpackhi_epi8(pv, zero), pa,
                            all);
        }
        // Packing brings the lanes back to bytes, and the alpha byte of each pixel is then forced
        // to 255.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + i),
                            _mm256_or_si256(_mm256_packus_epi16(low, high), alpha));
    }
    return i;
}

bool hasWideVectors() {
    // The processor is asked once, as this is needed for every run of every row.
    static const bool wide = __builtin_cpu_supports("avx2");
    return wide;
}
#endif

/// With `picture`, that picture at `pictureAlpha` (8 bits) goes over the result as Cairo
/// blends it.
void blendRun(std::uint8_t* o, const std::uint8_t* r, const std::uint8_t* l, std::size_t bytes,
              const Weights& w, const std::uint8_t* picture = nullptr,
              std::uint32_t pictureAlpha = 0) {
    // One position is passed from the widest loop to the narrowest, so each byte is written once.
    // A run of 15 pixels is 60 bytes: 32 in the wide loop, 16 in the next and 12 one by one. The
    // loops share the same arithmetic, so no seam shows where one takes over.
    std::size_t i = 0;
#if defined(__x86_64__) || defined(__i386__)
    if (hasWideVectors()) i = blendRunWide(o, r, l, bytes, w, picture, pictureAlpha);
#endif
#ifdef __SSE2__
    const __m128i wa = _mm_set1_epi16(static_cast<short>(w.a));
    const __m128i wb = _mm_set1_epi16(static_cast<short>(w.b));
    const __m128i zero = _mm_setzero_si128();
    const auto s = [](std::uint16_t v) { return static_cast<short>(v + 128); };
    // Two pixels' lanes: the constant and the rounding half.
    const __m128i add = _mm_setr_epi16(s(w.add[0]), s(w.add[1]), s(w.add[2]), 0, s(w.add[0]),
                                       s(w.add[1]), s(w.add[2]), 0);
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    auto weigh = [&](__m128i rs, __m128i ls) {
        // Bytes in the high half of each lane: mulhi gives value × weight × 256.
        const __m128i sum = _mm_adds_epu16(_mm_mulhi_epu16(rs, wa), _mm_mulhi_epu16(ls, wb));
        return _mm_srli_epi16(_mm_adds_epu16(sum, add), 8);
    };
    const __m128i pa = _mm_set1_epi16(static_cast<short>(pictureAlpha));
    const __m128i all = _mm_set1_epi16(255);
    // x × y / 255 rounded, for bytes in 16-bit lanes.
    auto multiply = [](__m128i x, __m128i y) {
        const __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, y), _mm_set1_epi16(128));
        return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
    };
    // Source over ground: the scaled picture plus the ground times what its alpha leaves free.
    auto over = [&](__m128i below, __m128i pic) {
        const __m128i src = multiply(pic, pa);
        const __m128i srcAlpha = _mm_shufflehi_epi16(
            _mm_shufflelo_epi16(src, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
        return _mm_adds_epu16(src, multiply(below, _mm_sub_epi16(all, srcAlpha)));
    };
    for (; i + 16 <= bytes; i += 16) {
        const __m128i rv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + i));
        const __m128i lv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(l + i));
        __m128i low = weigh(_mm_unpacklo_epi8(zero, rv), _mm_unpacklo_epi8(zero, lv));
        __m128i high = weigh(_mm_unpackhi_epi8(zero, rv), _mm_unpackhi_epi8(zero, lv));
        if (picture) {
            const __m128i pv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(picture + i));
            // The ground is opaque: its alpha lane must read 255 under the picture.
            const __m128i opaqueAlpha = _mm_setr_epi16(0, 0, 0, 255, 0, 0, 0, 255);
            low = over(_mm_or_si128(low, opaqueAlpha), _mm_unpacklo_epi8(pv, zero));
            high = over(_mm_or_si128(high, opaqueAlpha), _mm_unpackhi_epi8(pv, zero));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + i),
                         _mm_or_si128(_mm_packus_epi16(low, high), alpha));
    }
#endif
    auto multiply8 = [](std::uint32_t x, std::uint32_t y) {
        const std::uint32_t t = x * y + 128;
        return (t + (t >> 8)) >> 8;
    };
    for (; i < bytes; ++i) {
        // Tells blue, green, red and alpha apart, which works because a run starts at a whole
        // pixel and `i` has advanced by whole pixels.
        const std::size_t c = i % 4;
        if (c == 3) {
            o[i] = 0xFF;
            continue;
        }
        // Each product is cut to 16 bits on its own, as the vector multiply does, and 65280 ×
        // 65535 still fits 32 bits. With weights 17271 and 25906, bytes 200 and 100 give 13492 +
        // 10119 + 128 = 23739, whose high byte is 92.
        const std::uint32_t sum = ((static_cast<std::uint32_t>(r[i]) << 8) * w.a >> 16) +
                                  ((static_cast<std::uint32_t>(l[i]) << 8) * w.b >> 16) + w.add[c] +
                                  128;
        std::uint32_t v = std::min<std::uint32_t>(sum >> 8, 255);
        if (picture) {
            // `i - c` is the pixel's first byte, so this reads the alpha that belongs to the
            // colour being blended.
            const std::uint32_t srcAlpha = multiply8(picture[i - c + 3], pictureAlpha);
            v = std::min<std::uint32_t>(
                multiply8(picture[i], pictureAlpha) + multiply8(v, 255 - srcAlpha), 255);
        }
        o[i] = static_cast<std::uint8_t>(v);
    }
}

// Boxes are left, top, right and bottom with the last two exclusive, so boxes that merely touch
// don't meet: one ending at x 10 and one starting there share no pixel.
bool meet(const std::array<int, 4>& a, const std::array<int, 4>& b) {
    return a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3];
}

}  // namespace

// Five numbers for each view in a fixed order, or a single -1 where a view is missing, so a view
// that comes or goes also changes the list. It is empty once the scene is gone. The pictures
// themselves aren't part of it.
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

bool CoverContent::needsDisplay() const {
    // Exact comparison is right here, since values nobody has touched compare equal bit for bit.
    // When the scene goes away the list differs once more, until the next drawing stores the empty
    // one.
    return state() != rendered_;
}

// Scans whole pictures, which is too slow for every frame, so render does it once per content and
// relies on the scene's pictures staying the same. A picture without a surface gets no bounds and
// is then not drawn.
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
    // The lock is the last condition, so it is taken only when the scan will happen, and the
    // unlock below always pairs with it.
    if (rest && blur && blur->format() == ui::Bitmap::Format::argb32 &&
        blur->width() == rest->width() && blur->height() == rest->height() &&
        rest->lockReadOnly()) {
        m.opaqueGround =
            opaque(rest->baseAddress(), rest->bytesPerRow(), rest->width(), rest->height()) &&
            opaque(blur->data(), blur->stride(), blur->width(), blur->height());
        rest->unlockReadOnly();
    }
    measures_ = m;
}

// The buffer pixels a picture may touch, or nothing if it won't be drawn. The visible part is
// widened by 2 picture pixels on each side for filtering at the edges, then rounded outwards. For
// a full view at one to one, a visible part of 300 by 400 at (100, 200) gives the box 98, 198,
// 402, 602.
std::optional<CoverContent::Box> CoverContent::pictureBox(
    const CenterAnimator::Scene& scene, const platform::PixelBuffer& buffer,
    const std::shared_ptr<ui::View>& view, const SharedSurfaceFrame& frame,
    const std::optional<ui::ViewRect>& visible) {
    if (shownOpacity(view) <= 0 || !frame || !frame->surface() || !visible) return std::nullopt;
    const auto& f = view->frame();
    const double height = scene.root->frame().height;
    const double sx = f.width * buffer.scale / frame->surface()->width();
    const double sy = f.height * buffer.scale / frame->surface()->height();
    const double x = f.x * buffer.scale + (visible->x - 2) * sx;
    // The view's y counts up from the bottom and the buffer's down from the top, so the view's top
    // edge is found first.
    const double y = (height - f.y - f.height) * buffer.scale + (visible->y - 2) * sy;
    return Box{static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)),
               static_cast<int>(std::ceil(x + (visible->width + 4) * sx)),
               static_cast<int>(std::ceil(y + (visible->height + 4) * sy))};
}

// Plans how the window's picture can join the ground pass, and which boxes must be left for later.
// It belongs on top of everything, so wherever something else is painted after the pass it has to
// wait until that is done.
std::optional<CoverContent::Overlay> CoverContent::overlay(const CenterAnimator::Scene& scene,
                                                           const platform::PixelBuffer& buffer,
                                                           const std::optional<Interior>& fill,
                                                           const ui::ViewRect& placedFrame,
                                                           const ui::ViewRect& placedIcon) const {
    const double o = shownOpacity(scene.picture);
    const auto& frame = scene.pictures.container;
    if (o <= 0 || !frame || !frame->surface() || !measures_->container) return std::nullopt;
    const auto& surface = *frame->surface();
    const auto& f = scene.picture->frame();
    const auto& whole = scene.root->frame();
    // The pass reads the picture at the same pixel as the buffer, so any scaling or shift rules it
    // out.
    if (surface.width() != buffer.width || surface.height() != buffer.height || f.x != 0 ||
        f.y != 0 || f.width != whole.width || f.height != whole.height)
        return std::nullopt;
    const auto& v = *measures_->container;
    Overlay over;
    over.alpha = alpha8(o);
    over.box = {static_cast<int>(v.x), static_cast<int>(v.y), static_cast<int>(v.maxX()),
                static_cast<int>(v.maxY())};
    // Everything painted after the ground and under the picture keeps the picture apart.
    auto around = [&](const ui::ViewRect& r) {
        return Box{static_cast<int>(std::floor(r.x * buffer.scale)) - 2,
                   static_cast<int>(std::floor(r.y * buffer.scale)) - 2,
                   static_cast<int>(std::ceil(r.maxX() * buffer.scale)) + 2,
                   static_cast<int>(std::ceil(r.maxY() * buffer.scale)) + 2};
    };
    // When the frame's inside joins the pass, just the ring around it is set apart, as four
    // strips. With an outer box of 10 to 110 both ways and an inside of 30 to 90, they are the top
    // and bottom at full width, then left and right from y 30 to 90.
    if (shownOpacity(scene.frame) > 0) {
        const Box outer = around(placedFrame);
        if (fill) {
            const Box& in = fill->box;
            over.apart.push_back({outer[0], outer[1], outer[2], in[1]});
            over.apart.push_back({outer[0], in[3], outer[2], outer[3]});
            over.apart.push_back({outer[0], in[1], in[0], in[3]});
            over.apart.push_back({in[2], in[1], outer[2], in[3]});
        } else {
            over.apart.push_back(outer);
        }
    }
    if (shownOpacity(scene.icon) > 0) over.apart.push_back(around(placedIcon));
    for (const auto& drawn :
         {pictureBox(scene, buffer, scene.fading, scene.pictures.fading, measures_->fading),
          pictureBox(scene, buffer, scene.appearing, scene.pictures.appearing,
                     measures_->appearing)})
        if (drawn) over.apart.push_back(*drawn);
    return over;
}

// Finds the part of the frame that is plain colour, so that it can be blended along with the
// ground. Gives nothing if the frame is invisible, has no background or is too small to have such
// a part.
std::optional<CoverContent::Interior> CoverContent::interior(const CenterAnimator::Scene& scene,
                                                             const platform::PixelBuffer& buffer,
                                                             const ui::ViewRect& placed) const {
    const double o = shownOpacity(scene.frame);
    const auto& layer = scene.frame->layer();
    if (o <= 0 || !layer.backgroundColor) return std::nullopt;
    // Away from the rounded corners, the antialiased edges and the border the fill covers
    // every pixel fully.
    const double inset = std::max(layer.cornerRadius, layer.borderWidth) * buffer.scale + 2;
    Interior in;
    in.box = {
        std::max(0, static_cast<int>(std::ceil(placed.x * buffer.scale + inset))),
        std::max(0, static_cast<int>(std::ceil(placed.y * buffer.scale + inset))),
        std::min(buffer.width, static_cast<int>(std::floor(placed.maxX() * buffer.scale - inset))),
        std::min(buffer.height,
                 static_cast<int>(std::floor(placed.maxY() * buffer.scale - inset)))};
    if (in.box[0] >= in.box[2] || in.box[1] >= in.box[3]) return std::nullopt;
    // The fill may only join the ground where nothing is painted between them.
    for (const auto& drawn :
         {pictureBox(scene, buffer, scene.fading, scene.pictures.fading, measures_->fading),
          pictureBox(scene, buffer, scene.appearing, scene.pictures.appearing,
                     measures_->appearing)})
        if (drawn && meet(*drawn, in.box)) return std::nullopt;
    // The colour as Cairo blends it: premultiplied, 8 bits.
    const auto& c = *layer.backgroundColor;
    const double alpha = c.alpha * o;
    in.alpha = alpha8(alpha);
    // Stored blue, green, red, the byte order of the buffer, so the index matches the channel
    // counted in blendRun.
    in.colour[0] = alpha8(c.blue * alpha);
    in.colour[1] = alpha8(c.green * alpha);
    in.colour[2] = alpha8(c.red * alpha);
    return in;
}

// Writes every pixel of the buffer, or returns false without having written one, so that the
// caller can paint the layers instead.
bool CoverContent::blendGround(const CenterAnimator::Scene& scene, platform::PixelBuffer& buffer,
                               const std::optional<Interior>& fill,
                               const std::optional<Overlay>& overlay) const {
    // An opaque ground also means that measure found a rest surface and a blur of its size, which
    // is why both are dereferenced below without another test.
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
    // Turns a product of two 8-bit factors into parts of 65536, so 255 × 255 becomes a whole
    // weight.
    const double toWeight = 65536.0 / (255.0 * 255.0);
    // With the backdrop at 0.6 and the dim at 0.34, m is 153 and d is 87. The rest then weighs 102
    // × 168 scaled to 17271 and the blur 153 × 168 scaled to 25906.
    const auto a = static_cast<std::uint32_t>(std::lround((255 - m) * (255 - d) * toWeight));
    const auto b = static_cast<std::uint32_t>(std::lround(m * (255 - d) * toWeight));
    const Weights ground = weights(a, b);
    // Inside the frame: the ground under the frame's colour, in the same pass.
    Weights filled;
    if (fill) {
        // The frame's colour lies over the ground, so both weights shrink by what its alpha leaves
        // free: an alpha of 240 keeps 15 parts in 255. The colour is premultiplied already and is
        // just moved up to 1/256 units.
        const std::uint32_t keep = 255 - fill->alpha;
        filled = weights((a * keep + 127) / 255, (b * keep + 127) / 255);
        for (int c = 0; c < 3; ++c)
            filled.add[c] = static_cast<std::uint16_t>(fill->colour[c] << 8);
    }
    const platform::Surface* picture =
        overlay ? scene.pictures.container->surface().get() : nullptr;
    if (!rest.lockReadOnly()) return false;
    // Both surfaces have to be readable before the first row is written; if the second can't be
    // locked the first is released again.
    if (picture && !picture->lockReadOnly()) {
        rest.unlockReadOnly();
        return false;
    }
    auto inside = [](const Box& box, int x, int y) {
        return x >= box[0] && x < box[2] && y >= box[1] && y < box[3];
    };
    // Each row is cut where the frame's inside, the picture's part and the boxes kept
    // apart begin and end; every run between two cuts is blended alike.
    std::array<int, 64> cuts{};
    for (int y = 0; y < buffer.height; ++y) {
        std::uint8_t* o = buffer.bytes.data() + static_cast<std::size_t>(y) * buffer.stride;
        const std::uint8_t* r =
            rest.baseAddress() + static_cast<std::size_t>(y) * rest.bytesPerRow();
        const std::uint8_t* l = blur.data() + static_cast<std::size_t>(y) * blur.stride();
        const std::uint8_t* p =
            picture ? picture->baseAddress() + static_cast<std::size_t>(y) * picture->bytesPerRow()
                    : nullptr;
        std::size_t count = 0;
        auto cut = [&](int x) {
            // A box reaching outside the buffer has its cuts pulled to the edge, which leaves an
            // empty run there.
            if (count < cuts.size()) cuts[count++] = std::clamp(x, 0, buffer.width);
        };
        cut(0);
        cut(buffer.width);
        const bool fillRow = fill && y >= fill->box[1] && y < fill->box[3];
        if (fillRow) cut(fill->box[0]), cut(fill->box[2]);
        const bool pictureRow = overlay && y >= overlay->box[1] && y < overlay->box[3];
        if (pictureRow) {
            cut(overlay->box[0]);
            cut(overlay->box[2]);
            for (const auto& box : overlay->apart)
                if (y >= box[1] && y < box[3]) cut(box[0]), cut(box[2]);
        }
        // Just the cuts made for this row are sorted; the entries behind them are left over from
        // earlier rows.
        std::sort(cuts.begin(), cuts.begin() + static_cast<std::ptrdiff_t>(count));
        for (std::size_t k = 0; k + 1 < count; ++k) {
            const int x0 = cuts[k], x1 = cuts[k + 1];
            // Equal cuts, where boxes share an edge, give an empty run.
            if (x0 >= x1) continue;
            // Testing the first pixel is enough, because no box begins or ends inside a run.
            const bool filledRun = fillRow && inside(fill->box, x0, y);
            bool pictureRun = pictureRow && inside(overlay->box, x0, y);
            if (pictureRun)
                for (const auto& box : overlay->apart)
                    if (inside(box, x0, y)) pictureRun = false;
            const std::size_t at = static_cast<std::size_t>(x0) * 4;
            blendRun(o + at, r + at, l + at, static_cast<std::size_t>(x1 - x0) * 4,
                     filledRun ? filled : ground, pictureRun ? p + at : nullptr,
                     pictureRun ? overlay->alpha : 0);
        }
    }
    if (picture) picture->unlockReadOnly();
    rest.unlockReadOnly();
    return true;
}

void CoverContent::render(platform::PixelBuffer& buffer) {
    // Stored before anything can return early, so a drawing that finds no scene also counts as
    // done.
    rendered_ = state();
    auto scene = scene_.lock();
    if (!scene || buffer.width <= 0 || buffer.height <= 0) return;
    if (!measures_) measure(*scene);
    const double height = scene->root->frame().height;
    // Views are y up from the cover's bottom-left; the buffer is y down.
    auto place = [height](const ui::View& view) {
        const auto& f = view.frame();
        return ui::ViewRect{f.x, height - f.y - f.height, f.width, f.height};
    };
    // The order matters: the overlay sets apart the ring around the frame's inside, so the inside
    // has to be known first, and the pass needs both.
    std::optional<Interior> filled =
        scene->frame ? interior(*scene, buffer, place(*scene->frame)) : std::nullopt;
    std::optional<Overlay> over =
        scene->frame && scene->icon
            ? overlay(*scene, buffer, filled, place(*scene->frame), place(*scene->icon))
            : std::nullopt;
    const bool groundBlended = blendGround(*scene, buffer, filled, over);
    // Without the pass neither part is in the buffer, so both plans are dropped. Kept, they would
    // make the code below leave out the frame's inside and most of the picture.
    if (!groundBlended) filled.reset(), over.reset();
    // Cairo draws straight into the buffer's bytes. The surface is made after the pass has written
    // them, so it starts from the finished ground.
    cairo_surface_t* target = cairo_image_surface_create_for_data(
        buffer.bytes.data(), CAIRO_FORMAT_ARGB32, buffer.width, buffer.height, buffer.stride);
    cairo_t* cr = cairo_create(target);
    // From here on coordinates are points, which is why pixel boxes are divided by the scale
    // below.
    cairo_scale(cr, buffer.scale, buffer.scale);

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
        cairo_save(cr);
        if (filled) {
            // The inside is drawn already: only the corners, edges and border are left.
            cairo_rectangle(cr, 0, 0, buffer.width / buffer.scale, buffer.height / buffer.scale);
            // Two nested rectangles under the even-odd rule clip to the area between them, leaving
            // a hole where the frame's colour already lies. Filling it again would make the
            // translucent colour denser. The hole's edges fall on whole pixels, so no soft seam
            // appears.
            const Box& in = filled->box;
            cairo_rectangle(cr, in[0] / buffer.scale, in[1] / buffer.scale,
                            (in[2] - in[0]) / buffer.scale, (in[3] - in[1]) / buffer.scale);
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            cairo_clip(cr);
            // The rule is put back for the fills that follow; the clip keeps the shape it was made
            // with.
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        }
        if (layer.backgroundColor) {
            roundedPath(cr, r, layer.cornerRadius);
            setColor(cr, *layer.backgroundColor, o);
            cairo_fill(cr);
        }
        if (layer.borderWidth > 0) {
            // A stroke lies half on each side of its path. Moving the path in by half the width
            // keeps the border inside the frame, and the radius shrinks with it: a width of 1
            // turns 18 into 17.5.
            const double inset = layer.borderWidth / 2;
            roundedPath(cr,
                        {r.x + inset, r.y + inset, r.width - layer.borderWidth,
                         r.height - layer.borderWidth},
                        layer.cornerRadius - inset);
            setColor(cr, layer.borderColor, o);
            cairo_set_line_width(cr, layer.borderWidth);
            cairo_stroke(cr);
        }
        cairo_restore(cr);
    }
    if (const double o = shownOpacity(scene->icon); o > 0) {
        const auto& contents = scene->icon->layer().contents;
        if (contents && contents->bitmap() && !contents->bitmap()->empty()) {
            // Aspect fit inside the icon's frame.
            const auto r = place(*scene->icon);
            const auto& bitmap = *contents->bitmap();
            // The smaller ratio lets the whole icon fit. A bitmap of 144 by 72 in a square of 72
            // gets 0.5, becomes 72 by 36 and sits 18 below the top.
            const double s = std::min(r.width / bitmap.width(), r.height / bitmap.height());
            const double w = bitmap.width() * s, h = bitmap.height() * s;
            LayerPictures::paint(cr, bitmap,
                                 {r.x + (r.width - w) / 2, r.y + (r.height - h) / 2, w, h}, o);
        }
    }
    if (over) {
        // The pass drew the picture everywhere but over what was painted after it.
        if (!over->apart.empty()) {
            cairo_save(cr);
            // The boxes form one clip, so where they overlap, as the icon's and the frame's may,
            // the translucent picture is still laid on once.
            for (const auto& box : over->apart)
                cairo_rectangle(cr, box[0] / buffer.scale, box[1] / buffer.scale,
                                (box[2] - box[0]) / buffer.scale, (box[3] - box[1]) / buffer.scale);
            cairo_clip(cr);
            picture(scene->picture, scene->pictures.container, measures_->container);
            cairo_restore(cr);
        }
    } else {
        picture(scene->picture, scene->pictures.container, measures_->container);
    }

    cairo_destroy(cr);
    // Finishes any pending drawing into the buffer's bytes before the surface is let go.
    cairo_surface_flush(target);
    cairo_surface_destroy(target);
}

}  // namespace orvane
