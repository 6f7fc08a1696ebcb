/*
 * Allocates zeroed pixel rows that Cairo can draw into and reads single pixels back with bounds
 * checks.
 */
#include "Bitmap.h"

#include <cairo.h>
#include <algorithm>

namespace orvane::ui {

Bitmap::Bitmap(int width, int height, Format format) : format_(format) {
    if (width <= 0 || height <= 0) return;
    width_ = width;
    height_ = height;
    // Cairo wants rows aligned to 4 bytes: an A8 bitmap 10 pixels wide gets a stride of 12.
    stride_ = cairo_format_stride_for_width(
        format == Format::argb32 ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_A8, width);
    bytes_.assign(static_cast<std::size_t>(stride_) * static_cast<std::size_t>(height), 0);
}

Pixel Bitmap::pixel(int x, int y) const {
    // An empty bitmap has both sides 0, so every coordinate returns here before the data is
    // touched.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
    const std::uint8_t* row =
        bytes_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride_);
    if (format_ == Format::a8) return Pixel{0, 0, 0, row[x]};
    const std::uint8_t* p = row + static_cast<std::size_t>(x) * 4;
    return Pixel{p[0], p[1], p[2], p[3]};
}

double Bitmap::alpha(int x, int y) const {
    return pixel(x, y).alpha / 255.0;
}

void Bitmap::clear() {
    std::fill(bytes_.begin(), bytes_.end(), std::uint8_t{0});
}

}  // namespace orvane::ui
