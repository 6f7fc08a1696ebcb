/*
 * Keeps one picture in client memory and sends parts of it to an X drawable, through a
 * shared-memory segment or, failing that, by plain PutImage. A draw first calls pixels(), which
 * waits until the server has read the previous put, then writes into the returned memory, then
 * calls put() with the changed rectangles. put() ends with a request whose reply serves as a
 * fence, because the server answers requests in order. The size given to pixels() sets the row
 * length and the clipping that put() uses, so the two must come in that order.
 */
#include "X11/X11SharedPicture.h"

#include <xcb/shm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "X11/X11Connection.h"

namespace orvane::platform {

// shmState_ is -1 while the extension has not been asked for, 0 for plain puts and 1 for shared
// memory. The question is left to the first pixels() call.
X11SharedPicture::X11SharedPicture(X11Connection& connection, bool tryShared)
    : x_(connection), shmState_(tryShared ? -1 : 0) {}

X11SharedPicture::~X11SharedPicture() {
    // Nobody will collect the fence's reply any more, so xcb is told to drop it when it comes.
    if (pending_) xcb_discard_reply(x_.raw(), fence_);
    detachSharedSegment(x_, segment_);
}

std::uint8_t* X11SharedPicture::pixels(int width, int height, bool& kept) {
    kept = false;
    // Returns before touching any state: an outstanding fence and the old size stay as they were.
    if (width <= 0 || height <= 0) return nullptr;
    const std::size_t bytes =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    if (shmState_ < 0) shmState_ = x11HasSharedMemory(x_.raw()) ? 1 : 0;
    if (pending_) {
        // The server reads the segment when it handles the put: not before it is done. The
        // fence sent after the put has usually been answered by the time the next picture
        // is drawn, so this rarely waits a round trip.
        x_.countReplies(1);
        std::free(
            xcb_get_input_focus_reply(x_.raw(), xcb_get_input_focus_cookie_t{fence_}, nullptr));
        pending_ = false;
    }
    const bool same = width == width_ && height == height_;
    width_ = width;
    height_ = height;
    if (shmState_ == 1) {
        if (same && segment_.memory) {
            kept = true;
            return segment_.memory;
        }
        detachSharedSegment(x_, segment_);
        segment_ = attachSharedSegment(x_.raw(), bytes);
        if (segment_.memory) return segment_.memory;
        shmState_ = 0;  // refused once (a remote server): plain puts from now on
    }
    // The old bytes count as kept for an unchanged size whose buffer is already that long; a
    // buffer filled for the first time fails the second test.
    kept = same && plain_.size() == bytes;
    plain_.resize(bytes);
    return plain_.data();
}

void X11SharedPicture::put(xcb_drawable_t drawable, xcb_gcontext_t gc, std::uint8_t depth,
                           const std::vector<PixelRect>& rects) {
    xcb_connection_t* c = x_.raw();
    // Puts without a new picture in between: the earlier fence is not needed.
    const bool fenced = pending_;
    for (const PixelRect& r : rects) {
        // Clips to the picture, as both paths index its memory with these numbers. In a picture
        // 100 wide, x = -5 with width 20 becomes x0 = 0, x1 = 15, so 15 columns are sent.
        const int x0 = std::max(0, r.x), y0 = std::max(0, r.y);
        const int x1 = std::min(width_, r.x + r.width), y1 = std::min(height_, r.y + r.height);
        if (x1 <= x0 || y1 <= y0) continue;
        const PixelRect clipped{x0, y0, x1 - x0, y1 - y0};
        if (!segment_.memory) {
            putPlain(drawable, gc, depth, clipped);
            continue;
        }
        xcb_shm_put_image(c, drawable, gc, static_cast<std::uint16_t>(width_),
                          static_cast<std::uint16_t>(height_), static_cast<std::uint16_t>(x0),
                          static_cast<std::uint16_t>(y0), static_cast<std::uint16_t>(clipped.width),
                          static_cast<std::uint16_t>(clipped.height), static_cast<std::int16_t>(x0),
                          static_cast<std::int16_t>(y0), depth, XCB_IMAGE_FORMAT_Z_PIXMAP, 0,
                          segment_.segment, 0);
        pending_ = true;
    }
    if (!pending_) return;
    // The new fence comes after every earlier put, so waiting for it covers them too.
    if (fenced) xcb_discard_reply(c, fence_);
    fence_ = xcb_get_input_focus(c).sequence;
}

void X11SharedPicture::putPlain(xcb_drawable_t drawable, xcb_gcontext_t gc, std::uint8_t depth,
                                const PixelRect& r) {
    xcb_connection_t* c = x_.raw();
    // Bands of rows that fit one request (its length is counted in 4-byte units).
    const std::size_t limit = static_cast<std::size_t>(xcb_get_maximum_request_length(c)) * 4;
    const std::size_t rowBytes = static_cast<std::size_t>(r.width) * 4;
    // Holds back 64 bytes for the request's header; at least one row keeps the loop moving. With a
    // limit of 262140 bytes and 100 pixels a row, (262140 - 64) / 400 gives 655 rows per put.
    const int rowsPerPut = static_cast<int>(std::max<std::size_t>(1, (limit - 64) / rowBytes));
    std::vector<std::uint8_t> band;
    for (int y = r.y; y < r.y + r.height; y += rowsPerPut) {
        const int rows = std::min(rowsPerPut, r.y + r.height - y);
        band.resize(rowBytes * static_cast<std::size_t>(rows));
        for (int i = 0; i < rows; ++i)
            std::memcpy(band.data() + rowBytes * static_cast<std::size_t>(i),
                        plain_.data() +
                            (static_cast<std::size_t>(y + i) * static_cast<std::size_t>(width_) +
                             static_cast<std::size_t>(r.x)) *
                                4,
                        rowBytes);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, gc,
                      static_cast<std::uint16_t>(r.width), static_cast<std::uint16_t>(rows),
                      static_cast<std::int16_t>(r.x), static_cast<std::int16_t>(y), 0, depth,
                      static_cast<std::uint32_t>(band.size()), band.data());
    }
}

}  // namespace orvane::platform
