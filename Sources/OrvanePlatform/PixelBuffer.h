#pragma once

#include <cstdint>
#include <vector>

namespace orvane::platform {

/// Pixels of a picture, counted from its top-left.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PixelRect&) const = default;
};

/// A window's picture: BGRA bytes, premultiplied alpha, rows `stride` bytes apart, at
/// `scale` pixels per point. What a window's content draws into and the sim reads back.
struct PixelBuffer {
    int width = 0;
    int height = 0;
    int stride = 0;
    double scale = 1;
    std::vector<std::uint8_t> bytes;

    PixelBuffer() = default;
    PixelBuffer(int w, int h, double s)
        : width(w > 0 ? w : 0),
          height(h > 0 ? h : 0),
          stride(width * 4),
          scale(s),
          bytes(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height), 0) {}

    /// Bytes of the pixel at (x, y) from the top-left: blue, green, red, alpha; null outside.
    const std::uint8_t* at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return nullptr;
        return bytes.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride) +
               static_cast<std::size_t>(x) * 4;
    }
};

}  // namespace orvane::platform
