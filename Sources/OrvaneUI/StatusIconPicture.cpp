/*
 * Measures and paints a title as a small icon image, deriving one font from the height for both,
 * so a width measured first suits the text drawn later. Painting goes to a temporary bitmap, whose
 * pixels are copied into the returned buffer.
 */
#include "StatusIconPicture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Bitmap.h"
#include "Canvas.h"

namespace orvane::ui {

Font StatusIconPicture::font(int height) const {
    // A height of 20 gives size 11; 10 gives 9 rather than 5.5, and 40 gives 14 rather than 22.
    return Font{"DejaVu Sans", std::clamp(height * 0.55, 9.0, 14.0), 400};
}

int StatusIconPicture::width(std::string_view title, int height) const {
    return static_cast<int>(std::ceil(text_.measure(title, font(height)).width + 2 * padding));
}

platform::PixelBuffer StatusIconPicture::draw(std::string_view title, int width, int height,
                                              bool opaque) const {
    platform::PixelBuffer picture(width, height, 1);
    Bitmap bitmap(width, height);
    if (bitmap.empty()) return picture;
    {
        Canvas canvas(bitmap);
        if (opaque)
            canvas.fillRect({0, 0, double(width), double(height)},
                            theme_.color("windowBackgroundColor").value_or(Color::white()));
        text_.draw(canvas, title, font(height), theme_.color("labelColor").value_or(Color::black()),
                   {padding, 0, std::max(0.0, width - 2 * padding), double(height)});
    }
    // Copied row by row, since the two strides may differ.
    for (int y = 0; y < height; ++y)
        std::memcpy(picture.bytes.data() + static_cast<std::size_t>(y) * picture.stride,
                    bitmap.data() + static_cast<std::size_t>(y) * bitmap.stride(),
                    static_cast<std::size_t>(width) * 4);
    return picture;
}

}  // namespace orvane::ui
