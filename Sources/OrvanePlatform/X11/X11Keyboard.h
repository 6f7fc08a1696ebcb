#pragma once

#include <xcb/xcb.h>

#include <atomic>
#include <cstdint>
#include <string>

struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace orvane::platform {

/// The text keys type on the X server's core keyboard, in the user's layout: the keymap
/// read from the keyboard device through XKB, the state set from each key event's own
/// modifier and group bits (so no event is needed to follow them). Compose sequences, dead
/// keys and input methods are not supported.
///
/// The keymap is read over a connection of its own: a connection that turns XKB on gets
/// XKB's notices in place of the core MappingNotify, which the event connection relies on
/// to hear of layout changes. One thread only (the event thread), but `keymapReads`.
class X11Keyboard {
  public:
    explicit X11Keyboard(std::string display) : display_(std::move(display)) {}
    ~X11Keyboard();
    X11Keyboard(const X11Keyboard&) = delete;
    X11Keyboard& operator=(const X11Keyboard&) = delete;

    /// The UTF-8 text of a key code with the core state bits of its event; empty for keys
    /// without text or when the server has no XKB.
    std::string text(std::uint8_t keyCode, std::uint16_t state);
    /// Drops the keymap: the next key reads the layout again (after a MappingNotify).
    void reset();
    /// How often a keymap was read; any thread.
    int keymapReads() const { return reads_.load(std::memory_order_relaxed); }

  private:
    bool load();

    std::string display_;
    xcb_connection_t* connection_ = nullptr;
    xkb_context* context_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* state_ = nullptr;
    bool extensionReady_ = false;
    bool unavailable_ = false;
    std::atomic<int> reads_{0};
};

}  // namespace orvane::platform
