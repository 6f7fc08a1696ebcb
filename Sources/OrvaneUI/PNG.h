#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "Support/Result.h"

namespace orvane::ui {

/// PNG through libpng: 8-bit RGBA, straight alpha (the bitmap's premultiplied pixels are
/// divided back). An A8 bitmap is written as grey with alpha.
namespace PNG {
Result<std::vector<std::uint8_t>, std::string> encode(const Bitmap& bitmap);
/// Writes to a temporary file beside `path` and renames it over, so a crash or a full disk
/// never leaves a half-written picture under the final name.
Result<void, std::string> write(const Bitmap& bitmap, const std::string& path);
/// The picture in the PNG file at `path` as an ARGB32 bitmap (alpha premultiplied), any
/// of the format's colour types and depths read as 8-bit RGBA.
Result<Bitmap, std::string> read(const std::string& path);
}  // namespace PNG

}  // namespace orvane::ui
