#pragma once

#include <memory>
#include <vector>

#include "Bitmap.h"
#include "Image.h"

namespace orvane {

/// Application icons as square bitmaps at the screens' pixel density.
namespace IconRaster {
/// The largest backing scale among the connected screens' scales, or 2 with none.
double screenScale(const std::vector<double>& screenScales);
/// `image` drawn over a side of round(points × scale) pixels with the copy operator at
/// full opacity; none when that side is not positive or the image draws nothing.
std::shared_ptr<const ui::Bitmap> rasterize(const ui::Image& image, double points, double scale);
}  // namespace IconRaster

}  // namespace orvane
