/*
 * Opens an XCB connection and offers small blocking helpers over it. `open` builds the object in a
 * fixed order: connect, find the screen, intern the atoms, then probe RandR and X-Resource; a
 * failure in the first three steps ends it with an error text, while a missing extension only
 * leaves its flag unset. The property readers depend on that order, because `text` compares types
 * with an atom stored during `open`. Each helper that waits for a reply first adds one to the
 * shared reply counter; the requests made directly in `open` are not counted.
 */
#include "X11/X11Connection.h"

#include <xcb/randr.h>
#include <xcb/res.h>

#include <array>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace orvane::platform {

// Latin-1 byte values equal their Unicode code points, so a byte from 0x80 up needs exactly two
// UTF-8 bytes. For example 0xE9 gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
std::string latin1ToUTF8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (unsigned char c : bytes) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

Result<std::unique_ptr<X11Connection>, std::string> X11Connection::open(
    const std::string& display) {
    // XCB writes to the server's socket without suppressing SIGPIPE: a request sent after
    // the server went away, before the connection has noticed, would end the process. A
    // lost server is a connection error here, so the signal is ignored unless the program
    // chose a handler of its own.
    struct sigaction current {};
    if (::sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
        ::signal(SIGPIPE, SIG_IGN);
    // The constructor is private, so `std::make_unique` cannot reach it. From here on an early
    // return destroys `c`, and the destructor releases whatever was set up by then.
    std::unique_ptr<X11Connection> c(new X11Connection());
    c->displayName_ = display;
    const char* name = display.empty() ? nullptr : display.c_str();
    c->connection_ = xcb_connect(name, &c->screenNumber_);
    const std::string shown =
        display.empty() ? (std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "") : display;
    // `xcb_connect` returns a connection object even when it fails, and that object must still be
    // disconnected; the destructor does so.
    if (xcb_connection_has_error(c->connection_))
        return Failure{"cannot connect to X display \"" + shown + "\""};
    auto it = xcb_setup_roots_iterator(xcb_get_setup(c->connection_));
    // Screen number 1 takes one step along the roots. When the server has fewer screens than the
    // number asks for, `rem` reaches 0 and the check below reports it.
    for (int i = 0; i < c->screenNumber_ && it.rem; ++i) xcb_screen_next(&it);
    if (!it.rem)
        return Failure{"X display \"" + shown + "\" has no screen " +
                       std::to_string(c->screenNumber_)};
    c->screen_ = it.data;
    c->root_ = it.data->root;

    if (!xcb_ewmh_init_atoms_replies(&c->ewmh_, xcb_ewmh_init_atoms(c->connection_, &c->ewmh_),
                                     nullptr))
        return Failure{std::string("cannot intern the EWMH atoms")};
    // Set only after the replies succeeded, so the destructor wipes the EWMH helper only once it
    // has been filled.
    c->ewmhReady_ = true;

    // A failed intern leaves the atom at XCB_NONE and does not make `open` fail.
    c->atoms_.wmState = c->intern("WM_STATE");
    c->atoms_.wmChangeState = c->intern("WM_CHANGE_STATE");
    c->atoms_.wmDeleteWindow = c->intern("WM_DELETE_WINDOW");
    c->atoms_.wmProtocols = c->ewmh_.WM_PROTOCOLS;
    c->atoms_.wmTransientFor = XCB_ATOM_WM_TRANSIENT_FOR;
    c->atoms_.utf8String = c->ewmh_.UTF8_STRING;
    c->atoms_.edid = c->intern("EDID");
    c->atoms_.wake = c->intern("_ORVANE_WAKE");
    c->atoms_.parked = c->intern("_ORVANE_PARKED");

    if (const auto* ext = xcb_get_extension_data(c->connection_, &xcb_randr_id);
        ext && ext->present) {
        // The event base doubles as the RandR flag: with version 1.4 it stays -1 and `hasRandR()`
        // is false, with 1.5 it becomes the extension's first event code.
        XcbReply<xcb_randr_query_version_reply_t> v(xcb_randr_query_version_reply(
            c->connection_, xcb_randr_query_version(c->connection_, 1, 5), nullptr));
        // Monitors need RandR 1.5.
        if (v && (v->major_version > 1 || v->minor_version >= 5))
            c->randrEventBase_ = ext->first_event;
    }
    if (const auto* ext = xcb_get_extension_data(c->connection_, &xcb_res_id);
        ext && ext->present) {
        XcbReply<xcb_res_query_version_reply_t> v(xcb_res_query_version_reply(
            c->connection_, xcb_res_query_version(c->connection_, 1, 2), nullptr));
        c->hasRes_ = v && (v->server_major > 1 || v->server_minor >= 2);
    }
    return c;
}

X11Connection::~X11Connection() {
    // The helper belongs to this connection, so it is wiped before the disconnect.
    if (ewmhReady_) xcb_ewmh_connection_wipe(&ewmh_);
    if (connection_) xcb_disconnect(connection_);
}

// The 0 passed for only-if-exists makes the server create a missing atom, so XCB_NONE here means
// that the request failed. Each call is a full round trip.
xcb_atom_t X11Connection::intern(std::string_view name) {
    countReplies(1);
    XcbReply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(
        connection_,
        xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(name.size()), name.data()),
        nullptr));
    return r ? r->atom : XCB_NONE;
}

