/*
 * Reads pixels into a segment that the server and this process both have attached, or through a
 * plain GetImage when there is no such segment. read() holds mutex_ from the size check until the
 * callback returns, growing the segment on the way if it is too small. With an idle queue, a read
 * also sees to it that one delayed give-back is waiting, which frees the segment or waits again if
 * reads went on. That task reaches the reader through a Link, which the destructor empties. Locks
 * are taken in the order Link first, then mutex_.
 */
#include "X11/X11SharedImage.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>

#include <cstring>

#include "Concurrency/Scheduler.h"
#include "X11/X11Connection.h"

namespace orvane::platform {

// `count` is in pixels, not bytes. memcpy is used because the bytes need not be aligned for a
// 32-bit access.
void makeOpaque(std::uint8_t* pixels, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t p;
        std::memcpy(&p, pixels + i * 4, 4);
        p |= 0xFF000000u;  // little-endian: the fourth byte is the top one
        std::memcpy(pixels + i * 4, &p, 4);
    }
}

void copyOpaque(std::uint8_t* to, const std::uint8_t* from, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t p;
        std::memcpy(&p, from + i * 4, 4);
        p |= 0xFF000000u;
        std::memcpy(to + i * 4, &p, 4);
    }
}

// Being listed is not enough: the version query must also be answered.
bool x11HasSharedMemory(xcb_connection_t* c) {
    const auto* extension = xcb_get_extension_data(c, &xcb_shm_id);
    if (!extension || !extension->present) return false;
    XcbReply<xcb_shm_query_version_reply_t> version(
        xcb_shm_query_version_reply(c, xcb_shm_query_version(c), nullptr));
    return version != nullptr;
}

X11SharedSegment attachSharedSegment(xcb_connection_t* c, std::size_t bytes) {
    const int id = ::shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0) return {};
    void* memory = ::shmat(id, nullptr, 0);
    // shmat() reports failure as -1, not as null. The id is removed here because nothing is
    // attached that would free it later.
    if (memory == reinterpret_cast<void*>(-1)) {
        ::shmctl(id, IPC_RMID, nullptr);
        return {};
    }
    const std::uint32_t segment = xcb_generate_id(c);
    // The checked request waits for the server's verdict. A server on another machine cannot
    // attach our segment and answers with an error.
    xcb_generic_error_t* error =
        xcb_request_check(c, xcb_shm_attach_checked(c, segment, static_cast<std::uint32_t>(id), 0));
    // Marked for removal once both sides hold it: it goes when the last of them detaches,
    // so neither a crash of ours nor the server's leaves it behind.
    ::shmctl(id, IPC_RMID, nullptr);
    // The id is already marked for removal, so detaching our side is enough to free the memory.
    if (error) {
        std::free(error);
        ::shmdt(memory);
        return {};
    }
    return {segment, static_cast<std::uint8_t*>(memory), bytes};
}

// Either half may be missing, so an empty segment passes through without effect. The flush sends
// the detach now; otherwise the server could hold the memory until some later request.
void detachSharedSegment(X11Connection& connection, X11SharedSegment& segment) {
    if (segment.segment != 0) {
        xcb_shm_detach(connection.raw(), segment.segment);
        connection.flush();
    }
    if (segment.memory) ::shmdt(segment.memory);
    segment = {};
}

X11SharedImage::X11SharedImage(X11Connection& connection, Scheduler* idle)
    : x_(connection), idle_(idle) {
    shmAvailable_ = x11HasSharedMemory(x_.raw());
    if (idle_) {
        link_ = std::make_shared<Link>();
        link_->reader = this;
    }
}

// Emptying the link waits for a give-back that is running and makes later ones do nothing. It must
// come before release(), or a give-back could touch the segment at the same time.
X11SharedImage::~X11SharedImage() {
    if (link_) {
        std::lock_guard guard(link_->mutex);
        link_->reader = nullptr;
    }
    release();
}

std::size_t X11SharedImage::heldBytes() {
    std::lock_guard lock(mutex_);
    return capacity_;
}

void X11SharedImage::keepForAWhile() {
    ++reads_;
    if (idle_ && !giveBackPosted_) postGiveBack();
}

