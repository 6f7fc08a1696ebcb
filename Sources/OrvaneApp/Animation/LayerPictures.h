#pragma once

#include <cairo.h>

#include <optional>

#include "Bitmap.h"
#include "Canvas.h"
#include "Capture/SurfaceFrame.h"
#include "Image.h"

namespace orvane {

/// Captured pictures as layer contents.
namespace LayerPictures {

/// Paints `surface` stretched over `into` (units of `cr`) at `alpha`, with smooth
/// filtering; nothing is copied and no intermediate picture is made. With `only` (in the
/// surface's pixels, as `visibleBounds` gives it) just that part and the pixels the filter
/// spreads from it are painted: the rest of the surface must be fully clear.
void paint(cairo_t* cr, const platform::Surface& surface, const ui::ViewRect& into, double alpha,
           const std::optional<ui::ViewRect>& only = std::nullopt);

/// The smallest rectangle (in pixels from the top-left) holding every pixel of `surface`
/// that is not fully clear; none when all of it is (or it cannot be read). Reads every
/// pixel: meant once per picture, not per frame.
std::optional<ui::ViewRect> visibleBounds(const platform::Surface& surface);
/// The same for a bitmap, with bilinear filtering (cheap enough for every frame).
void paint(cairo_t* cr, const ui::Bitmap& bitmap, const ui::ViewRect& into, double alpha);

/// `frame` shown over `width` × `height` points: the image draws straight from the frame's
/// shared surface (no copy) and keeps the frame alive. Null without a surface.
ui::SharedImage image(const SharedSurfaceFrame& frame, double width, double height);

/// A blurred copy of `frame`, made once: the picture averaged down by `factor` pixels a
/// side and box-blurred twice at the radius that stands for a Gaussian of `radius` points
/// over a picture `width` points wide. Null without a surface.
std::shared_ptr<const ui::Bitmap> blurredBitmap(const SurfaceFrame& frame, double width,
                                                double radius, int factor = 8);

/// `bitmap` stretched over `width` × `height` points with bilinear filtering: smooth enough
/// for a blurred picture and far cheaper than the best filter on every frame.
ui::SharedImage stretched(std::shared_ptr<const ui::Bitmap> bitmap, double width, double height);

}  // namespace LayerPictures

}  // namespace orvane
