/*
 * Reads the properties and geometry of many windows at once and turns the raw replies into plain
 * facts. All requests for all windows are sent before the first reply is awaited, so the cost is
 * about one round trip and not one per question. The results keep the order of the windows asked
 * for, and one that vanished meanwhile keeps its entry with `exists` unset. Replies are checked
 * for format and length before use, since clients may write what they like into their properties.
 * Process ids come last, where the server's own answer replaces the one a client gave.
 */
#include "X11/X11WindowFacts.h"

#include <xcb/res.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "X11/X11Connection.h"

namespace orvane::platform {

namespace {

// The requests under way for one window. The second group of properties is sent only for a full
// read, so those cookies may be waited on only then.
struct Cookies {
    xcb_get_window_attributes_cookie_t attributes;
    xcb_get_geometry_cookie_t geometry;
    xcb_translate_coordinates_cookie_t translate;
    xcb_get_property_cookie_t netName, name, types, states, wmState, pid;
    xcb_get_property_cookie_t transient, protocols, hints, wmClass, extents, strutPartial, strut,
        parked;
};

using PropertyReply = XcbReply<xcb_get_property_reply_t>;

PropertyReply take(xcb_connection_t* c, xcb_get_property_cookie_t cookie) {
    return PropertyReply(xcb_get_property_reply(c, cookie, nullptr));
}

std::vector<std::uint32_t> words(const PropertyReply& r) {
    // A missing property, a failed request and one of another format all come out as an empty
    // list, so callers need only check the size. The value's length is in bytes: 16 bytes make 4
    // words.
    if (!r || r->format != 32) return {};
    const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(r.get()));
    return std::vector<std::uint32_t>(data, data + xcb_get_property_value_length(r.get()) / 4);
}

/// A name property's text: up to its first NUL, which ends a text property's first item
/// (and which no reader of a title further on would keep).
std::optional<std::string> textOf(const PropertyReply& r, xcb_atom_t utf8) {
    if (!r || r->format != 8 || r->type == XCB_NONE) return std::nullopt;
    std::string_view bytes(static_cast<const char*>(xcb_get_property_value(r.get())),
                           static_cast<std::size_t>(xcb_get_property_value_length(r.get())));
    // Without a NUL, find() gives npos and substr() keeps the whole text.
    bytes = bytes.substr(0, bytes.find('\0'));
    // Text of any type other than UTF-8 is read as Latin-1.
    if (r->type == utf8) return std::string(bytes);
    return latin1ToUTF8(bytes);
}

}  // namespace

std::optional<xcb_size_hints_t> X11WindowFacts::sizeHints(const std::vector<std::uint32_t>& v) {
    if (v.empty()) return std::nullopt;
    xcb_size_hints_t h{};
    // Copies no more than either side holds, so a short property leaves the remaining fields zero
    // and a long one cannot run past the structure.
    std::memcpy(&h, v.data(), std::min(v.size() * 4, sizeof h));
    // A flag counts only when the property holds every word of its fields; a short one
    // from a careless client leaves the rest absent.
    struct Field {
        std::uint32_t flags;
        std::size_t words;
    };
    // Each count is the number of words up to the end of the flag's last field, with the flags
    // word itself as the first. A property of 15 words thus keeps everything up to the aspect
    // ratio and loses base size and gravity.
    constexpr Field fields[] = {
        {XCB_ICCCM_SIZE_HINT_US_POSITION | XCB_ICCCM_SIZE_HINT_P_POSITION, 3},
        {XCB_ICCCM_SIZE_HINT_US_SIZE | XCB_ICCCM_SIZE_HINT_P_SIZE, 5},
        {XCB_ICCCM_SIZE_HINT_P_MIN_SIZE, 7},
        {XCB_ICCCM_SIZE_HINT_P_MAX_SIZE, 9},
        {XCB_ICCCM_SIZE_HINT_P_RESIZE_INC, 11},
        {XCB_ICCCM_SIZE_HINT_P_ASPECT, 15},
        {XCB_ICCCM_SIZE_HINT_BASE_SIZE, 17},
        {XCB_ICCCM_SIZE_HINT_P_WIN_GRAVITY, 18}};
    std::uint32_t kept = 0;
    for (const auto& field : fields)
        if (v.size() >= field.words) kept |= field.flags;
    // Masking clears only the flags; a caller must look at a field's flag before its value, as a
    // cut-off field may be half filled.
    h.flags &= kept;
    return h;
}

bool X11WindowFacts::hasNetState(xcb_atom_t atom) const {
    return std::find(netStates.begin(), netStates.end(), atom) != netStates.end();
}

X11WindowFacts::States X11WindowFacts::states(const xcb_ewmh_connection_t& ewmh) const {
    States s;
    // Each atom is matched on its own, so a window maximized in one direction only sets just that
    // one.
    for (xcb_atom_t a : netStates) {
        if (a == ewmh._NET_WM_STATE_HIDDEN) s.hidden = true;
        if (a == ewmh._NET_WM_STATE_FULLSCREEN) s.fullScreen = true;
        if (a == ewmh._NET_WM_STATE_MAXIMIZED_VERT) s.maximizedVertically = true;
        if (a == ewmh._NET_WM_STATE_MAXIMIZED_HORZ) s.maximizedHorizontally = true;
    }
    return s;
}

