#pragma once

#include "Capture/SurfaceFrame.h"
#include "Image.h"

namespace orvane {

/// A still window picture as a tile's (or a drag ghost's) layer contents. A still is drawn
/// smaller than it was taken, and smooth filtering down to the tile costs more than the rest
/// of a tile, at every redraw of the part of the panel it lies in: this image filters it once
/// to the pixels it is drawn at and then copies those, at the whole pixel nearest its place.
/// Drawn at another size, or turned, it filters again. Main thread only.
namespace TilePicture {

/// `frame` shown over `width` × `height` points; null without a surface.
ui::SharedImage image(const SharedSurfaceFrame& frame, double width, double height);

}  // namespace TilePicture

}  // namespace orvane
