/*
 * Asks the X server for its active monitors over RandR and derives from each a display identity: a
 * UUID, EDID vendor and product numbers, and whether it is a built-in panel. A full read sends the
 * requests for all monitors before collecting their replies, then stores each UUID once the facts
 * it is hashed from are in place. Without RandR, or with an empty list, one monitor covering the
 * whole screen stands in. The main origin has a lighter path, split into a send and a later
 * collect, which reads positions only.
 */
#include "X11/X11Monitor.h"

#include <xcb/randr.h>

#include <algorithm>
#include <cstdio>
#include <optional>

#include "Support/Digest.h"
#include "X11/X11Connection.h"

namespace orvane::platform {

// Only the first 16 of SHA-1's 20 bytes go into the text, and no namespace is mixed in, so equal
// input bytes give equal text.
std::string hashedUUID(const std::vector<std::uint8_t>& bytes) {
    auto digest =
        Digest::sha1(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    // The version goes into the high half of byte 6 and the variant into the top two bits of byte
    // 8: 0xAB becomes 0x5B, and 0xFF becomes 0xBF.
    digest[6] = static_cast<unsigned char>((digest[6] & 0x0F) | 0x50);
    digest[8] = static_cast<unsigned char>((digest[8] & 0x3F) | 0x80);
    // 32 hex digits, 4 hyphens and the closing null make 37.
    char text[37];
    std::snprintf(text, sizeof text,
                  "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", digest[0],
                  digest[1], digest[2], digest[3], digest[4], digest[5], digest[6], digest[7],
                  digest[8], digest[9], digest[10], digest[11], digest[12], digest[13], digest[14],
                  digest[15]);
    return text;
}

// A stored UUID wins, so changing the fields of a monitor that came from `read` does not change
// what this returns. With an EDID, position and size play no part, and moving the monitor keeps
// its UUID.
std::string X11Monitor::uuid() const {
    if (!knownUUID.empty()) return knownUUID;
    if (!edid.empty()) return hashedUUID(edid);
    // For example "monitor:DP-1@1920,0,2560x1440". Here a move or a resize does give another UUID.
    const std::string key = "monitor:" + name + "@" + std::to_string(x) + "," + std::to_string(y) +
                            "," + std::to_string(width) + "x" + std::to_string(height);
    return hashedUUID(std::vector<std::uint8_t>(key.begin(), key.end()));
}

// Bytes 8 and 9 are read high byte first: 0x10, 0xAC gives 0x10AC. The size check covers bytes 8
// to 11, which both numbers draw on.
std::uint32_t X11Monitor::vendorNumber() const {
    if (edid.size() < 12) return 0;
    return static_cast<std::uint32_t>(edid[8] << 8 | edid[9]);
}

// Low byte first, unlike the vendor: 0x34, 0x12 gives 0x1234.
std::uint32_t X11Monitor::modelNumber() const {
    if (edid.size() < 12) return 0;
    return static_cast<std::uint32_t>(edid[10] | edid[11] << 8);
}

bool X11Monitor::isBuiltin() const {
    // `rfind` from position 0 matches only at the start, so "eDP-1" counts and "DP-1" does not. A
    // monitor without an output has an empty name and matches nothing.
    for (const char* prefix : {"eDP", "LVDS", "DSI"})
        if (outputName.rfind(prefix, 0) == 0) return true;
    return false;
}

// Returns the sequence number of the request sent, or 0 when nothing was sent. Pass it to `take`
// once, on the same connection, to collect the reply.
unsigned int X11MainOrigin::request(X11Connection& x) {
    if (!x.hasRandR()) return 0;
    return xcb_randr_get_monitors(x.raw(), x.root(), 1).sequence;
}

// Blocks until the reply is there, rebuilding the cookie from its sequence number. Without a
// request or a reply the origin is {0, 0}.
std::pair<std::int32_t, std::int32_t> X11MainOrigin::take(X11Connection& x, unsigned int request) {
    if (!x.hasRandR() || request == 0) return {0, 0};
    x.countReplies(1);
    XcbReply<xcb_randr_get_monitors_reply_t> r(
        xcb_randr_get_monitors_reply(x.raw(), xcb_randr_get_monitors_cookie_t{request}, nullptr));
    if (!r) return {0, 0};
    std::optional<std::pair<std::int32_t, std::int32_t>> first;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(r.get()); it.rem;
         xcb_randr_monitor_info_next(&it)) {
        // A primary monitor wins wherever it stands in the list; otherwise the first one listed
        // does. With monitors at (0, 0) and (1920, 0), the second being primary, the result is
        // (1920, 0).
        if (it.data->primary) return {it.data->x, it.data->y};
        if (!first) first = std::pair<std::int32_t, std::int32_t>{it.data->x, it.data->y};
    }
    return first.value_or(std::pair<std::int32_t, std::int32_t>{0, 0});
}

std::vector<X11Monitor> X11Monitor::read(X11Connection& x) {
    std::vector<X11Monitor> list;
    if (!x.isAlive()) return list;  // a server that went away shows nothing
    xcb_connection_t* c = x.raw();
    if (x.hasRandR()) {
        x.countReplies(1);
        XcbReply<xcb_randr_get_monitors_reply_t> r(
            xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, x.root(), 1), nullptr));
        if (r) {
            // The requests in flight for one monitor, at the same index as its entry in `list`.
            // The two optional ones are set together, when the monitor has an output.
            struct Pending {
                xcb_get_atom_name_cookie_t name;
                std::optional<xcb_randr_get_output_info_cookie_t> info;
                std::optional<xcb_randr_get_output_property_cookie_t> edid;
            };
            std::vector<Pending> pending;
            for (auto it = xcb_randr_get_monitors_monitors_iterator(r.get()); it.rem;
                 xcb_randr_monitor_info_next(&it)) {
                const auto* m = it.data;
                X11Monitor monitor;
                monitor.id = m->name;
                monitor.primary = m->primary != 0;
                monitor.x = m->x;
                monitor.y = m->y;
                monitor.width = m->width;
                monitor.height = m->height;
                Pending p{xcb_get_atom_name(c, m->name), std::nullopt, std::nullopt};
                if (xcb_randr_monitor_info_outputs_length(m) > 0) {
                    const auto output = xcb_randr_monitor_info_outputs(m)[0];
                    p.info = xcb_randr_get_output_info(c, output, XCB_CURRENT_TIME);
                    // The length counts 4-byte units, so up to 1024 bytes of EDID are fetched.
                    p.edid = xcb_randr_get_output_property(c, output, x.atoms().edid, XCB_ATOM_ANY,
                                                           0, 256, 0, 0);
                }
                list.push_back(monitor);
                pending.push_back(p);
            }
            // One name per monitor and two more replies for each with an output: three monitors,
            // two of them with outputs, make 3 + 2 * 2 = 7.
            x.countReplies(list.size() + 2 * static_cast<std::size_t>(std::count_if(
                                                 pending.begin(), pending.end(),
                                                 [](const Pending& p) { return p.info; })));
            // Waiting starts only now that every request is out, so the monitors share the wait
            // instead of adding a round trip each. A failed reply leaves its field empty and the
            // monitor stays listed.
            for (std::size_t i = 0; i < list.size(); ++i) {
                XcbReply<xcb_get_atom_name_reply_t> n(
                    xcb_get_atom_name_reply(c, pending[i].name, nullptr));
                if (n)
                    list[i].name.assign(
                        xcb_get_atom_name_name(n.get()),
                        static_cast<std::size_t>(xcb_get_atom_name_name_length(n.get())));
                if (pending[i].info) {
                    XcbReply<xcb_randr_get_output_info_reply_t> info(
                        xcb_randr_get_output_info_reply(c, *pending[i].info, nullptr));
                    if (info)
                        list[i].outputName.assign(
                            reinterpret_cast<const char*>(
                                xcb_randr_get_output_info_name(info.get())),
                            static_cast<std::size_t>(
                                xcb_randr_get_output_info_name_length(info.get())));
                }
                if (pending[i].edid) {
                    XcbReply<xcb_randr_get_output_property_reply_t> e(
                        xcb_randr_get_output_property_reply(c, *pending[i].edid, nullptr));
                    // A property the output lacks comes back with format 0, which leaves `edid`
                    // empty and makes the UUID fall back to name and geometry.
                    if (e && e->format == 8) {
                        const auto* data = xcb_randr_get_output_property_data(e.get());
                        list[i].edid.assign(
                            data, data + xcb_randr_get_output_property_data_length(e.get()));
                    }
                }
            }
        }
    }
    // Also reached when the monitor request itself failed. The position stays at 0, 0.
    if (list.empty()) {
        X11Monitor whole;
        whole.id = 1;
        whole.name = "screen";
        whole.primary = true;
        whole.width = x.screen().width_in_pixels;
        whole.height = x.screen().height_in_pixels;
        list.push_back(whole);
    }
    // Must come last: `uuid()` hashes the name, geometry and EDID filled in above, and `knownUUID`
    // is still empty here, so it really computes.
    for (auto& monitor : list) monitor.knownUUID = monitor.uuid();
    return list;
}

}  // namespace orvane::platform
