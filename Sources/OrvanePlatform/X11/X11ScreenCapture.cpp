#include "X11/X11ScreenCapture.h"

#include <algorithm>

#include "X11/X11Connection.h"
#include "X11/X11Monitor.h"

namespace orvane::platform {

std::uint32_t X11Picture::rgbAt(std::int32_t x, std::int32_t y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    const auto* p = bgra.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                   static_cast<std::size_t>(x)) *
                                      4;
    return static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[0];
}

namespace {

std::optional<X11Picture> capture(X11Connection& x, const X11Monitor& m) {
    xcb_connection_t* c = x.raw();
    const auto& screen = x.screen();
    // Only the part of the monitor that lies on the screen can be read.
    const std::int32_t x0 = std::max(m.x, 0), y0 = std::max(m.y, 0);
    const std::int32_t x1 =
        std::min(m.x + m.width, static_cast<std::int32_t>(screen.width_in_pixels));
    const std::int32_t y1 =
        std::min(m.y + m.height, static_cast<std::int32_t>(screen.height_in_pixels));
    X11Picture picture;
    picture.display = m.id;
    picture.width = m.width;
    picture.height = m.height;
    picture.bgra.assign(static_cast<std::size_t>(m.width) * static_cast<std::size_t>(m.height) * 4,
                        0);
    for (std::size_t i = 3; i < picture.bgra.size(); i += 4) picture.bgra[i] = 0xFF;
    if (x1 <= x0 || y1 <= y0) return picture;
    XcbReply<xcb_get_image_reply_t> image(xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, x.root(), static_cast<std::int16_t>(x0),
                      static_cast<std::int16_t>(y0), static_cast<std::uint16_t>(x1 - x0),
                      static_cast<std::uint16_t>(y1 - y0), ~0u),
        nullptr));
    if (!image || image->depth < 24) return std::nullopt;
    const auto rowBytes = static_cast<std::size_t>(x1 - x0) * 4;
    const auto length = static_cast<std::size_t>(xcb_get_image_data_length(image.get()));
    if (length < rowBytes * static_cast<std::size_t>(y1 - y0))
        return std::nullopt;  // not 32 bits a pixel
    const auto* data = xcb_get_image_data(image.get());
    for (std::int32_t row = 0; row < y1 - y0; ++row) {
        const auto* from = data + static_cast<std::size_t>(row) * rowBytes;
        auto* to = picture.bgra.data() +
                   (static_cast<std::size_t>(row + y0 - m.y) * static_cast<std::size_t>(m.width) +
                    static_cast<std::size_t>(x0 - m.x)) *
                       4;
        for (std::size_t i = 0; i < rowBytes; i += 4) {
            to[i] = from[i];
            to[i + 1] = from[i + 1];
            to[i + 2] = from[i + 2];
            to[i + 3] = 0xFF;
        }
    }
    return picture;
}

}  // namespace

std::optional<X11Picture> X11ScreenCapture::captureDisplay(DisplayID display) {
    for (const auto& m : X11Monitor::read(x_))
        if (m.id == display) return capture(x_, m);
    return std::nullopt;
}

std::vector<X11Picture> X11ScreenCapture::captureAll() {
    std::vector<X11Picture> pictures;
    for (const auto& m : X11Monitor::read(x_))
        if (auto p = capture(x_, m)) pictures.push_back(std::move(*p));
    return pictures;
}

}  // namespace orvane::platform
