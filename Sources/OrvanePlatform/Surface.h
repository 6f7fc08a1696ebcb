#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <vector>

namespace orvane::platform {

struct PixelBuffer;

/// Shared pixels that a layer shows as its contents without a copy: 32-bit BGRA,
/// premultiplied alpha, rows `bytesPerRow()` bytes apart (the layout Cairo's ARGB32 draws
/// into, so a context can paint into it directly). Held by `shared_ptr`; never copied.
///
/// Readers and writers take the surface's lock around each access to the bytes; the
/// geometry never changes after creation.
class Surface {
  public:
    /// None when a side is not positive or the pixels would not fit in memory's size type.
    static std::shared_ptr<Surface> make(int width, int height);
    /// A surface holding a copy of `buffer`'s pixels; none for an empty buffer.
    static std::shared_ptr<Surface> copying(const PixelBuffer& buffer);

    int width() const { return width_; }
    int height() const { return height_; }
    int bytesPerRow() const { return bytesPerRow_; }
    static constexpr int bytesPerElement() { return 4; }
    /// The four-character pixel format code.
    static constexpr const char* pixelFormat() { return "BGRA"; }
    static constexpr int planeCount() { return 0; }
    std::size_t allocationSize() const { return bytes_.size(); }

    /// Shared while reading, exclusive while writing; false never comes from this
    /// implementation but callers treat it as "cannot read now".
    bool lockReadOnly() const {
        mutex_.lock_shared();
        return true;
    }
    void unlockReadOnly() const { mutex_.unlock_shared(); }
    bool lockForWriting() {
        mutex_.lock();
        return true;
    }
    void unlockForWriting() { mutex_.unlock(); }

    std::uint8_t* baseAddress() { return bytes_.data(); }
    const std::uint8_t* baseAddress() const { return bytes_.data(); }
    /// Bytes of the pixel at (x, y) from the top-left: blue, green, red, alpha. The caller
    /// keeps (x, y) inside the surface.
    const std::uint8_t* pixel(int x, int y) const {
        return bytes_.data() +
               static_cast<std::size_t>(y) * static_cast<std::size_t>(bytesPerRow_) +
               static_cast<std::size_t>(x) * 4;
    }

    /// The colour space the pixels are in, by name ("sRGB"); none when nobody said.
    std::optional<std::string> colorSpace() const;
    void setColorSpace(std::optional<std::string> name);

    Surface(int width, int height, int bytesPerRow);

  private:
    int width_;
    int height_;
    int bytesPerRow_;
    std::vector<std::uint8_t> bytes_;
    mutable std::shared_mutex mutex_;
    // Apart from the pixels' lock, so a writer can tag the surface while it holds that.
    mutable std::mutex colorSpaceMutex_;
    std::optional<std::string> colorSpace_;
};

using SharedSurface = std::shared_ptr<Surface>;

}  // namespace orvane::platform
