/*
 * Converts between premultiplied bitmaps and straight-alpha PNG data. Encoding divides the colour
 * by alpha and collects libpng's output in memory; writing to disk builds on that and moves the
 * finished file into place. Reading uses libpng's simplified interface and multiplies the alpha
 * back in. Failures come back as text in the result.
 */
#include "PNG.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace orvane::ui {
namespace {

// libpng hands over its output in pieces; the io pointer is the vector that encode() registered.
void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void flushNothing(png_structp) {}

// Divides with rounding: colour 64 at alpha 128 gives (16320 + 64) / 128 = 128. Alpha 0 returns
// early to avoid dividing by zero, and the cap holds a colour larger than its alpha at 255.
std::uint8_t unpremultiply(std::uint8_t c, std::uint8_t a) {
    if (a == 0) return 0;
    return static_cast<std::uint8_t>(std::min(255, (c * 255 + a / 2) / a));
}

}  // namespace

Result<std::vector<std::uint8_t>, std::string> PNG::encode(const Bitmap& bitmap,
                                                           int compressionLevel) {
    if (bitmap.empty()) return Failure{std::string("cannot encode an empty bitmap")};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return Failure{std::string("libpng could not start")};
    png_infop info = png_create_info_struct(png);
    std::vector<std::uint8_t> out;
    std::vector<png_byte> row(static_cast<std::size_t>(bitmap.width()) * 4);
    // libpng reports an error by jumping back to this setjmp, which then returns non-zero. Both
    // vectors are built before it, so the jump does not skip over their construction. A null
    // `info` is tested first and takes the same cleanup.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return Failure{std::string("libpng failed to encode")};
    }
    png_set_write_fn(png, &out, appendBytes, flushNothing);
    // Output function, compression and header fields must all be set before png_write_info() emits
    // the header.
    if (compressionLevel >= 0) png_set_compression_level(png, compressionLevel);
    png_set_IHDR(png, info, static_cast<png_uint_32>(bitmap.width()),
                 static_cast<png_uint_32>(bitmap.height()), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x) {
            const Pixel p = bitmap.pixel(x, y);
            png_byte* d = row.data() + static_cast<std::size_t>(x) * 4;
            if (bitmap.format() == Bitmap::Format::a8) {
                // An A8 bitmap has only coverage, so it becomes black with that coverage as alpha,
                // in the same four-channel layout.
                d[0] = d[1] = d[2] = 0;
            } else {
                d[0] = unpremultiply(p.red, p.alpha);
                d[1] = unpremultiply(p.green, p.alpha);
                d[2] = unpremultiply(p.blue, p.alpha);
            }
            d[3] = p.alpha;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

Result<void, std::string> PNG::write(const Bitmap& bitmap, const std::string& path,
                                     int compressionLevel) {
    auto bytes = encode(bitmap, compressionLevel);
    if (!bytes) return Failure{bytes.error()};
    // Being in the same directory keeps the rename within one file system.
    const std::string temporary = path + ".partial";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file) return Failure{"cannot create " + temporary + ": " + std::strerror(errno)};
        file.write(reinterpret_cast<const char*>(bytes->data()),
                   static_cast<std::streamsize>(bytes->size()));
        // Buffered bytes may fail only when they reach the disk; flushing here brings that failure
        // into the check below. The enclosing block then closes the file before the rename.
        file.flush();
        if (!file) {
            file.close();
            std::remove(temporary.c_str());
            return Failure{"cannot write " + temporary};
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::remove(temporary.c_str());
        return Failure{"cannot rename to " + path + ": " + error.message()};
    }
    return {};
}

Result<Bitmap, std::string> PNG::read(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return Failure{"cannot read " + path + ": " + image.message};
    // Set after the header is read, this asks libpng to convert whatever the file holds to four
    // bytes per pixel, blue first and alpha last.
    image.format = PNG_FORMAT_BGRA;
    // The limits are checked before the bitmap is allocated, and they make the casts to int
    // lossless.
    if (image.width == 0 || image.height == 0 || image.width > 32767 || image.height > 32767) {
        png_image_free(&image);
        return Failure{"cannot read " + path + ": unsupported size"};
    }
    Bitmap bitmap(static_cast<int>(image.width), static_cast<int>(image.height));
    if (!png_image_finish_read(&image, nullptr, bitmap.data(), bitmap.stride(), nullptr)) {
        png_image_free(&image);
        return Failure{"cannot read " + path + ": " + image.message};
    }
    for (int y = 0; y < bitmap.height(); ++y) {
        // Each row starts from the stride, which may be larger than four bytes times the width.
        std::uint8_t* p = bitmap.data() + static_cast<std::size_t>(y) * bitmap.stride();
        for (int x = 0; x < bitmap.width(); ++x, p += 4) {
            const unsigned a = p[3];
            if (a == 255) continue;
            // Rounds to nearest: colour 200 at alpha 128 gives (25600 + 127) / 255 = 100. Opaque
            // pixels would come out unchanged, so they are skipped above.
            for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>((p[c] * a + 127) / 255);
        }
    }
    return bitmap;
}

}  // namespace orvane::ui