void X11SharedImage::postGiveBack() {
    giveBackPosted_ = true;
    readsWhenPosted_ = reads_;
    idle_->asyncAfter(delayFromSeconds(keptAfterReads), [link = std::weak_ptr<Link>(link_)] {
        // Declared before the guard, so the mutex is unlocked before the last reference to the
        // Link can go.
        auto held = link.lock();
        if (!held) return;
        std::lock_guard guard(held->mutex);
        if (held->reader) held->reader->giveBackIfIdle();
    });
}

void X11SharedImage::giveBackIfIdle() {
    std::lock_guard lock(mutex_);
    giveBackPosted_ = false;
    // Read again meanwhile: kept until the last read is as old.
    if (reads_ != readsWhenPosted_) return postGiveBack();
    release();
}

void X11SharedImage::release() {
    X11SharedSegment held{segment_, memory_, capacity_};
    detachSharedSegment(x_, held);
    segment_ = 0;
    memory_ = nullptr;
    capacity_ = 0;
}

// Needs mutex_ held. The old segment goes first, as its pixels are not needed again; if the new
// one cannot be made, capacity_ stays 0 and the read falls back to readPlain().
bool X11SharedImage::ensureCapacity(std::size_t bytes) {
    if (bytes <= capacity_) return true;
    release();
    // Room for a little growth, so a window that widens by a few pixels costs no new segment.
    const X11SharedSegment made = attachSharedSegment(x_.raw(), bytes + bytes / 8);
    if (!made.memory) return false;
    segment_ = made.segment;
    memory_ = made.memory;
    capacity_ = made.size;
    return true;
}

bool X11SharedImage::read(xcb_drawable_t drawable, int x, int y, int width, int height,
                          const std::function<void(Pixels&)>& use,
                          const std::function<void()>& before) {
    // The sizes are sent as 16-bit values, so larger ones must be turned away before the casts cut
    // them short.
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767) return false;
    std::lock_guard lock(mutex_);
    const std::size_t bytes =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    if (!shmAvailable_ || !ensureCapacity(bytes))
        return readPlain(drawable, x, y, width, height, use, before);
    keepForAWhile();
    xcb_connection_t* c = x_.raw();
    if (before) before();
    xcb_generic_error_t* error = nullptr;
    XcbReply<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(
        c,
        xcb_shm_get_image(c, drawable, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                          static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height),
                          ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, segment_, 0),
        &error));
    if (error) {
        std::free(error);
        return false;
    }
    // Rejects depths below 24 and replies too short for 4 bytes a pixel, so the callback does not
    // see leftovers of an earlier read.
    if (!reply || reply->depth < 24 || reply->size < bytes) return false;
    Pixels pixels{memory_, width, height, reply->depth};
    // Runs with mutex_ held, so the callback must not call read() or heldBytes() on this reader:
    // it would deadlock.
    use(pixels);
    return true;
}

// Called by read() with mutex_ held. The pixels lie inside the reply, so they are valid only
// during the callback.
bool X11SharedImage::readPlain(xcb_drawable_t drawable, int x, int y, int width, int height,
                               const std::function<void(Pixels&)>& use,
                               const std::function<void()>& before) {
    xcb_connection_t* c = x_.raw();
    if (before) before();
    xcb_generic_error_t* error = nullptr;
    XcbReply<xcb_get_image_reply_t> image(xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, static_cast<std::int16_t>(x),
                      static_cast<std::int16_t>(y), static_cast<std::uint16_t>(width),
                      static_cast<std::uint16_t>(height), ~0u),
        &error));
    if (error) {
        std::free(error);
        return false;
    }
    if (!image || image->depth < 24) return false;
    const std::size_t bytes =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    // Guards the callback against running past the reply when the server packs pixels in fewer
    // than 32 bits.
    if (static_cast<std::size_t>(xcb_get_image_data_length(image.get())) < bytes) return false;
    Pixels pixels{xcb_get_image_data(image.get()), width, height, image->depth};
    use(pixels);
    return true;
}

}  // namespace orvane::platform