std::string X11Connection::atomName(xcb_atom_t atom) {
    countReplies(1);
    XcbReply<xcb_get_atom_name_reply_t> r(
        xcb_get_atom_name_reply(connection_, xcb_get_atom_name(connection_, atom), nullptr));
    if (!r) return {};
    // The name in the reply is not null-terminated, so its length has to be passed along.
    return std::string(xcb_get_atom_name_name(r.get()),
                       static_cast<std::size_t>(xcb_get_atom_name_name_length(r.get())));
}

std::optional<std::vector<std::uint32_t>> X11Connection::cardinals(xcb_window_t window,
                                                                   xcb_atom_t property,
                                                                   xcb_atom_t type) {
    countReplies(1);
    XcbReply<xcb_get_property_reply_t> r(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, property, type, 0, 4096), nullptr));
    // The server answers for a missing property with type XCB_NONE, without an error, so a reply
    // alone does not prove that there is a value. The read limit counts four-byte units: 4096 of
    // them are 16384 bytes, and a longer value is cut there.
    if (!r || r->format != 32 || r->type == XCB_NONE) return std::nullopt;
    const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(r.get()));
    // The length is in bytes, so 12 bytes make 3 values.
    const auto n = static_cast<std::size_t>(xcb_get_property_value_length(r.get())) / 4;
    return std::vector<std::uint32_t>(data, data + n);
}

std::optional<std::string> X11Connection::text(xcb_window_t window, xcb_atom_t property) {
    countReplies(1);
    XcbReply<xcb_get_property_reply_t> r(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, property, XCB_ATOM_ANY, 0, 65536),
        nullptr));
    if (!r || r->format != 8 || r->type == XCB_NONE) return std::nullopt;
    std::string_view bytes(static_cast<const char*>(xcb_get_property_value(r.get())),
                           static_cast<std::size_t>(xcb_get_property_value_length(r.get())));
    // Only UTF8_STRING is passed through unchanged; a value of another 8-bit type, not just
    // STRING, is converted as Latin-1.
    if (r->type == atoms_.utf8String) return std::string(bytes);
    return latin1ToUTF8(bytes);
}

void X11Connection::sendClientMessage(xcb_window_t destination, xcb_window_t window,
                                      xcb_atom_t type, std::array<std::uint32_t, 5> data,
                                      std::uint32_t eventMask, bool flush) {
    xcb_client_message_event_t ev;
    // `xcb_send_event` copies a raw 32-byte event, so the fields not set below must be zero and
    // not leftover stack bytes.
    std::memset(&ev, 0, sizeof ev);
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = window;
    ev.type = type;
    for (std::size_t i = 0; i < 5; ++i) ev.data.data32[i] = data[i];
    xcb_send_event(connection_, 0, destination, eventMask, reinterpret_cast<const char*>(&ev));
    if (flush) xcb_flush(connection_);
}

// The server handles a connection's requests in order, so the reply to this cheap one shows that
// the earlier ones were processed. The focus it reports is dropped. On a broken connection the
// wait ends without a reply, and the caller is not told.
void X11Connection::sync() {
    countReplies(1);
    XcbReply<xcb_get_input_focus_reply_t> r(
        xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

}  // namespace orvane::platform
