/*
 * Serves both sides of the clipboard over one xcb connection that two threads share. The thread in
 * run() reads the events, and answer() replies to other clients from the text in owned_; string()
 * and setString() run on the caller's thread and send their own requests. A paste takes a ticket,
 * asks for a conversion and sleeps on answered_ until run() records a notice for that ticket.
 * mutex_ guards owned_ and the ticket fields, while the window and the atoms are set before the
 * thread starts and stay as they are.
 */
#include "X11/X11Pasteboard.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace orvane::platform {

namespace {

// Waits for the server's reply and gives XCB_NONE when none comes. The 0 has the server create a
// name it does not know yet.
xcb_atom_t intern(xcb_connection_t* c, const char* name) {
    auto* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    return atom;
}

/// STRING is Latin-1: each character past U+00FF, and each byte of a broken sequence,
/// becomes "?".
std::string latin1Text(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        // Bytes 0x80 to 0xC1 cannot begin a sequence, so they get length 1 and end up as "?".
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 1;
        bool whole = length > 1 && i + length <= utf8.size();
        for (std::size_t k = 1; whole && k < length; ++k)
            whole = (static_cast<unsigned char>(utf8[i + k]) & 0xC0) == 0x80;
        if (whole && length == 2) {
            out += static_cast<char>(((lead & 0x1F) << 6) |
                                     (static_cast<unsigned char>(utf8[i + 1]) & 0x3F));
        } else {
            out += '?';
        }
        i += whole ? length : 1;
    }
    return out;
}

}  // namespace

std::unique_ptr<X11Pasteboard> X11Pasteboard::open(const std::string& display) {
    std::unique_ptr<X11Pasteboard> p(new X11Pasteboard());
    p->connection_ = xcb_connect(display.empty() ? nullptr : display.c_str(), nullptr);
    // On this early return the destructor clears up what was made: the thread is not joinable,
    // pipe ends still at -1 are skipped, and xcb_connect gives an object to disconnect even when
    // it failed.
    if (xcb_connection_has_error(p->connection_) || ::pipe(p->wake_) != 0) return nullptr;
    xcb_connection_t* c = p->connection_;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    p->window_ = xcb_generate_id(c);
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, p->window_, screen->root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &events);
    p->clipboard_ = intern(c, "CLIPBOARD");
    p->utf8_ = intern(c, "UTF8_STRING");
    p->targets_ = intern(c, "TARGETS");
    p->textTarget_ = intern(c, "TEXT");
    p->property_ = intern(c, "ORVANE_PASTE");
    xcb_flush(c);
    p->thread_ = std::thread([raw = p.get()] { raw->run(); });
    return p;
}

// The byte in the pipe wakes run() from a poll that has no time limit. The join must come before
// the pipe and the connection are closed, because run() uses both until it returns.
X11Pasteboard::~X11Pasteboard() {
    if (thread_.joinable()) {
        const char stop = 0;
        [[maybe_unused]] auto written = ::write(wake_[1], &stop, 1);
        thread_.join();
    }
    for (int fd : wake_)
        if (fd >= 0) ::close(fd);
    if (connection_) xcb_disconnect(connection_);
}

void X11Pasteboard::run() {
    const int fd = xcb_get_file_descriptor(connection_);
    for (;;) {
        // xcb's own queue is emptied before sleeping: an event already taken off the socket would
        // not make poll() return.
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            // The top bit marks an event that a client sent with SendEvent, as a selection owner
            // does with its notice: 0x9F becomes 0x1F, XCB_SELECTION_NOTIFY.
            const std::uint8_t type = event->response_type & 0x7F;
            if (type == XCB_SELECTION_REQUEST) {
                answer(*reinterpret_cast<xcb_selection_request_event_t*>(event));
            } else if (type == XCB_SELECTION_CLEAR) {
                std::lock_guard lock(mutex_);
                owned_.reset();
            } else if (type == XCB_SELECTION_NOTIFY) {
                const auto& notify = *reinterpret_cast<xcb_selection_notify_event_t*>(event);
                std::lock_guard lock(mutex_);
                heard_ = asked_;
                heardProperty_ = notify.property;
                answered_.notify_all();
            }
            std::free(event);
        }
        if (xcb_connection_has_error(connection_)) return;
        pollfd fds[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) continue;
        if (fds[1].revents) return;
    }
}

