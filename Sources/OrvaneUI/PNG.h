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
/// `compressionLevel` 0 (none) to 9 (smallest); below 0, libpng's default.
Result<std::vector<std::uint8_t>, std::string> encode(const Bitmap& bitmap,
                                                      int compressionLevel = -1);
/// Writes to a temporary file beside `path` and renames it over, so a crash or a full disk
/// never leaves a half-written picture under the final name.
Result<void, std::string> write(const Bitmap& bitmap, const std::string& path,
                                int compressionLevel = -1);
/// The picture in the PNG file at `path` as an ARGB32 bitmap (alpha premultiplied), any
/// of the format's colour types and depths read as 8-bit RGBA.
Result<Bitmap, std::string> read(const std::string& path);
}  // namespace PNG

}  // namespace orvane::ui
