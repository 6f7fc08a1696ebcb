// orvane-screenshot [--display :N] PREFIX
//
// Writes what the X server shows as PREFIX-1.png, PREFIX-2.png, ..., one picture per RandR
// monitor in the server's order, and prints each path it wrote. Exit status 1 when the
// server cannot be reached or a picture cannot be taken or written.

#include <cstdio>
#include <cstring>
#include <string>

#include "Bitmap.h"
#include "PNG.h"
#include "X11/X11Connection.h"
#include "X11/X11ScreenCapture.h"

using namespace orvane;

namespace {

int fail(const std::string& text) {
    std::fprintf(stderr, "orvane-screenshot: %s\n", text.c_str());
    return 1;
}

/// The picture's opaque BGRA rows in the bitmap's layout (premultiplied BGRA, which opaque
/// pixels already are).
ui::Bitmap bitmap(const platform::PixelBuffer& picture) {
    ui::Bitmap result(picture.width, picture.height);
    const auto rowBytes = static_cast<std::size_t>(picture.width) * 4;
    for (int row = 0; row < picture.height; ++row) {
        std::memcpy(result.data() +
                        static_cast<std::size_t>(row) * static_cast<std::size_t>(result.stride()),
                    picture.bytes.data() +
                        static_cast<std::size_t>(row) * static_cast<std::size_t>(picture.stride),
                    rowBytes);
    }
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    std::string display, prefix;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--display" && i + 1 < argc) {
            display = argv[++i];
        } else if (prefix.empty() && !argument.empty() && argument[0] != '-') {
            prefix = argument;
        } else {
            return fail("usage: orvane-screenshot [--display :N] PREFIX");
        }
    }
    if (prefix.empty()) return fail("usage: orvane-screenshot [--display :N] PREFIX");
    auto connection = platform::X11Connection::open(display);
    if (!connection.ok()) return fail(connection.error());
    platform::X11ScreenCapture capture(*connection.value());
    const auto displays = capture.shareableDisplays();
    if (!displays || displays->empty())
        return fail("the server shows no monitor this program can read");
    int number = 0;
    for (const platform::ShareableDisplay& display : *displays) {
        const auto picture = capture.captureDisplay(
            display.display, static_cast<int>(display.width), static_cast<int>(display.height));
        if (!picture) return fail("monitor " + std::to_string(number + 1) + " could not be read");
        const std::string path = prefix + "-" + std::to_string(++number) + ".png";
        if (auto written = ui::PNG::write(bitmap(*picture), path); !written.ok())
            return fail(path + ": " + written.error());
        std::printf("%s\n", path.c_str());
    }
    return 0;
}
