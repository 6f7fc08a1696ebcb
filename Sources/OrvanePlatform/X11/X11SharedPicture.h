#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <vector>

#include "PixelBuffer.h"
#include "X11/X11SharedImage.h"

namespace orvane::platform {

class X11Connection;

/// The pixels one of our windows shows, kept between draws in an MIT-SHM segment that is
/// made again when the window's size changes, so presenting a part costs the server a copy
/// out of shared memory instead of the picture's transfer over the socket. Without the
/// extension, or when the server cannot attach a segment (a remote server), the same pixels
/// go by plain PutImage. Main thread only; the connection must outlive it.
class X11SharedPicture {
  public:
    /// `tryShared` false: plain PutImage even where the server offers shared memory.
    explicit X11SharedPicture(X11Connection& connection, bool tryShared = true);
    ~X11SharedPicture();
    X11SharedPicture(const X11SharedPicture&) = delete;
    X11SharedPicture& operator=(const X11SharedPicture&) = delete;

    /// The `width` × `height` picture to write into (rows `width` × 4 bytes apart), once the
    /// server has read the last one put; `kept` says whether it still holds what was put
    /// last (false: a new picture, of undefined content). Null when no memory could be had.
    std::uint8_t* pixels(int width, int height, bool& kept);
    /// Sends the rectangles of the picture to the same places of `drawable`.
    void put(xcb_drawable_t drawable, xcb_gcontext_t gc, std::uint8_t depth,
             const std::vector<PixelRect>& rects);
    bool usesSharedMemory() const { return segment_.memory != nullptr; }

  private:
    void putPlain(xcb_drawable_t drawable, xcb_gcontext_t gc, std::uint8_t depth,
                  const PixelRect& rect);

    X11Connection& x_;
    /// Unknown until the first picture; then whether to try shared memory at all.
    int shmState_ = -1;
    X11SharedSegment segment_;
    std::vector<std::uint8_t> plain_;
    int width_ = 0, height_ = 0;
    /// A shared-memory put the server may not have read yet, and the request sent after it
    /// whose reply says it has.
    bool pending_ = false;
    unsigned int fence_ = 0;
};

}  // namespace orvane::platform
