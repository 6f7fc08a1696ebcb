#pragma once

// Reading PNG files back in tests, through libpng; the including target links libpng (the
// toolkit's target brings it).

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace orvane::testing {

/// A decoded picture: 8-bit RGBA rows, top to bottom.
struct PNGPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    /// 0xRRGGBB at (x, y); none outside.
    std::optional<std::uint32_t> rgbAt(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return std::nullopt;
        const auto* p = rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
        return static_cast<std::uint32_t>(p[0]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 |
               p[2];
    }
    std::uint8_t alphaAt(int x, int y) const {
        return rgba[(static_cast<std::size_t>(y) * width + x) * 4 + 3];
    }

    /// None when the file is missing or not a PNG libpng can read.
    static std::optional<PNGPicture> read(const std::string& path) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
        image.format = PNG_FORMAT_RGBA;
        PNGPicture picture;
        picture.width = static_cast<int>(image.width);
        picture.height = static_cast<int>(image.height);
        picture.rgba.resize(PNG_IMAGE_SIZE(image));
        if (!png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr)) {
            png_image_free(&image);
            return std::nullopt;
        }
        return picture;
    }
};

}  // namespace orvane::testing
