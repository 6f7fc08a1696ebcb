/*
 * Creates zero-filled pixel blocks and guards their colour space name. Both factories return null
 * rather than throw when the size is unusable or memory runs out, and the copying one builds on
 * the plain one. The constructor checks nothing itself, so sizes have to be tested before it runs.
 */
#include "Surface.h"

#include <cstring>

#include "PixelBuffer.h"

#include <limits>
#include <mutex>
#include <new>
#include <stdexcept>

namespace orvane::platform {

std::shared_ptr<Surface> Surface::make(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    // Rows stay addressable with an int stride, and the whole block with size_t.
    if (width > std::numeric_limits<int>::max() / 4) return nullptr;
    const auto row = static_cast<std::size_t>(width) * 4;
    // Dividing avoids a product that could wrap; the width check above keeps the divisor from
    // being zero.
    if (static_cast<std::size_t>(height) > std::numeric_limits<std::size_t>::max() / row)
        return nullptr;
    try {
        return std::make_shared<Surface>(width, height, width * 4);
    } catch (const std::bad_alloc&) {
        // The vector throws length_error instead when the size exceeds its max_size, which can lie
        // below the size_t limit.
        return nullptr;
    } catch (const std::length_error&) {
        return nullptr;
    }
}

std::shared_ptr<Surface> Surface::copying(const PixelBuffer& buffer) {
    if (buffer.stride < buffer.width * 4 ||
        buffer.bytes.size() <
            static_cast<std::size_t>(buffer.stride) * static_cast<std::size_t>(buffer.height))
        return nullptr;
    auto surface = make(buffer.width, buffer.height);
    if (!surface) return nullptr;
    // Strides may differ, so rows go one by one: width 3 with stride 16 copies 12 bytes and drops
    // 4 of padding.
    for (int y = 0; y < buffer.height; ++y)
        std::memcpy(surface->baseAddress() + static_cast<std::size_t>(y) * surface->bytesPerRow(),
                    buffer.bytes.data() +
                        static_cast<std::size_t>(y) * static_cast<std::size_t>(buffer.stride),
                    static_cast<std::size_t>(buffer.width) * 4);
    return surface;
}

Surface::Surface(int width, int height, int bytesPerRow)
    : width_(width),
      height_(height),
      bytesPerRow_(bytesPerRow),
      bytes_(static_cast<std::size_t>(bytesPerRow) * static_cast<std::size_t>(height), 0) {}

// Returns a copy made under the lock, so a later set cannot change it.
std::optional<std::string> Surface::colorSpace() const {
    std::lock_guard lock(colorSpaceMutex_);
    return colorSpace_;
}

void Surface::setColorSpace(std::optional<std::string> name) {
    std::lock_guard lock(colorSpaceMutex_);
    colorSpace_ = std::move(name);
}

}  // namespace orvane::platform
