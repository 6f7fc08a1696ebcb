/*
 * Compresses BGRA rows to JPEG in memory and returns the bytes or an error message. encode checks
 * the input and owns the C++ objects, while compress makes the libjpeg calls, where a fatal error
 * jumps back to its setjmp and becomes a false result.
 */
#include "JPEG.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace orvane::ui {

namespace {

// `base` must stay the first member: libjpeg only knows a pointer to it, and `leave` casts that
// pointer back to the whole struct to reach `jump`.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

// libjpeg's default error_exit ends the process, and a replacement must not return to the library,
// hence the jump.
[[noreturn]] void leave(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

/// Plain C state only between setjmp and longjmp: nothing here has a destructor to skip.
bool compress(const std::uint8_t* bgra, int width, int height, int stride, int quality,
              unsigned char** out, unsigned long* size) {
    jpeg_compress_struct info;
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = leave;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, out, size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 4;
    // Must be set before jpeg_set_defaults, which chooses the file's colour space from it. The
    // quality comes after, since the defaults set one too.
    info.in_color_space = JCS_EXT_BGRA;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(bgra + static_cast<std::size_t>(info.next_scanline) *
                                                       static_cast<std::size_t>(stride));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

}  // namespace

Result<std::vector<std::uint8_t>, std::string> JPEG::encode(const std::uint8_t* bgra, int width,
                                                            int height, int stride,
                                                            double quality) {
    if (!bgra || width <= 0 || height <= 0 || stride < width * 4)
        return Failure{std::string("cannot encode an empty picture")};
    // Rounds to the nearest whole percent and clamps outside 0 to 1: 0.85 becomes 85.5 and is cut
    // to 85.
    const int q = quality >= 1 ? 100 : quality <= 0 ? 0 : static_cast<int>(quality * 100 + 0.5);
    // Starting from null and zero makes jpeg_mem_dest allocate the buffer itself. It uses malloc,
    // so the buffer is released with free once its bytes are copied.
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const bool ok = compress(bgra, width, height, stride, q, &out, &size);
    std::vector<std::uint8_t> bytes;
    if (ok && out) bytes.assign(out, out + size);
    std::free(out);
    if (!ok) return Failure{std::string("libjpeg failed to encode")};
    return bytes;
}

}  // namespace orvane::ui
