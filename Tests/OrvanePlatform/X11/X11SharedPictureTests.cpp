/*
 * Checks that a picture drawn in client memory reaches a window unchanged, both through shared
 * memory and through plain requests. Each round puts a gradient over the whole window, repaints
 * the buffer in other colours, puts one small rectangle of it, and reads the window back. The
 * result must be the gradient everywhere except in that rectangle.
 */
#include "OrvanePlatform/X11/X11TestFixture.h"
#include "X11/X11Connection.h"
#include "X11/X11SharedPicture.h"

namespace orvane::platform {
namespace {

using X11SharedPictureTest = X11Test;

/// The window's pixels as 0xRRGGBB, row by row.
std::vector<std::uint32_t> readBack(xcb_connection_t* c, xcb_window_t window, int w, int h) {
    XcbReply<xcb_get_image_reply_t> image(xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, static_cast<std::uint16_t>(w),
                      static_cast<std::uint16_t>(h), ~0u),
        nullptr));
    std::vector<std::uint32_t> out;
    // An empty result makes the caller's size check fail before any pixel is looked at.
    if (!image) return out;
    const std::uint8_t* d = xcb_get_image_data(image.get());
    // Takes four bytes a pixel in the order blue, green, red, unused, with no padding between
    // rows.
    for (int i = 0; i < w * h; ++i)
        out.push_back(std::uint32_t{d[i * 4 + 2]} << 16 | std::uint32_t{d[i * 4 + 1]} << 8 |
                      d[i * 4]);
    return out;
}

TEST_F(X11SharedPictureTest, SharedAndPlainPutsShowTheSamePixelsAndOnlyTheRectanglesGiven) {
    X11Connection& x = desktop->connection();
    xcb_connection_t* c = x.raw();
    const xcb_screen_t& screen = x.screen();
    constexpr int w = 300, h = 200;
    for (bool shared : {true, false}) {
        SCOPED_TRACE(shared ? "shared memory" : "plain");
        const xcb_window_t window = xcb_generate_id(c);
        // Values follow the order of the mask's bits: the background pixel, then
        // override-redirect, which keeps a window manager from placing the window.
        const std::uint32_t values[] = {0x000000, 1};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen.root, 0, 0, w, h, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen.root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(c, window);
        const xcb_gcontext_t gc = xcb_generate_id(c);
        xcb_create_gc(c, gc, window, 0, nullptr);
        X11SharedPicture picture(x, shared);
        // Starts as true, so the first call has to write that there was no earlier picture to
        // keep.
        bool kept = true;
        std::uint8_t* pixels = picture.pixels(w, h, kept);
        ASSERT_NE(pixels, nullptr);
        EXPECT_FALSE(kept);
        if (shared) {
            EXPECT_TRUE(picture.usesSharedMemory());
        }
        // A gradient, so a row or column out of place shows.
        for (int y = 0; y < h; ++y)
            for (int px = 0; px < w; ++px) {
                std::uint8_t* p = pixels + (y * w + px) * 4;
                // Blue wraps after 255, as the window is 300 wide: column 299 gets 43. The
                // expected value masks the column the same way.
                p[0] = static_cast<std::uint8_t>(px);
                p[1] = static_cast<std::uint8_t>(y);
                p[2] = 0x40;
                p[3] = 255;
            }
        picture.put(window, gc, screen.root_depth, {{0, 0, w, h}});
        // Red in a 20 × 10 rectangle and green elsewhere; only the red part is put.
        pixels = picture.pixels(w, h, kept);
        // The buffer is rewritten right after the first put. With shared memory the server reads
        // the pixels only when it handles that put, so getting the buffer back too early could
        // show as green outside the rectangle.
        EXPECT_TRUE(kept);
        for (int y = 0; y < h; ++y)
            for (int px = 0; px < w; ++px) {
                std::uint8_t* p = pixels + (y * w + px) * 4;
                const bool inside = px >= 250 && px < 270 && y >= 150 && y < 160;
                // The fourth byte is not written again: the kept buffer still has the 255 of the
                // first pass.
                p[0] = 0;
                p[1] = inside ? 0 : 255;
                p[2] = inside ? 255 : 0;
            }
        picture.put(window, gc, screen.root_depth, {{250, 150, 20, 10}});
        x.sync();
        const auto shown = readBack(c, window, w, h);
        ASSERT_EQ(shown.size(), static_cast<std::size_t>(w * h));
        int wrong = 0;
        for (int y = 0; y < h; ++y)
            for (int px = 0; px < w; ++px) {
                const bool inside = px >= 250 && px < 270 && y >= 150 && y < 160;
                // Pixel (260, 155) lies inside and is red; pixel (299, 10) lies outside and is
                // 0x400A2B.
                const std::uint32_t expected =
                    inside ? 0xFF0000u
                           : (0x40u << 16 | static_cast<std::uint32_t>(y) << 8 |
                              static_cast<std::uint32_t>(px & 0xFF));
                // Counted rather than expected one by one, so a misplaced row gives one failure
                // instead of thousands.
                if (shown[static_cast<std::size_t>(y * w + px)] != expected) ++wrong;
            }
        EXPECT_EQ(wrong, 0);
        xcb_free_gc(c, gc);
        xcb_destroy_window(c, window);
        x.flush();
    }
}

}  // namespace
}  // namespace orvane::platform
