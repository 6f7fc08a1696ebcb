#include "ShadowMasks.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Canvas.h"

namespace orvane::ui {

namespace {

/// One pass of a box blur `2·half + 1` wide over every row (or, with the strides swapped,
/// every column) of an A8 image, through a running sum.
void boxPass(std::uint8_t* data, int length, int lines, int step, int lineStride, int half,
             std::vector<std::uint8_t>& scratch) {
    if (half <= 0) return;
    scratch.resize(length);
    const int width = 2 * half + 1;
    for (int line = 0; line < lines; ++line) {
        std::uint8_t* p = data + static_cast<std::ptrdiff_t>(line) * lineStride;
        for (int i = 0; i < length; ++i) scratch[i] = p[static_cast<std::ptrdiff_t>(i) * step];
        int sum = 0;
        for (int i = -half; i <= half; ++i) sum += i >= 0 && i < length ? scratch[i] : 0;
        for (int i = 0; i < length; ++i) {
            p[static_cast<std::ptrdiff_t>(i) * step] =
                static_cast<std::uint8_t>((sum + width / 2) / width);
            const int out = i - half, in = i + half + 1;
            if (out >= 0) sum -= scratch[out];
            if (in < length) sum += scratch[in];
        }
    }
}

}  // namespace

std::shared_ptr<const ShadowMasks::Mask> ShadowMasks::mask(const std::string& shape, double width,
                                                           double height, double blur,
                                                           const Outline& outline) {
    auto eighths = [](double v) { return static_cast<std::int64_t>(std::llround(v * 8)); };
    Key key{shape, eighths(width), eighths(height), eighths(std::max(blur, 0.0))};
    if (auto it = masks_.find(key); it != masks_.end()) {
        uses_.splice(uses_.begin(), uses_, it->second.use);
        return it->second.mask;
    }
    width = std::get<1>(key) / 8.0;
    height = std::get<2>(key) / 8.0;
    blur = std::get<3>(key) / 8.0;

    // The blur radius is taken as two standard deviations of a Gaussian, which three box
    // blurs approach. Past a deviation of 3 pixels the blur runs at a lower resolution and
    // is scaled back up, so a deep shadow costs no more to make than a shallow one.
    const double sigma = blur / 2;
    const double pixelSize = sigma > 3 ? sigma / 3 : 1, k = 1 / pixelSize;
    const int pad = static_cast<int>(std::ceil((1.5 * blur + 1) * k));
    const int w = static_cast<int>(std::ceil(width * k)) + 2 * pad;
    const int h = static_cast<int>(std::ceil(height * k)) + 2 * pad;
    Bitmap low(std::max(w, 1), std::max(h, 1), Bitmap::Format::a8);
    {
        Canvas canvas(low);
        canvas.translate(pad, pad);
        canvas.scale(k, k);
        outline(canvas, width, height);
        canvas.fillPath(Color::black());
    }
    // Three boxes of widths that sum to a Gaussian of the deviation asked (in mask pixels).
    const double s = sigma * k;
    const int half = static_cast<int>(std::lround((std::sqrt(4 * s * s + 1) - 1) / 2));
    std::vector<std::uint8_t> scratch;
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(low.data(), low.width(), low.height(), 1, low.stride(), half, scratch);
        boxPass(low.data(), low.height(), low.width(), low.stride(), 1, half, scratch);
    }
    auto mask = std::make_shared<Mask>();
    if (pixelSize == 1) {
        mask->coverage = std::move(low);
        mask->padding = pad;
    } else {
        mask->padding = static_cast<int>(std::round(pad * pixelSize));
        const int fullWidth = static_cast<int>(std::ceil(low.width() * pixelSize));
        const int fullHeight = static_cast<int>(std::ceil(low.height() * pixelSize));
        mask->coverage = Bitmap(fullWidth, fullHeight, Bitmap::Format::a8);
        Canvas canvas(mask->coverage);
        cairo_t* cr = canvas.cairo();
        cairo_surface_t* source = surfaceFor(low);
        cairo_scale(cr, pixelSize, pixelSize);
        cairo_set_source_surface(cr, source, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_surface_destroy(source);
    }
    ++made_;
    uses_.push_front(key);
    bytes_ += static_cast<std::size_t>(mask->coverage.stride()) * mask->coverage.height();
    masks_[key] = Entry{mask, uses_.begin()};
    while (masks_.size() > 1 && (masks_.size() > capacity_ || bytes_ > byteBudget_)) {
        const Bitmap& oldest = masks_.at(uses_.back()).mask->coverage;
        bytes_ -= static_cast<std::size_t>(oldest.stride()) * oldest.height();
        masks_.erase(uses_.back());
        uses_.pop_back();
    }
    return mask;
}

ShadowMasks& ShadowMasks::forThisThread() {
    thread_local ShadowMasks masks;
    return masks;
}

}  // namespace orvane::ui
