/*
 * Compresses a surface's rows into an LZ4 block and rebuilds an equal surface from it. Packing
 * locks the surface for reading, checks its geometry against its allocation, and compresses height
 * × stride bytes in one call. Restoring allocates a surface with the stored geometry and decodes
 * straight into its memory, so both directions depend on the same stride. A failure comes back as
 * an empty result, and no half-decoded surface is handed out.
 */
#include "Swipe/PackedPreview.h"

#include <lz4.h>

#include <cstring>
#include <memory>
#include <new>

namespace orvane {

std::optional<PackedPreview> PackedPreview::pack(platform::SharedSurface surface) {
    // Whatever happens, the caller's reference goes when this returns.
    const platform::SharedSurface held = std::move(surface);
    if (!held || std::strcmp(platform::Surface::pixelFormat(), "BGRA") != 0 ||
        platform::Surface::planeCount() != 0)
        return std::nullopt;
    if (!held->lockReadOnly()) return std::nullopt;
    // Declared after `held`, so it is destroyed first: each return below unlocks the surface while
    // a reference to it still exists.
    struct Unlock {
        const platform::Surface& surface;
        ~Unlock() { surface.unlockReadOnly(); }
    } unlock{*held};

    const int width = held->width(), height = held->height(), stride = held->bytesPerRow();
    if (width <= 0 || height <= 0 || stride <= 0) return std::nullopt;
    const auto raw = static_cast<std::size_t>(height) * static_cast<std::size_t>(stride);
    // The LZ4 limit also keeps `raw` and `room` within the range of the int casts below.
    if (held->allocationSize() < raw || raw > static_cast<std::size_t>(LZ4_MAX_INPUT_SIZE))
        return std::nullopt;
    // The output buffer is the compression threshold: for 1000 raw bytes it holds 750, and LZ4
    // returns 0 when the result needs more.
    const std::size_t room = raw - raw / 4;
    std::vector<char> bytes;
    try {
        bytes.resize(room);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    const int packed =
        LZ4_compress_default(reinterpret_cast<const char*>(held->baseAddress()), bytes.data(),
                             static_cast<int>(raw), static_cast<int>(room));
    if (packed <= 0) return std::nullopt;
    bytes.resize(static_cast<std::size_t>(packed));
    bytes.shrink_to_fit();
    return PackedPreview(width, height, stride, held->colorSpace(), std::move(bytes));
}

platform::SharedSurface PackedPreview::restore() const {
    if (width_ <= 0 || height_ <= 0 || stride_ < width_ * 4) return nullptr;
    platform::SharedSurface surface;
    try {
        surface = std::make_shared<platform::Surface>(width_, height_, stride_);
    } catch (const std::bad_alloc&) {
        return nullptr;
    } catch (const std::length_error&) {
        return nullptr;
    }
    // The packed rows include their padding, so a surface with another stride would put each row
    // after the first in the wrong place.
    if (surface->bytesPerRow() != stride_ || !surface->lockForWriting()) return nullptr;
    const auto raw = static_cast<std::size_t>(height_) * static_cast<std::size_t>(stride_);
    const int restored =
        raw > static_cast<std::size_t>(LZ4_MAX_INPUT_SIZE) ||
                bytes_.size() > static_cast<std::size_t>(LZ4_MAX_INPUT_SIZE)
            ? -1
            : LZ4_decompress_safe(bytes_.data(), reinterpret_cast<char*>(surface->baseAddress()),
                                  static_cast<int>(bytes_.size()), static_cast<int>(raw));
    // A negative result means malformed input; a short one would leave the last rows without
    // picture data, so both are refused.
    if (restored < 0 || static_cast<std::size_t>(restored) != raw) {
        surface->unlockForWriting();
        return nullptr;
    }
    if (colorSpace_) surface->setColorSpace(colorSpace_);
    surface->unlockForWriting();
    return surface;
}

}  // namespace orvane
