#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Support/Result.h"

namespace orvane::ui {

/// JPEG through libjpeg-turbo, from BGRA pixels (rows `stride` bytes apart). Alpha is
/// dropped: callers hand opaque pictures (screen frames).
namespace JPEG {
/// `quality` from 0 to 1.
Result<std::vector<std::uint8_t>, std::string> encode(const std::uint8_t* bgra, int width,
                                                      int height, int stride, double quality);
}  // namespace JPEG

}  // namespace orvane::ui
