#pragma once

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Support/Result.h"

namespace orvane::platform {

/// One connection to an X server with the atoms and extensions the backend uses. XCB
/// connections are thread-safe: any thread may send requests and wait for replies, while
/// one event thread waits for events.
class X11Connection {
  public:
    /// Connects to `display` (empty: $DISPLAY). The error text names the display.
    static Result<std::unique_ptr<X11Connection>, std::string> open(const std::string& display);
    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    xcb_connection_t* raw() const { return connection_; }
    /// The display as `open` was given it (empty: $DISPLAY's).
    const std::string& displayName() const { return displayName_; }
    xcb_ewmh_connection_t& ewmh() { return ewmh_; }
    xcb_window_t root() const { return root_; }
    const xcb_screen_t& screen() const { return *screen_; }
    int screenNumber() const { return screenNumber_; }
    bool hasRandR() const { return randrEventBase_ >= 0; }
    /// First event code of RandR; meaningful only with `hasRandR()`.
    int randrEventBase() const { return randrEventBase_; }
    bool hasRes() const { return hasRes_; }
    /// False once the server has gone or the stream broke.
    bool isAlive() const { return xcb_connection_has_error(connection_) == 0; }

    /// Atoms the EWMH helper does not intern.
    struct Atoms {
        xcb_atom_t wmState, wmChangeState, wmDeleteWindow, wmProtocols, wmTransientFor, utf8String,
            edid, wake, parked;
    };
    const Atoms& atoms() const { return atoms_; }
    xcb_atom_t intern(std::string_view name);
    std::string atomName(xcb_atom_t atom);

    // Property reads; none when the window or the property is missing or of another format.
    std::optional<std::vector<std::uint32_t>> cardinals(xcb_window_t window, xcb_atom_t property,
                                                        xcb_atom_t type = XCB_ATOM_ANY);
    /// A text property: UTF8_STRING as is, STRING converted from Latin-1.
    std::optional<std::string> text(xcb_window_t window, xcb_atom_t property);

    /// Sends a client message of format 32 to `destination` with the given event mask;
    /// without `flush` it waits in the buffer for the caller's next flush.
    void sendClientMessage(xcb_window_t destination, xcb_window_t window, xcb_atom_t type,
                           std::array<std::uint32_t, 5> data, std::uint32_t eventMask,
                           bool flush = true);
    void flush() { xcb_flush(connection_); }
    /// Requests with replies the backend has asked of this connection so far: a test's and
    /// a benchmark's measure of what a piece of work costs the server.
    std::uint64_t repliesAsked() const { return replies_.load(std::memory_order_relaxed); }
    void countReplies(std::uint64_t n) { replies_.fetch_add(n, std::memory_order_relaxed); }
    /// Waits until the server has handled every request sent so far.
    void sync();

  private:
    X11Connection() = default;

    xcb_connection_t* connection_ = nullptr;
    std::string displayName_;
    xcb_ewmh_connection_t ewmh_{};
    bool ewmhReady_ = false;
    const xcb_screen_t* screen_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
    int screenNumber_ = 0;
    int randrEventBase_ = -1;
    bool hasRes_ = false;
    Atoms atoms_{};
    std::atomic<std::uint64_t> replies_{0};
};

/// A reply owned as a unique pointer, freed with `free` as XCB requires.
template <class T>
struct XcbFree {
    void operator()(T* p) const { std::free(p); }
};
template <class T>
using XcbReply = std::unique_ptr<T, XcbFree<T>>;

/// Latin-1 bytes as UTF-8.
std::string latin1ToUTF8(std::string_view bytes);

}  // namespace orvane::platform
