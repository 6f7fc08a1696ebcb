#pragma once

#include <memory>
#include <optional>

#include "Capture/WindowCut.h"
#include "CaptureService.h"
#include "Surface.h"

namespace orvane {

/// One still picture, shared by reference between layers, caches and records (never
/// copied). The pixels are a shared BGRA surface a layer shows directly.
class SurfaceFrame {
  public:
    SurfaceFrame(platform::SharedCaptureSample pixelBuffer, platform::SharedSurface surface)
        : pixelBuffer_(std::move(pixelBuffer)), surface_(std::move(surface)) {}

    /// The capture's image buffer, kept for screenshots (it owns the surface); null for
    /// drawn and cropped frames.
    const platform::SharedCaptureSample& pixelBuffer() const { return pixelBuffer_; }
    const platform::SharedSurface& surface() const { return surface_; }
    int width() const { return surface_ ? surface_->width() : 0; }
    int height() const { return surface_ ? surface_->height() : 0; }

    /// Set by whoever captured a whole display to show one window: where that window lies
    /// in this picture. Main thread, or before the frame is shared.
    const std::optional<WindowCut>& cut() const { return cut_; }
    void setCut(std::optional<WindowCut> cut) { cut_ = std::move(cut); }

  private:
    platform::SharedCaptureSample pixelBuffer_;
    platform::SharedSurface surface_;
    std::optional<WindowCut> cut_;
};

using SharedSurfaceFrame = std::shared_ptr<SurfaceFrame>;

}  // namespace orvane
