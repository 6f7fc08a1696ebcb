#pragma once

#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace orvane {
class Scheduler;
}

namespace orvane::platform {

class X11Connection;

/// Reads of a drawable's pixels through one MIT-SHM segment that is kept between reads and
/// grown when a larger area is asked for, so a read costs the server's copy into shared
/// memory and no transfer over the socket. Without the extension (a remote server) reads
/// fall back to plain GetImage. Reads are serialised; any thread. The connection must
/// outlive the reader.
class X11SharedImage {
  public:
    /// How long the segment outlasts the last read, at least (at most twice that), when
    /// there is a queue to give it back on.
    static constexpr double keptAfterReads = 3.0;

    /// `idle`, when given, is where the segment is given back once reads pause for
    /// `keptAfterReads` seconds (a display's picture is megabytes, shared with the server, and
    /// most come in bursts: a swipe, the overview); the next read makes a new one. Without
    /// it the segment stays until the reader goes. The queue must outlive the reader.
    explicit X11SharedImage(X11Connection& connection, Scheduler* idle = nullptr);
    ~X11SharedImage();
    X11SharedImage(const X11SharedImage&) = delete;
    X11SharedImage& operator=(const X11SharedImage&) = delete;

    /// Pixels of a read: 32 bits each, rows `width` × 4 bytes apart, B, G, R and a fourth
    /// byte that is alpha only when `depth` is 32. Writable by the reader's callback (the
    /// memory is the reader's own until the next read).
    struct Pixels {
        std::uint8_t* data;
        int width;
        int height;
        int depth;
    };

    /// Reads the `width` × `height` area at (x, y) of `drawable`, which must lie inside it
    /// (for a window, on the screen), and hands the pixels to `use` before the next read may
    /// start. False when the server refused the read or the pixels are not 32 bits each.
    /// `before`, when given, is called with the reader's lock held just before the read is
    /// sent, so requests it sends travel in the same round trip (naming the pixmap to read).
    bool read(xcb_drawable_t drawable, int x, int y, int width, int height,
              const std::function<void(Pixels&)>& use, const std::function<void()>& before = {});

    /// Whether reads go through shared memory.
    bool usesSharedMemory() const { return shmAvailable_; }
    /// Bytes of the segment held now; 0 when there is none.
    std::size_t heldBytes();

  private:
    /// What a give-back waiting on the idle queue reaches the reader through, for as long
    /// as the reader lives.
    struct Link {
        std::mutex mutex;
        X11SharedImage* reader = nullptr;
    };

    bool ensureCapacity(std::size_t bytes);
    void release();
    /// At a read through the segment, with the lock held: counts it, and posts a give-back
    /// unless one is waiting.
    void keepForAWhile();
    void postGiveBack();
    /// The waiting give-back: releases the segment when no read came since it was posted,
    /// else waits again.
    void giveBackIfIdle();
    bool readPlain(xcb_drawable_t drawable, int x, int y, int width, int height,
                   const std::function<void(Pixels&)>& use, const std::function<void()>& before);

    X11Connection& x_;
    std::mutex mutex_;
    bool shmAvailable_ = false;
    std::uint32_t segment_ = 0;  // the server's name for the attached segment; 0: none
    std::uint8_t* memory_ = nullptr;
    std::size_t capacity_ = 0;
    Scheduler* idle_ = nullptr;
    std::shared_ptr<Link> link_;
    bool giveBackPosted_ = false;
    std::uint64_t reads_ = 0;
    std::uint64_t readsWhenPosted_ = 0;
};

/// A shared-memory segment attached by the server as well as by us.
struct X11SharedSegment {
    std::uint32_t segment = 0;  // the server's name for it; 0: none
    std::uint8_t* memory = nullptr;
    std::size_t size = 0;
};

/// Whether the server offers MIT-SHM (one round trip the first time per connection).
bool x11HasSharedMemory(xcb_connection_t* c);
/// A new segment of at least `bytes` attached on both sides; none when either side refused.
X11SharedSegment attachSharedSegment(xcb_connection_t* c, std::size_t bytes);
/// Detaches `segment` on both sides and empties it.
void detachSharedSegment(X11Connection& connection, X11SharedSegment& segment);

/// Sets the fourth byte of every pixel to 255: the pixels of a depth-24 read carry no alpha.
void makeOpaque(std::uint8_t* pixels, std::size_t count);
/// Copies `count` pixels, making them opaque on the way (one pass instead of two).
void copyOpaque(std::uint8_t* to, const std::uint8_t* from, std::size_t count);

}  // namespace orvane::platform
