/*
 * Turns a monitor's area of the root window into an opaque picture, scaled when the caller wants
 * another size. captureDisplay() looks the monitor up in a freshly read list, capture() reads the
 * part of it that lies on the screen and places the rows in a monitor-sized buffer, and resized()
 * runs only when the sizes differ. A failed read gives no picture.
 */
#include "X11/X11ScreenCapture.h"

#include <algorithm>
#include <cstring>

#include "X11/X11Connection.h"
#include "X11/X11Monitor.h"

namespace orvane::platform {

namespace {

// Sets the fourth byte of each pixel, so parts of the monitor that no read fills are opaque as
// well.
PixelBuffer blank(const X11Monitor& m) {
    PixelBuffer picture(m.width, m.height, 1);
    for (std::size_t i = 3; i < picture.bytes.size(); i += 4) picture.bytes[i] = 0xFF;
    return picture;
}

std::optional<PixelBuffer> capture(X11Connection& x, X11SharedImage& image, const X11Monitor& m) {
    const auto& screen = x.screen();
    // Only the part of the monitor that lies on the screen can be read.
    const std::int32_t x0 = std::max(m.x, 0), y0 = std::max(m.y, 0);
    // A monitor at x = 1800, 400 wide, on a screen 1920 wide ends at min(2200, 1920) = 1920, so
    // 120 columns are read.
    const std::int32_t x1 =
        std::min(m.x + m.width, static_cast<std::int32_t>(screen.width_in_pixels));
    const std::int32_t y1 =
        std::min(m.y + m.height, static_cast<std::int32_t>(screen.height_in_pixels));
    const bool whole = x0 == m.x && y0 == m.y && x1 == m.x + m.width && y1 == m.y + m.height;
    PixelBuffer picture = whole ? PixelBuffer(m.width, m.height, 1) : blank(m);
    // A monitor wholly off the screen gives the opaque blank, not a failure.
    if (x1 <= x0 || y1 <= y0) return picture;
    const bool read =
        image.read(x.root(), x0, y0, x1 - x0, y1 - y0, [&](X11SharedImage::Pixels& p) {
            const auto rowBytes = static_cast<std::size_t>(p.width) * 4;
            for (int row = 0; row < p.height; ++row) {
                // Rows land relative to the monitor's corner: with m.x = -100 the read starts at
                // x0 = 0, and each row goes 100 pixels into the picture.
                auto* to = picture.bytes.data() + (static_cast<std::size_t>(row + y0 - m.y) *
                                                       static_cast<std::size_t>(m.width) +
                                                   static_cast<std::size_t>(x0 - m.x)) *
                                                      4;
                copyOpaque(to, p.data + static_cast<std::size_t>(row) * rowBytes,
                           static_cast<std::size_t>(p.width));
            }
        });
    if (!read) return std::nullopt;
    return picture;
}

/// Nearest-pixel resampling of an opaque picture.
PixelBuffer resized(const PixelBuffer& from, int width, int height) {
    PixelBuffer to(width, height, from.scale * width / std::max(from.width, 1));
    for (int y = 0; y < to.height; ++y) {
        // The product is formed in long long because it could overflow an int. From 1080 rows to
        // 540, row 539 takes row 1078; as y stays below to.height, the result stays below
        // from.height.
        const int sy = static_cast<int>(static_cast<long long>(y) * from.height / to.height);
        for (int x = 0; x < to.width; ++x) {
            const int sx = static_cast<int>(static_cast<long long>(x) * from.width / to.width);
            const auto* p = from.at(sx, sy);
            auto* q = to.bytes.data() + static_cast<std::size_t>(y) * to.stride +
                      static_cast<std::size_t>(x) * 4;
            std::copy(p, p + 4, q);
        }
    }
    return to;
}

}  // namespace

std::optional<std::vector<ShareableDisplay>> X11ScreenCapture::shareableDisplays() {
    if (!x_.isAlive()) return std::nullopt;
    std::vector<ShareableDisplay> list;
    for (const auto& m : X11Monitor::read(x_))
        list.push_back(
            ShareableDisplay{m.id, static_cast<double>(m.width), static_cast<double>(m.height)});
    return list;
}

std::optional<PixelBuffer> X11ScreenCapture::captureDisplay(DisplayID display, int width,
                                                            int height) {
    if (width <= 0 || height <= 0) return std::nullopt;
    for (const auto& m : X11Monitor::read(x_)) {
        if (m.id != display) continue;
        auto picture = capture(x_, image_, m);
        if (!picture || picture->width <= 0 || picture->height <= 0) return std::nullopt;
        if (picture->width == width && picture->height == height) return picture;
        return resized(*picture, width, height);
    }
    return std::nullopt;
}

}  // namespace orvane::platform