bool X11WindowFacts::hasWindowType(xcb_atom_t atom) const {
    return std::find(windowTypes.begin(), windowTypes.end(), atom) != windowTypes.end();
}

std::vector<X11WindowFacts> X11WindowFacts::read(X11Connection& x,
                                                 const std::vector<xcb_window_t>& windows,
                                                 Depth depth) {
    xcb_connection_t* c = x.raw();
    auto& ewmh = x.ewmh();
    const auto& atoms = x.atoms();
    const bool full = depth == Depth::full;
    // Accepts any type and leaves the check to the reader of the reply. The length counts 32-bit
    // words, so 4096 allows a title of up to 16384 bytes.
    auto property = [&](xcb_window_t w, xcb_atom_t p, std::uint32_t length) {
        return xcb_get_property(c, 0, w, p, XCB_ATOM_ANY, 0, length);
    };

    std::vector<Cookies> cookies(windows.size());
    std::vector<std::uint32_t> readAt(windows.size());
    // Only sends. Waiting for a reply inside this loop would cost a round trip for each window.
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const auto w = windows[i];
        auto& k = cookies[i];
        k.attributes = xcb_get_window_attributes(c, w);
        // The number of the window's first request: the facts are no older than this point in the
        // request stream, which lets them be set against events by sequence.
        readAt[i] = k.attributes.sequence;
        k.geometry = xcb_get_geometry(c, w);
        // Geometry alone is relative to the parent, which may be a window manager's frame;
        // translating the window's origin gives its place on the root.
        k.translate = xcb_translate_coordinates(c, w, x.root(), 0, 0);
        k.netName = property(w, ewmh._NET_WM_NAME, 4096);
        k.name = property(w, XCB_ATOM_WM_NAME, 4096);
        k.types = property(w, ewmh._NET_WM_WINDOW_TYPE, 32);
        k.states = property(w, ewmh._NET_WM_STATE, 32);
        k.wmState = property(w, atoms.wmState, 2);
        k.pid = property(w, ewmh._NET_WM_PID, 1);
        k.wmClass = property(w, XCB_ATOM_WM_CLASS, 1024);
        if (full) {
            k.transient = property(w, XCB_ATOM_WM_TRANSIENT_FOR, 1);
            k.protocols = property(w, atoms.wmProtocols, 32);
            k.hints = property(w, XCB_ATOM_WM_NORMAL_HINTS, 18);
            k.extents = property(w, ewmh._NET_FRAME_EXTENTS, 4);
            k.strutPartial = property(w, ewmh._NET_WM_STRUT_PARTIAL, 12);
            k.strut = property(w, ewmh._NET_WM_STRUT, 4);
            k.parked = property(w, atoms.parked, 2);
        }
    }
    x.countReplies(windows.size() * (full ? 18 : 11) + (x.hasRes() && !windows.empty() ? 1 : 0));

    // One question for the owners of every window: the server knows the process of each
    // local client.
    std::optional<xcb_res_query_client_ids_cookie_t> resCookie;
    // An empty list of windows skips the question, and `resCookie` then stays unset so that no
    // reply is awaited below.
    if (x.hasRes() && !windows.empty()) {
        std::vector<xcb_res_client_id_spec_t> specs(windows.size());
        for (std::size_t i = 0; i < windows.size(); ++i)
            specs[i] = {windows[i], XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
        resCookie =
            xcb_res_query_client_ids(c, static_cast<std::uint32_t>(specs.size()), specs.data());
    }

    std::vector<X11WindowFacts> facts(windows.size());
    for (std::size_t i = 0; i < windows.size(); ++i) {
        auto& f = facts[i];
        auto& k = cookies[i];
        f.window = windows[i];
        // Every reply is collected before the check for a vanished window below. Skipping out
        // earlier would leave the others queued on the connection.
        XcbReply<xcb_get_window_attributes_reply_t> a(
            xcb_get_window_attributes_reply(c, k.attributes, nullptr));
        XcbReply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, k.geometry, nullptr));
        XcbReply<xcb_translate_coordinates_reply_t> t(
            xcb_translate_coordinates_reply(c, k.translate, nullptr));
        auto netName = take(c, k.netName);
        auto name = take(c, k.name);
        auto types = take(c, k.types);
        auto states = take(c, k.states);
        auto wmState = take(c, k.wmState);
        auto pid = take(c, k.pid);
        auto wmClass = take(c, k.wmClass);
        // These stay null in a shorter read, and the facts taken from them are filled in only
        // under the same `full` condition.
        PropertyReply transient, protocols, hints, extents, strutPartial, strut, parked;
        if (full) {
            transient = take(c, k.transient);
            protocols = take(c, k.protocols);
            hints = take(c, k.hints);
            extents = take(c, k.extents);
            strutPartial = take(c, k.strutPartial);
            strut = take(c, k.strut);
            parked = take(c, k.parked);
        }
        // Set even for a window that no longer exists, so its absence can be placed in time as
        // well.
        f.readAt = readAt[i];
        // A window destroyed between the listing and these requests answers with errors, which
        // arrive as null replies. The entry is kept so that `facts[i]` still belongs to
        // `windows[i]`.
        if (!a || !g || !t) continue;
        f.exists = true;
        f.inputOutput = a->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT;
        f.overrideRedirect = a->override_redirect != 0;
        f.viewable = a->map_state == XCB_MAP_STATE_VIEWABLE;
        f.x = t->dst_x;
        f.y = t->dst_y;
        f.width = g->width;
        f.height = g->height;
        f.borderWidth = g->border_width;
        // Zero and values above 0x7FFFFFFF are no valid process ids, and the latter would turn
        // negative in a signed type.
        if (auto v = words(pid); !v.empty() && v[0] > 0 && v[0] <= 0x7FFFFFFF)
            f.pid = static_cast<Pid>(v[0]);
        // The UTF-8 name comes first. The older one counts only when that is missing or not text;
        // an empty `_NET_WM_NAME` still wins and gives an empty title.
        if (auto text = textOf(netName, atoms.utf8String))
            f.title = *text;
        else if (auto plain = textOf(name, atoms.utf8String))
            f.title = *plain;
        f.windowTypes = words(types);
        f.netStates = words(states);
        if (auto v = words(wmState); !v.empty()) f.wmState = v[0];
        if (full) {
            if (auto v = words(transient); !v.empty()) f.transientFor = v[0];
            const auto p = words(protocols);
            f.deletable = std::find(p.begin(), p.end(), atoms.wmDeleteWindow) != p.end();
            if (hints && hints->type == XCB_ATOM_WM_SIZE_HINTS)
                f.normalHints = sizeHints(words(hints));
            // Taken only with exactly four words. A property of another length is dropped whole,
            // as its sides could not be told apart; the struts below follow the same rule.
            if (auto v = words(extents); v.size() == 4) f.frameExtents = {v[0], v[1], v[2], v[3]};
            if (auto v = words(strutPartial); v.size() == 12) f.strutPartial = std::move(v);
            if (auto v = words(strut); v.size() == 4) f.strut = std::move(v);
            // The words are turned back into signed numbers, as a position can be negative:
            // 0xFFFFFFF6 is -10.
            if (auto v = words(parked); v.size() == 2)
                f.parkedAt = std::array<std::int32_t, 2>{static_cast<std::int32_t>(v[0]),
                                                         static_cast<std::int32_t>(v[1])};
        }
        if (wmClass && wmClass->format == 8) {
            std::string_view bytes(
                static_cast<const char*>(xcb_get_property_value(wmClass.get())),
                static_cast<std::size_t>(xcb_get_property_value_length(wmClass.get())));
            // The property holds two texts, each ended by a NUL: "term\0Term\0" gives the instance
            // "term" and the class "Term". Without any NUL the whole value is the instance and the
            // class stays unset.
            const auto nul = bytes.find('\0');
            f.instanceName = std::string(bytes.substr(0, nul));
            if (nul != std::string_view::npos) {
                auto rest = bytes.substr(nul + 1);
                f.className = std::string(rest.substr(0, rest.find('\0')));
            }
        }
    }

    if (resCookie) {
        XcbReply<xcb_res_query_client_ids_reply_t> r(
            xcb_res_query_client_ids_reply(c, *resCookie, nullptr));
        if (r) {
            // Answers name clients by their resource base, so map them back through it.
            const std::uint32_t idMask = xcb_get_setup(c)->resource_id_mask;
            // One client may own several of the windows, so its process is stored once under its
            // base and shared by them all.
            std::map<std::uint32_t, Pid> pidOfClient;
            for (auto it = xcb_res_query_client_ids_ids_iterator(r.get()); it.rem;
                 xcb_res_client_id_value_next(&it)) {
                // Entries that do not carry a process id, or carry no value, are passed over
                // before the first word is read.
                if (!(it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID)) continue;
                if (xcb_res_client_id_value_value_length(it.data) < 1) continue;
                const auto value = xcb_res_client_id_value_value(it.data)[0];
                if (value > 0 && value <= 0x7FFFFFFF)
                    pidOfClient[it.data->spec.client & ~idMask] = static_cast<Pid>(value);
            }
            for (auto& f : facts) {
                if (!f.exists) continue;
                // Clearing the bits a client may choose leaves its base: with a mask of 0x1FFFFF,
                // window 0x04A00007 belongs to client 0x04A00000. What the server knows replaces
                // the id the client wrote itself; a client not listed keeps the latter.
                if (auto p = pidOfClient.find(f.window & ~idMask); p != pidOfClient.end())
                    f.pid = p->second;
            }
        }
    }
    return facts;
}

}  // namespace orvane::platform
