#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Surface.h"

namespace orvane {

/// A losslessly compressed copy of one BGRA surface, rows and their padding alike, kept in
/// memory for pictures the swipe may never show. LZ4 block coding: packing gives up when
/// the result would not fit in three quarters of the raw size, so a packed picture always
/// saves at least a quarter. The bytes never leave the process. Any thread.
class PackedPreview {
  public:
    /// None when the surface is not single-plane BGRA, cannot be read, is empty or smaller
    /// than its rows say, is beyond LZ4's input limit, or does not compress enough. The
    /// caller's reference is released either way.
    static std::optional<PackedPreview> pack(platform::SharedSurface surface);

    /// A new surface holding exactly the packed rows, tagged with the colour space; none
    /// when it cannot be made or the bytes do not decode to height × stride bytes.
    platform::SharedSurface restore() const;

    int width() const { return width_; }
    int height() const { return height_; }
    int stride() const { return stride_; }
    const std::optional<std::string>& colorSpace() const { return colorSpace_; }
    const std::vector<char>& bytes() const { return bytes_; }

    /// For tests that hand `restore` damaged bytes.
    PackedPreview(int width, int height, int stride, std::optional<std::string> colorSpace,
                  std::vector<char> bytes)
        : width_(width),
          height_(height),
          stride_(stride),
          colorSpace_(std::move(colorSpace)),
          bytes_(std::move(bytes)) {}

  private:
    int width_;
    int height_;
    int stride_;
    std::optional<std::string> colorSpace_;
    std::vector<char> bytes_;
};

}  // namespace orvane
