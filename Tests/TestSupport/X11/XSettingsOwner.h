/*
 * Acts as a settings manager with an unmapped window that both owns the selection and carries the
 * settings property. The constructor takes the selection and announces it; each publish merges its
 * changes into values_ and rewrites the whole property from them. The connection has to stay open
 * for as long as the settings should be seen, since closing it destroys the window and gives up
 * the selection.
 */
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>

namespace orvane::test {

/// An XSETTINGS manager of a test: owns `_XSETTINGS_S0` on a connection of its own and
/// publishes integer settings in `_XSETTINGS_SETTINGS`, as gnome-settings-daemon or
/// xsettingsd do. Header-only: its users link XCB themselves.
class XSettingsOwner {
  public:
    explicit XSettingsOwner(const std::string& display)
        : c_(xcb_connect(display.c_str(), nullptr)) {
        // The ids stay XCB_NONE, and owns() then gives false because no reply comes.
        if (xcb_connection_has_error(c_)) return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        window_ = xcb_generate_id(c_);
        // Input-only and never mapped: it shows nothing and exists to be an owner and hold a
        // property.
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, screen->root, -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        selection_ = intern("_XSETTINGS_S0");
        settings_ = intern("_XSETTINGS_SETTINGS");
        xcb_set_selection_owner(c_, window_, selection_, XCB_CURRENT_TIME);
        // Managers announce themselves to the root, as the XSETTINGS conventions ask.
        xcb_client_message_event_t manager{};
        manager.response_type = XCB_CLIENT_MESSAGE;
        manager.format = 32;
        manager.window = screen->root;
        manager.type = intern("MANAGER");
        manager.data.data32[0] = XCB_CURRENT_TIME;
        manager.data.data32[1] = selection_;
        manager.data.data32[2] = window_;
        // The mask delivers the message to clients that selected structure events on the root.
        xcb_send_event(c_, 0, screen->root, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&manager));
        xcb_flush(c_);
    }
    ~XSettingsOwner() {
        if (c_) xcb_disconnect(c_);
    }
    XSettingsOwner(const XSettingsOwner&) = delete;
    XSettingsOwner& operator=(const XSettingsOwner&) = delete;

    /// Whether the selection is ours.
    bool owns() {
        auto* reply =
            xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, selection_), nullptr);
        const bool ours = reply && reply->owner == window_;
        std::free(reply);
        return ours;
    }
    /// Publishes the integers (none: removes the setting), the block in `bigEndian` order.
    void publish(const std::map<std::string, std::optional<std::int32_t>>& changes,
                 bool bigEndian = false) {
        // Settings not named in the changes keep their values, as the property is replaced as a
        // whole below.
        for (const auto& [name, value] : changes) {
            if (value)
                values_[name] = *value;
            else
                values_.erase(name);
        }
        std::string block;
        auto card = [&](std::uint32_t value, int size) {
            for (int i = 0; i < size; ++i) {
                // The shift picks the byte to write next: 0x0102 in 2 bytes gives shifts 0, 8 and
                // bytes 02 01, or in big-endian order shifts 8, 0 and bytes 01 02.
                const int shift = 8 * (bigEndian ? size - 1 - i : i);
                block += static_cast<char>((value >> shift) & 0xFF);
            }
        };
        // The first byte tells readers the order of all the numbers after it; three unused bytes
        // fill it up to 4.
        card(bigEndian ? 1 : 0, 1);
        block.append(3, '\0');
        // Raised once per publish, and written below as the serial of every setting, changed or
        // not.
        card(++serial_, 4);
        card(static_cast<std::uint32_t>(values_.size()), 4);
        for (const auto& [name, value] : values_) {
            card(0, 1);  // an integer
            block += '\0';
            card(static_cast<std::uint32_t>(name.size()), 2);
            block += name;
            // Pads the name to a multiple of 4: 7 characters get 1 byte, and 8 get none, thanks to
            // the outer remainder.
            block.append((4 - name.size() % 4) % 4, '\0');
            card(serial_, 4);
            card(static_cast<std::uint32_t>(value), 4);
        }
        // Format 8 makes the server pass the bytes on unswapped, so the order chosen above reaches
        // the reader.
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, settings_, settings_, 8,
                            static_cast<std::uint32_t>(block.size()), block.data());
        xcb_flush(c_);
    }

  private:
    // Waits for the server's answer; the 0 creates an atom that does not exist yet.
    xcb_atom_t intern(const char* name) {
        auto* reply = xcb_intern_atom_reply(
            c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
        std::free(reply);
        return atom;
    }

    xcb_connection_t* c_;
    xcb_window_t window_ = XCB_NONE;
    xcb_atom_t selection_ = XCB_NONE, settings_ = XCB_NONE;
    std::uint32_t serial_ = 0;
    std::map<std::string, std::int32_t> values_;
};

}  // namespace orvane::test
