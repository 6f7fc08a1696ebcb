/*
 * Turns a key code and the state bits of its event into UTF-8 text with xkbcommon. The first
 * `text` call connects and reads the keymap through `load`; later calls reuse it until `reset`
 * drops it. The connection and context outlive a reset.
 */
#include "X11/X11Keyboard.h"

#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

namespace orvane::platform {

X11Keyboard::~X11Keyboard() {
    reset();
    if (context_) xkb_context_unref(context_);
    if (connection_) xcb_disconnect(connection_);
}

// Keymap and state go together, so between calls either both are set or neither is, and `load` can
// test the state alone.
void X11Keyboard::reset() {
    if (state_) xkb_state_unref(state_);
    if (keymap_) xkb_keymap_unref(keymap_);
    state_ = nullptr;
    keymap_ = nullptr;
}

bool X11Keyboard::load() {
    if (state_) return true;
    if (unavailable_) return false;
    if (!extensionReady_) {
        if (!connection_)
            connection_ = xcb_connect(display_.empty() ? nullptr : display_.c_str(), nullptr);
        if (xcb_connection_has_error(connection_) ||
            !xkb_x11_setup_xkb_extension(
                connection_, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr)) {
            // Final for this object: without a connection or XKB no later call tries again. The
            // failures further down leave the flag alone and are retried at the next key.
            unavailable_ = true;
            return false;
        }
        extensionReady_ = true;
    }
    if (!context_) context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!context_) return false;
    const std::int32_t device = xkb_x11_get_core_keyboard_device_id(connection_);
    if (device < 0) return false;
    keymap_ =
        xkb_x11_keymap_new_from_device(context_, connection_, device, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap_) return false;
    reads_.fetch_add(1, std::memory_order_relaxed);
    state_ = xkb_state_new(keymap_);
    // Drops the keymap as well, which the next `load` would otherwise overwrite and leak.
    if (!state_) reset();
    return state_ != nullptr;
}

std::string X11Keyboard::text(std::uint8_t keyCode, std::uint16_t state) {
    if (!load()) return {};
    // The eight core modifiers are the keymap's first eight; the group sits in bits 13-14.
    xkb_state_update_mask(state_, state & 0xFF, 0, 0, 0, 0, (state >> 13) & 0x3);
    char utf8[64];
    const int length = xkb_state_key_get_utf8(state_, keyCode, utf8, sizeof utf8);
    // The returned length leaves out the closing zero, so 63 bytes still fit. Longer text gives
    // nothing rather than a cut-off character.
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof utf8) return {};
    return std::string(utf8, static_cast<std::size_t>(length));
}

}  // namespace orvane::platform
