#pragma once

#include <cairo.h>

#include <functional>
#include <optional>
#include <string>

#include "Capture/SurfaceFrame.h"
#include "CaptureService.h"
#include "Geometry.h"
#include "Image.h"

namespace orvane {

/// The operations that make `SurfaceFrame`s: one screenshot, drawing into a new surface,
/// and a still image filling a surface. No state; any thread.
namespace SurfaceCapture {

/// The largest side a drawn frame may have (the drawing context's own limit).
inline constexpr int maximumSide = 32767;

using FrameCompletion = std::function<void(SharedSurfaceFrame)>;
/// Paints a new frame: the context is over the frame's pixels (B, G, R, A in memory,
/// premultiplied, origin top-left, one unit a pixel), then the width and height in pixels.
using Draw = std::function<void(cairo_t*, int width, int height)>;

/// One screenshot: `completion` gets a frame holding the sample (and no cut), or null when
/// the capture was refused or failed. It runs where the service completes; it never runs
/// when the service never answers.
void capture(platform::CaptureService& service, const platform::CaptureRequest& request,
             FrameCompletion completion);

/// A new frame of `pixelSize` (each side's integer part, at least 1) into which `draw`
/// paints, once, synchronously; the surface is not cleared first. Null when a side is not
/// finite or beyond `maximumSide`, or no surface could be made. The surface is tagged with
/// `colorSpace`, "sRGB" when none is given.
SharedSurfaceFrame drawing(platform::Size pixelSize, const std::optional<std::string>& colorSpace,
                           const Draw& draw);

/// A frame of `pixelSize` showing `image` scaled to cover it, centred, the overflow on one
/// axis cut off (aspect fill). Null as for `drawing`, or for an image without extent.
SharedSurfaceFrame surface(const ui::Image& image, platform::Size pixelSize);

}  // namespace SurfaceCapture

}  // namespace orvane
