#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "Geometry.h"

namespace orvane::platform {

class X11Connection;

/// One still picture: BGRA bytes, rows top to bottom, `width * 4` bytes a row, opaque.
struct X11Picture {
    DisplayID display = 0;
    std::int32_t width = 0, height = 0;
    std::vector<std::uint8_t> bgra;

    /// The pixel at (x, y) as 0xRRGGBB; 0 outside the picture.
    std::uint32_t rgbAt(std::int32_t x, std::int32_t y) const;
};

/// Pictures of what the server shows, one per RandR monitor, by plain GetImage of the root:
/// what covers a window is in its place (no compositing), and our own windows are included.
class X11ScreenCapture {
  public:
    explicit X11ScreenCapture(X11Connection& connection) : x_(connection) {}

    /// None for an unknown display or a screen whose pixels are not 32-bit TrueColor.
    std::optional<X11Picture> captureDisplay(DisplayID display);
    /// Every monitor, in RandR's order.
    std::vector<X11Picture> captureAll();

  private:
    X11Connection& x_;
};

}  // namespace orvane::platform
