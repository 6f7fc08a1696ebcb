#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace orvane::ui {

/// One pixel read back from an ARGB32 bitmap, premultiplied as stored.
struct Pixel {
    std::uint8_t blue = 0, green = 0, red = 0, alpha = 0;
    bool operator==(const Pixel&) const = default;
};

/// Pixels in memory in the layout Cairo draws into: ARGB32 premultiplied (BGRA bytes on a
/// little-endian machine) or A8 coverage. Rows are `stride` bytes apart.
class Bitmap {
  public:
    enum class Format { argb32, a8 };

    Bitmap() = default;
    /// A cleared (transparent) bitmap; a side that is not positive gives an empty one.
    Bitmap(int width, int height, Format format = Format::argb32);

    int width() const { return width_; }
    int height() const { return height_; }
    int stride() const { return stride_; }
    Format format() const { return format_; }
    bool empty() const { return width_ <= 0 || height_ <= 0; }
    std::uint8_t* data() { return bytes_.data(); }
    const std::uint8_t* data() const { return bytes_.data(); }

    /// The pixel at (x, y), rows counted from the top; transparent outside the bitmap. On
    /// an A8 bitmap the coverage is in `alpha`.
    Pixel pixel(int x, int y) const;
    /// The alpha (0...1) at (x, y), of either format.
    double alpha(int x, int y) const;
    void clear();

  private:
    int width_ = 0;
    int height_ = 0;
    int stride_ = 0;
    Format format_ = Format::argb32;
    std::vector<std::uint8_t> bytes_;
};

using SharedBitmap = std::shared_ptr<const Bitmap>;

}  // namespace orvane::ui