// Copies the text under the lock, then converts and sends without it, so the other thread is not
// held up. A refused request gets a notice too, or its requestor would wait in vain.
void X11Pasteboard::answer(const xcb_selection_request_event_t& request) {
    std::optional<std::string> text;
    {
        std::lock_guard lock(mutex_);
        text = owned_;
    }
    // An old client names no property: the target is the property then.
    const xcb_atom_t property = request.property == XCB_NONE ? request.target : request.property;
    bool done = false;
    if (text && request.selection == clipboard_) {
        if (request.target == targets_) {
            const xcb_atom_t offered[] = {targets_, utf8_, textTarget_, XCB_ATOM_STRING};
            xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor, property,
                                XCB_ATOM_ATOM, 32, 4, offered);
            done = true;
        } else if (request.target == utf8_ || request.target == textTarget_ ||
                   request.target == XCB_ATOM_STRING) {
            // TEXT lets the owner choose the encoding: UTF-8.
            const bool latin1 = request.target == XCB_ATOM_STRING;
            const std::string bytes = latin1 ? latin1Text(*text) : *text;
            xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor, property,
                                latin1 ? xcb_atom_t{XCB_ATOM_STRING} : utf8_, 8,
                                static_cast<std::uint32_t>(bytes.size()), bytes.data());
            done = true;
        }
    }
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    // XCB_NONE tells the requestor it was refused. Otherwise the property was written earlier on
    // this same connection, so the server has it before the notice goes out.
    notify.property = done ? property : XCB_NONE;
    xcb_send_event(connection_, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&notify));
    xcb_flush(connection_);
}

std::optional<std::string> X11Pasteboard::string() {
    // Asked of the server: another client may have taken the selection before its notice
    // reached our thread.
    auto* owner = xcb_get_selection_owner_reply(
        connection_, xcb_get_selection_owner(connection_, clipboard_), nullptr);
    const bool ours = owner && owner->owner == window_;
    std::free(owner);
    std::uint64_t ticket;
    {
        std::lock_guard lock(mutex_);
        if (ours && owned_) return owned_;
        if (!ours) owned_.reset();
        ticket = ++asked_;
    }
    xcb_convert_selection(connection_, window_, clipboard_, utf8_, property_, XCB_CURRENT_TIME);
    xcb_flush(connection_);
    xcb_atom_t property;
    {
        std::unique_lock lock(mutex_);
        // The wait gives up the mutex, which run() needs to record the notice. Testing the ticket
        // keeps a spurious wake-up from ending the wait early.
        if (!answered_.wait_for(lock, std::chrono::duration<double>(timeout),
                                [&] { return heard_ == ticket; }))
            return std::nullopt;
        property = heardProperty_;
    }
    // The owner could not convert, or there is no owner: the server then sends the notice itself,
    // with no property.
    if (property == XCB_NONE) return std::nullopt;
    // The 1 deletes the property once it has been read to its end. The length counts 4-byte units,
    // so 1 << 24 allows 64 MiB.
    auto* reply = xcb_get_property_reply(
        connection_,
        xcb_get_property(connection_, 1, window_, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1u << 24),
        nullptr);
    std::optional<std::string> text;
    // The announcement of an INCR transfer has format 32 and is turned away here. An empty text of
    // format 8 gives an empty string, not none.
    if (reply && reply->format == 8 && reply->type != XCB_NONE) {
        const auto* bytes = static_cast<const char*>(xcb_get_property_value(reply));
        text = std::string(bytes, static_cast<std::size_t>(xcb_get_property_value_length(reply)));
    }
    std::free(reply);
    return text;
}

// The text is stored before ownership is claimed, since run() may get a request for it as soon as
// the server makes the change.
bool X11Pasteboard::setString(std::string text) {
    {
        std::lock_guard lock(mutex_);
        owned_ = std::move(text);
    }
    xcb_set_selection_owner(connection_, window_, clipboard_, XCB_CURRENT_TIME);
    // SetSelectionOwner has no reply, so the server is asked who owns the selection now; waiting
    // for that answer also flushes the claim.
    auto* owner = xcb_get_selection_owner_reply(
        connection_, xcb_get_selection_owner(connection_, clipboard_), nullptr);
    const bool ours = owner && owner->owner == window_;
    std::free(owner);
    if (!ours) {
        std::lock_guard lock(mutex_);
        owned_.reset();
    }
    return ours;
}

}  // namespace orvane::platform
