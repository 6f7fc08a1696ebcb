#pragma once

#include <optional>
#include <vector>

#include "ScreenCapture.h"
#include "X11/X11SharedImage.h"

namespace orvane::platform {

class X11Connection;

/// Pictures of what the server shows, one per RandR monitor, read from the root through
/// shared memory (plain GetImage when the server offers none):
/// what covers a window is in its place (no compositing), our own windows are included and
/// the pointer is not. Access is always granted. The connection must outlive the capture.
class X11ScreenCapture final : public ScreenCapture {
  public:
    explicit X11ScreenCapture(X11Connection& connection) : x_(connection), image_(connection) {}

    bool preflightAccess() override { return true; }
    /// The monitors in RandR's order; none once the connection is broken.
    std::optional<std::vector<ShareableDisplay>> shareableDisplays() override;
    /// None for an unknown monitor or a screen whose pixels are not 32-bit TrueColor. A
    /// size other than the monitor's is scaled to by nearest pixel.
    std::optional<PixelBuffer> captureDisplay(DisplayID display, int width, int height) override;

  private:
    X11Connection& x_;
    X11SharedImage image_;
};

}  // namespace orvane::platform
