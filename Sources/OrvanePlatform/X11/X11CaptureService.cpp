/*
 * Takes still pictures of X11 windows and monitors, lists what can be captured, and creates
 * capture streams. A screenshot goes through picture(), which finds the window's top-level or the
 * monitor, reads the pixels into a surface and stretches that to the asked size. A window is read
 * from its Composite pixmap when the server gives one, else from the root. A monitor with window
 * filters is put together from the stacking order, one window picture at a time. The constructor
 * probes the extensions, and what it finds decides later which of these ways are open. Positions
 * are root coordinates, except in shareableContent(), which subtracts the main origin.
 */
#include "X11/X11CaptureService.h"

#include <cairo.h>
#include <xcb/composite.h>
#include <xcb/damage.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "PlistValue.h"
#include "WindowList.h"
#include "X11/X11CaptureStream.h"
#include "X11/X11Connection.h"
#include "X11/X11Desktop.h"

namespace orvane::platform {

namespace {

// Zero or negative sizes count as empty, which lets intersection() return its plain differences
// without a special case.
struct Area {
    std::int32_t x = 0, y = 0, width = 0, height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
};

// {0, 0, 100, 100} and {60, 80, 100, 100} give {60, 80, 40, 20}. Areas that do not meet give a
// negative size: with b at x = 150 the width is 100 - 150 = -50, so callers must ask empty()
// before using the result.
Area intersection(const Area& a, const Area& b) {
    const auto x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const auto x1 = std::min(a.x + a.width, b.x + b.width);
    const auto y1 = std::min(a.y + a.height, b.y + b.height);
    return Area{x0, y0, x1 - x0, y1 - y0};
}

/// A cairo surface over a surface's pixels (the layouts are the same); the caller holds the
/// surface's lock while drawing and destroys the cairo surface before releasing it.
cairo_surface_t* cairoOver(Surface& s) {
    return cairo_image_surface_create_for_data(s.baseAddress(), CAIRO_FORMAT_ARGB32, s.width(),
                                               s.height(), s.bytesPerRow());
}

/// The four bytes of a pixel in the four 16-bit lanes of a word, so that sums of pixels
/// add channel by channel.
inline std::uint64_t lanes(const std::uint8_t* pixel) {
    // For 0xAABBCCDD the first step gives 0x0000AABB0000CCDD and the second 0x00AA00BB00CC00DD.
    // memcpy reads the pixel without any demand on its alignment.
    std::uint32_t packed;
    std::memcpy(&packed, pixel, 4);
    std::uint64_t x = packed;
    x = (x | (x << 16)) & 0x0000FFFF0000FFFFull;
    return (x | (x << 8)) & 0x00FF00FF00FF00FFull;
}

/// `from` at half its size, each pixel the mean of a 2 × 2 block (an odd last row or
/// column is left out).
SharedSurface halved(const Surface& from) {
    const int width = from.width() / 2;
    const int height = from.height() / 2;
    auto to = Surface::make(width, height);
    if (!to) return nullptr;
    from.lockReadOnly();
    to->lockForWriting();
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* top = from.pixel(0, 2 * y);
        const std::uint8_t* bottom = from.pixel(0, 2 * y + 1);
        std::uint8_t* out = to->baseAddress() + static_cast<std::size_t>(y) * to->bytesPerRow();
        for (int x = 0; x < width; ++x, top += 8, bottom += 8, out += 4) {
            // The added 2 in each lane rounds to the nearest: 1, 2, 2, 2 sum to 7, and (7 + 2) >>
            // 2 is 2. A lane reaches at most 4 × 255 + 2 = 1022, far below 65536, so no channel
            // carries into its neighbour.
            std::uint64_t sum = lanes(top) + lanes(top + 4) + lanes(bottom) + lanes(bottom + 4) +
                                0x0002000200020002ull;
            // The shift pushes the low two bits of each lane into the top of the lane below; the
            // mask removes them. The next two steps undo lanes() and bring the four bytes back
            // together.
            sum = (sum >> 2) & 0x00FF00FF00FF00FFull;
            sum = (sum | (sum >> 8)) & 0x0000FFFF0000FFFFull;
            const auto packed = static_cast<std::uint32_t>(sum | (sum >> 16));
            std::memcpy(out, &packed, 4);
        }
    }
    to->unlockForWriting();
    from.unlockReadOnly();
    to->setColorSpace(from.colorSpace());
    return to;
}

/// `from` stretched to `width` × `height`. A large shrink first halves the picture by 2 × 2
/// means until less than a halving is left, then filters bilinearly: the same box-filtered
/// look at a fraction of the cost of filtering the whole shrink at once (an 800 × 600 window
/// at tile size took 8.5 ms that way).
SharedSurface scaled(const SharedSurface& from, int width, int height) {
    // A size of 0 or less keeps the source's own size on that axis. When nothing changes, the same
    // surface is returned and not a copy, so the result may share its pixels with `from`.
    if (!from ||
        ((width <= 0 || width == from->width()) && (height <= 0 || height == from->height())))
        return from;
    if (width <= 0) width = from->width();
    if (height <= 0) height = from->height();
    // Halves only while both sides are at least twice the target. 800 × 600 to 200 × 150 goes
    // through 400 × 300 to exactly 200 × 150, which the first check then returns. If a half cannot
    // be made, the whole shrink is left to cairo below.
    if (from->width() >= 2 * width && from->height() >= 2 * height)
        if (auto half = halved(*from)) return scaled(half, width, height);
    auto to = Surface::make(width, height);
    if (!to) return nullptr;
    from->lockReadOnly();
    to->lockForWriting();
    cairo_surface_t* target = cairoOver(*to);
    cairo_surface_t* source = cairoOver(*from);
    cairo_t* cr = cairo_create(target);
    // The scale applies to the source as it is set afterwards, so it must come first: a 300 pixel
    // wide source for a 200 pixel target is drawn at 2/3.
    cairo_scale(cr, static_cast<double>(width) / from->width(),
                static_cast<double>(height) / from->height());
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    // Repeats the border pixels outwards. Without it the filter would mix transparent pixels into
    // the picture's edges.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    // Replaces the target's pixels, alpha included, so the result does not depend on what the new
    // surface held.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(source);
    cairo_surface_destroy(target);
    to->unlockForWriting();
    from->unlockReadOnly();
    to->setColorSpace(from->colorSpace());
    return to;
}

/// Copies a read into `to` at (x, y), making depth-24 pixels opaque on the way.
void copyInto(Surface& to, std::int32_t x, std::int32_t y, const X11SharedImage::Pixels& p) {
    // The rows of a read follow each other without padding, while the surface has its own row
    // length, so the copy goes row by row. Nothing is clipped: the caller must have cut the read
    // to fit `to` at (x, y).
    const auto rowBytes = static_cast<std::size_t>(p.width) * 4;
    for (int row = 0; row < p.height; ++row) {
        auto* target =
            to.baseAddress() +
            static_cast<std::size_t>(y + row) * static_cast<std::size_t>(to.bytesPerRow()) +
            static_cast<std::size_t>(x) * 4;
        const auto* source = p.data + static_cast<std::size_t>(row) * rowBytes;
        // Only depth 32 has a real alpha byte. At other depths the fourth byte means nothing and
        // must not reach the surface.
        if (p.depth == 32)
            std::memcpy(target, source, rowBytes);
        else
            copyOpaque(target, source, static_cast<std::size_t>(p.width));
    }
}

/// The window-list layer of desktop-type windows.
constexpr double desktopLayer = -2147483623;

// None both for a missing key and for a value that is not a number, so callers handle the two
// alike.
std::optional<double> numberIn(const PlistValue& value, std::string_view key) {
    const auto* v = value.find(key);
    return v ? v->number() : std::nullopt;
}

// With `clear` the surface stays as it was made, else every pixel is made opaque. The count comes
// from the allocation, so padding at the row ends is covered too.
SharedSurface blank(int width, int height, bool clear) {
    auto s = Surface::make(width, height);
    if (s && !clear) makeOpaque(s->baseAddress(), s->allocationSize() / 4);
    return s;
}

}  // namespace

X11CaptureService::X11CaptureService(X11Desktop& desktop, const Clock& clock, Scheduler* idle)
    : desktop_(desktop), clock_(clock), image_(desktop.connection(), idle) {
    auto& x = desktop_.connection();
    xcb_connection_t* c = x.raw();
    const auto* composite = xcb_get_extension_data(c, &xcb_composite_id);
    const auto* damage = xcb_get_extension_data(c, &xcb_damage_id);
    // Each extension answers only once its version has been asked.
    auto compositeVersion = composite && composite->present
                                ? xcb_composite_query_version(c, XCB_COMPOSITE_MAJOR_VERSION,
                                                              XCB_COMPOSITE_MINOR_VERSION)
                                : xcb_composite_query_version_cookie_t{0};
    // Both version requests go out before either answer is awaited, which saves a round trip. A
    // cookie with sequence 0 stands for an extension that was not asked.
    auto damageVersion =
        damage && damage->present
            ? xcb_damage_query_version(c, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION)
            : xcb_damage_query_version_cookie_t{0};
    if (compositeVersion.sequence) {
        XcbReply<xcb_composite_query_version_reply_t> r(
            xcb_composite_query_version_reply(c, compositeVersion, nullptr));
        // Naming a window's pixmap came with Composite 0.2, so 0.1 counts as not having it, while
        // 0.2 and 1.0 do.
        hasComposite_ = r && (r->major_version > 0 || r->minor_version >= 2);
    }
    if (damageVersion.sequence) {
        XcbReply<xcb_damage_query_version_reply_t> r(
            xcb_damage_query_version_reply(c, damageVersion, nullptr));
        // Stays unset without a working Damage extension; makeStream() then refuses.
        if (r) damageEventBase_ = damage->first_event;
    }
    // A compositing manager announces itself by owning this selection, numbered by screen:
    // _NET_WM_CM_S0 for screen 0.
    compositorSelection_ = x.intern("_NET_WM_CM_S" + std::to_string(x.screenNumber()));
    // The root property in which programs that set the wallpaper leave its pixmap;
    // displayPicture() reads it.
    rootPixmap_ = x.intern("_XROOTPMAP_ID");
}

X11CaptureService::~X11CaptureService() = default;

// Asks the server on each call, since a compositing manager can start or quit at any time.
bool X11CaptureService::isComposited() {
    if (!hasComposite_ || compositorSelection_ == XCB_NONE) return false;
    xcb_connection_t* c = desktop_.connection().raw();
    XcbReply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
        c, xcb_get_selection_owner(c, compositorSelection_), nullptr));
    return owner && owner->owner != XCB_NONE;
}

// The work is done here and now: `completion` runs once, before this returns, on the caller's
// thread. It gets null for a negative size or a failed picture. A size of 0 is allowed and keeps
// the native one.
void X11CaptureService::screenshot(const CaptureRequest& request, Completion completion) {
    const auto& config = request.configuration;
    if (config.width < 0 || config.height < 0) {
        completion(nullptr);
        return;
    }
    auto surface = picture(request.filter, config.width, config.height, config.clearBackground);
    if (!surface) {
        completion(nullptr);
        return;
    }
    completion(
        std::make_shared<CaptureSample>(CaptureSample{std::move(surface), clock_.uptimeSeconds()}));
}

std::optional<ShareableContent> X11CaptureService::shareableContent() {
    auto& x = desktop_.connection();
    // What the server shows now, other clients' latest changes included.
    desktop_.settle();
    // Checked after settling, as a dead connection may show only then. None thus means that the
    // server gave no answer, not that nothing is there.
    if (!x.isAlive()) return std::nullopt;
    // The request goes out before the monitors are asked and its answer is taken after, so the two
    // waits can overlap.
    const auto originRequest = X11MainOrigin::request(x);
    const auto monitors = desktop_.monitors();
    const auto origin = X11MainOrigin::take(x, originRequest);
    auto rows = desktop_.copyWindowInfo(WindowList::optionOnScreenOnly, 0);
    if (!rows) return std::nullopt;
    ShareableContent content;
    for (const auto& m : monitors) {
        ShareableContent::Display d;
        d.id = m.id;
        d.uuid = m.uuid();
        // Moves root coordinates so that the main origin is (0, 0). With an origin of (1920, 0), a
        // monitor at root x = 0 is reported at -1920.
        d.x = m.x - origin.first;
        d.y = m.y - origin.second;
        d.width = m.width;
        d.height = m.height;
        d.captureWidth = m.width;
        content.displays.push_back(std::move(d));
    }
    // Collects each owner once, however many windows it has, and in ascending order.
    std::set<Pid> owners;
    for (const auto& row : *rows) {
        auto number = numberIn(row, WindowList::number);
        // A row without a window number could not be captured later, so it is left out. Other
        // missing values become 0.
        if (!number) continue;
        ShareableContent::Window w;
        w.id = static_cast<WindowNumber>(*number);
        w.owner = static_cast<Pid>(numberIn(row, WindowList::ownerPID).value_or(0));
        if (const auto* b = row.find(WindowList::bounds)) {
            w.x = numberIn(*b, "X").value_or(0);
            w.y = numberIn(*b, "Y").value_or(0);
            w.width = numberIn(*b, "Width").value_or(0);
            w.height = numberIn(*b, "Height").value_or(0);
        }
        w.onScreen = true;
        if (const auto* name = row.find(WindowList::name))
            if (const auto* text = name->string()) w.title = *text;
        // Desktop-type windows stand at the desktop's own level.
        w.isDesktop = numberIn(row, WindowList::layer) == desktopLayer;
        // 0 stands for an unknown owner and is no application.
        if (w.owner) owners.insert(w.owner);
        content.windows.push_back(w);
    }
    content.applications.assign(owners.begin(), owners.end());
    return content;
}

// Takes the monitors already known and asks for them only when there are none. An identifier
// missing from a list that is not empty gives none, without asking again.
std::optional<X11Monitor> X11CaptureService::monitor(DisplayID display) {
    auto list = desktop_.knownMonitors();
    if (list.empty()) list = desktop_.monitors();
    for (auto& m : list)
        if (m.id == display) return m;
    return std::nullopt;
}

std::vector<std::optional<X11CaptureService::Placed>> X11CaptureService::place(
    const std::vector<WindowNumber>& clients) {
    auto& x = desktop_.connection();
    xcb_connection_t* c = x.raw();
    // The answer has one entry for each client at the same index. An entry stays empty when the
    // window is gone, not viewable or input-only, or when its top-level was not reached within the
    // eight levels.
    std::vector<std::optional<Placed>> placed(clients.size());
    std::vector<xcb_window_t> tops(clients.begin(), clients.end());
    std::vector<bool> done(clients.size(), false);
    // Up the tree to the root's child, one round trip per level for all windows at once;
    // each level's geometry is asked with its tree, as most windows are the root's children.
    for (int level = 0; level < 8; ++level) {
        struct Asked {
            std::size_t index;
            xcb_query_tree_cookie_t tree;
            xcb_get_geometry_cookie_t geometry;
            xcb_get_window_attributes_cookie_t attributes;
        };
        std::vector<Asked> asked;
        // All requests of a level go out before the first reply is awaited; asking and waiting
        // window by window would cost a round trip for each.
        for (std::size_t i = 0; i < tops.size(); ++i)
            if (!done[i])
                asked.push_back(Asked{i, xcb_query_tree(c, tops[i]), xcb_get_geometry(c, tops[i]),
                                      xcb_get_window_attributes(c, tops[i])});
        if (asked.empty()) break;
        for (const auto& a : asked) {
            // All three replies are taken before any is judged, so no answer is left behind in
            // xcb's queue when a window turns out to be gone.
            XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, a.tree, nullptr));
            XcbReply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, a.geometry, nullptr));
            XcbReply<xcb_get_window_attributes_reply_t> attributes(
                xcb_get_window_attributes_reply(c, a.attributes, nullptr));
            const std::size_t i = a.index;
            if (!tree || !g || !attributes) {
                done[i] = true;  // gone
                continue;
            }
            // Not at the top yet: the parent takes this window's place for the next level. A
            // client inside a frame is climbed at level 0, and the frame is placed at level 1. The
            // root itself has no parent, which also ends the climb.
            if (tree->parent != x.root() && tree->parent != XCB_NONE) {
                tops[i] = tree->parent;
                continue;
            }
            done[i] = true;
            // Input-only windows (our hit handles) show nothing.
            if (attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
                attributes->_class == XCB_WINDOW_CLASS_INPUT_ONLY)
                continue;
            // The geometry is the top-level's, so a framed client is placed with its whole frame,
            // while `client` keeps the number asked for. X gives the corner outside the border: x
            // = 100 with a border of 2 puts the content at 102.
            Placed p;
            p.client = clients[i];
            p.top = tops[i];
            p.border = g->border_width;
            p.x = g->x + g->border_width;
            p.y = g->y + g->border_width;
            p.width = g->width;
            p.height = g->height;
            placed[i] = p;
        }
    }
    return placed;
}

// The list form returns an entry for each client, so front() exists even when the window could not
// be placed.
std::optional<X11CaptureService::Placed> X11CaptureService::place(WindowNumber client) {
    return place(std::vector<WindowNumber>{client}).front();
}

std::optional<xcb_window_t> X11CaptureService::topLevel(WindowNumber client) {
    auto placed = place(client);
    if (!placed) return std::nullopt;
    return placed->top;
}

std::vector<X11CaptureService::Placed> X11CaptureService::stacking() {
    desktop_.settle();
    auto rows = desktop_.copyWindowInfo(WindowList::optionOnScreenOnly, 0);
    if (!rows) return {};
    std::vector<WindowNumber> clients;
    std::vector<Pid> pids;
    // The window list runs front to back, so it is walked in reverse. Numbers and process
    // identifiers are appended together and keep the same index, which the loop after place()
    // relies on.
    for (auto it = rows->rbegin(); it != rows->rend(); ++it) {  // bottom to top
        auto n = numberIn(*it, WindowList::number);
        if (!n) continue;
        clients.push_back(static_cast<WindowNumber>(*n));
        pids.push_back(static_cast<Pid>(numberIn(*it, WindowList::ownerPID).value_or(0)));
    }
    auto placed = place(clients);
    std::vector<Placed> list;
    std::set<xcb_window_t> seen;
    for (std::size_t i = 0; i < placed.size(); ++i) {
        // Clients in the same top-level would paint it twice. Only the first, the lowest in the
        // list, is kept.
        if (!placed[i] || !seen.insert(placed[i]->top).second) continue;
        // place() knows nothing of processes, so the owner from the window list is added here for
        // the application filter.
        placed[i]->pid = pids[i];
        list.push_back(*placed[i]);
    }
    return list;
}

SharedSurface X11CaptureService::rootPicture(std::int32_t x, std::int32_t y, std::int32_t width,
                                             std::int32_t height, bool clear) {
    auto& conn = desktop_.connection();
    const auto& screen = conn.screen();
    // The server refuses to read an area that reaches beyond the root, so only the part on the
    // screen is asked for. With x = -50 and width 200 that is x = 0 and width 150, copied to
    // column 50 of the surface.
    const Area area = intersection(Area{x, y, width, height},
                                   Area{0, 0, screen.width_in_pixels, screen.height_in_pixels});
    // When the whole area is on the screen, the read overwrites every pixel and no background is
    // needed.
    const bool whole = area.x == x && area.y == y && area.width == width && area.height == height;
    auto surface = whole ? Surface::make(width, height) : blank(width, height, clear);
    if (!surface) return nullptr;
    // Nothing on the screen is no failure: the answer is the blank picture.
    if (area.empty()) return surface;
    const bool ok = image_.read(conn.root(), area.x, area.y, area.width, area.height,
                                [&](X11SharedImage::Pixels& p) {
                                    surface->lockForWriting();
                                    copyInto(*surface, area.x - x, area.y - y, p);
                                    surface->unlockForWriting();
                                });
    return ok ? surface : nullptr;
}

SharedSurface X11CaptureService::windowPicture(const Placed& w, bool clear, bool* fromRoot) {
    if (w.width <= 0 || w.height <= 0) return nullptr;
    if (fromRoot) *fromRoot = false;
    if (hasComposite_) {
        xcb_connection_t* c = desktop_.connection().raw();
        const xcb_pixmap_t pixmap = xcb_generate_id(c);
        SharedSurface surface = Surface::make(w.width, w.height);
        if (!surface) return nullptr;
        // Naming fails with BadMatch unless a compositing manager redirected the top-level;
        // the read of the pixmap then fails too, and both answers come in one round trip.
        xcb_void_cookie_t named{0};
        // The named pixmap includes the window's border, so the read starts that far in. The last
        // function, which sends the naming request, has to run before the read is sent, as until
        // then the pixmap does not exist.
        const bool ok = image_.read(
            pixmap, w.border, w.border, w.width, w.height,
            [&](X11SharedImage::Pixels& p) {
                surface->lockForWriting();
                copyInto(*surface, 0, 0, p);
                surface->unlockForWriting();
            },
            [&] { named = xcb_composite_name_window_pixmap_checked(c, w.top, pixmap); });
        // Sequence 0 means the naming request was never sent. Otherwise its answer is always
        // collected, and a pixmap that was named is freed even when the read failed. After an
        // error there is none to free.
        if (named.sequence) {
            if (xcb_generic_error_t* error = xcb_request_check(c, named))
                std::free(error);
            else
                xcb_free_pixmap(c, pixmap);
            // Sends the free now; otherwise it would wait in the output buffer for the next
            // request.
            xcb_flush(c);
        }
        if (ok) return surface;
    }
    // The root shows what is on the screen, including anything that covers this window. `fromRoot`
    // lets the caller take that into account.
    if (fromRoot) *fromRoot = true;
    return rootPicture(w.x, w.y, w.width, w.height, clear);
}

// A window in the filter goes before a display; with neither the answer is null. The picture is
// made at native size and stretched only at the end, so a width and height of 0 return it
// unchanged.
SharedSurface X11CaptureService::picture(const CaptureFilter& filter, int width, int height,
                                         bool clearBackground) {
    if (!desktop_.connection().isAlive()) return nullptr;
    SharedSurface surface;
    if (filter.window) {
        auto placed = place(*filter.window);
        if (!placed) return nullptr;
        surface = windowPicture(*placed, clearBackground);
    } else if (filter.display) {
        auto m = monitor(*filter.display);
        if (!m) return nullptr;
        surface = displayPicture(*m, filter, clearBackground);
    }
    if (!surface) return nullptr;
    surface->setColorSpace("sRGB");
    return scaled(surface, width, height);
}

SharedSurface X11CaptureService::displayPicture(const X11Monitor& m, const CaptureFilter& filter,
                                                bool clearBackground) {
    const Area display{m.x, m.y, m.width, m.height};
    // An inclusion list decides alone: when it is not empty, the exclusions are not looked at,
    // neither here nor in left().
    const bool including = !filter.includedWindows.empty();
    const bool excluding = !filter.excludedWindows.empty() || !filter.excludedApplications.empty();
    if (!including && !excluding) return rootPicture(m.x, m.y, m.width, m.height, clearBackground);

    const auto windows = stacking();
    auto named = [](const std::vector<WindowNumber>& list, WindowNumber n) {
        return std::find(list.begin(), list.end(), n) != list.end();
    };
    // True for a window that must not show: one not on the inclusion list or, without such a list,
    // one excluded by its number or its owner.
    auto left = [&](const Placed& w) {
        if (including) return !named(filter.includedWindows, w.client);
        return named(filter.excludedWindows, w.client) ||
               std::find(filter.excludedApplications.begin(), filter.excludedApplications.end(),
                         w.pid) != filter.excludedApplications.end();
    };
    auto areaOf = [](const Placed& w) { return Area{w.x, w.y, w.width, w.height}; };

    // The areas to paint again, in root coordinates: everything when only some windows show,
    // else the left-out windows' areas on this display.
    std::vector<Area> repaint;
    if (including) {
        repaint.push_back(display);
    } else {
        for (const auto& w : windows) {
            if (!left(w)) continue;
            const Area a = intersection(areaOf(w), display);
            if (!a.empty()) repaint.push_back(a);
        }
    }
    // With exclusions the canvas starts as the screen is, and only the left-out windows' areas are
    // painted over. With inclusions it starts clear and is built up in full.
    SharedSurface canvas = including ? blank(m.width, m.height, true)
                                     : rootPicture(m.x, m.y, m.width, m.height, clearBackground);
    // When no left-out window touches this display, the screen as read is already the answer.
    if (!canvas || repaint.empty()) return canvas;

    // The ground: the desktop's background pixmap when one is set and not clear wanted.
    SharedSurface ground;
    if (!including && !clearBackground && rootPixmap_ != XCB_NONE) {
        auto& x = desktop_.connection();
        if (auto id = x.cardinals(x.root(), rootPixmap_, XCB_ATOM_PIXMAP); id && !id->empty()) {
            ground = blank(m.width, m.height, false);
            const auto& screen = x.screen();
            // The pixmap is read at root coordinates, only within the screen, and copied relative
            // to the monitor's corner. If the read fails, `ground` goes back to null and a plain
            // fill takes its place.
            const Area readable =
                intersection(display, Area{0, 0, screen.width_in_pixels, screen.height_in_pixels});
            if (readable.empty() || !image_.read((*id)[0], readable.x, readable.y, readable.width,
                                                 readable.height, [&](X11SharedImage::Pixels& p) {
                                                     copyInto(*ground, readable.x - m.x,
                                                              readable.y - m.y, p);
                                                 }))
                ground = nullptr;
        }
    }

    // Pictures of the windows that reach into the areas, bottom to top. A window read from
    // the screen shows a left-out window above it where they overlap: such a window is
    // skipped, and what it had there is lost.
    struct Layer {
        Area area;
        SharedSurface picture;
    };
    std::vector<Layer> layers;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const auto& w = windows[i];
        if (left(w)) continue;
        const Area a = areaOf(w);
        // A window that touches no area to repaint is already right on the canvas, so it is not
        // read at all.
        if (std::none_of(repaint.begin(), repaint.end(),
                         [&](const Area& r) { return !intersection(a, r).empty(); }))
            continue;
        bool fromRoot = false;
        // Asked for with a clear background, so that parts of a window beyond the screen stay
        // transparent and do not paint black over the windows beneath.
        auto picture = windowPicture(w, true, &fromRoot);
        if (!picture) continue;
        if (fromRoot && !including) {
            bool hidden = false;
            // The list runs bottom to top, so only later entries can cover this window.
            for (std::size_t j = i + 1; j < windows.size() && !hidden; ++j)
                hidden = left(windows[j]) && !intersection(a, areaOf(windows[j])).empty();
            if (hidden) continue;
        }
        layers.push_back(Layer{a, std::move(picture)});
    }

    canvas->lockForWriting();
    cairo_surface_t* target = cairoOver(*canvas);
    cairo_t* cr = cairo_create(target);
    // Clips to the union of the areas: everything painted below changes only these, and the rest
    // of the canvas keeps the screen's pixels.
    for (const auto& r : repaint) cairo_rectangle(cr, r.x - m.x, r.y - m.y, r.width, r.height);
    cairo_clip(cr);
    if (!including) {
        // Replaces the left-out windows' pixels. Blending would let them show through wherever the
        // ground is transparent.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        if (ground) {
            cairo_surface_t* g = cairoOver(*ground);
            cairo_set_source_surface(cr, g, 0, 0);
            cairo_paint(cr);
            cairo_surface_destroy(g);
        } else {
            // No ground to show: transparent when a clear background is wanted, else opaque black.
            cairo_set_source_rgba(cr, 0, 0, 0, clearBackground ? 0 : 1);
            cairo_paint(cr);
        }
    }
    // From here the windows blend over the ground and over each other, so translucent ones show
    // what lies beneath. That needs the bottom to top order of `layers`.
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    for (const auto& layer : layers) {
        layer.picture->lockReadOnly();
        cairo_surface_t* source = cairoOver(*layer.picture);
        // Root coordinates less the monitor's corner: a window at x = 1970 on a monitor at 1920 is
        // drawn at 50.
        cairo_set_source_surface(cr, source, layer.area.x - m.x, layer.area.y - m.y);
        cairo_rectangle(cr, layer.area.x - m.x, layer.area.y - m.y, layer.area.width,
                        layer.area.height);
        cairo_fill(cr);
        cairo_surface_destroy(source);
        layer.picture->unlockReadOnly();
    }
    // The context and its surface go before the unlock, so cairo has finished with the pixels when
    // others may use them.
    cairo_destroy(cr);
    cairo_surface_destroy(target);
    canvas->unlockForWriting();
    return canvas;
}

Result<std::unique_ptr<CaptureStream>, std::string> X11CaptureService::makeStream(
    const CaptureFilter& filter, const StreamConfiguration& configuration, Scheduler& queue,
    Output output) {
    // The checks come before anything is created, so a refusal costs nothing and carries its
    // reason as text. Negative sizes are refused as in screenshot(), while 0 passes.
    if (!damageEventBase_) return Failure{std::string("the X server has no XDamage extension")};
    if (!filter.display && !filter.window)
        return Failure{std::string("a stream needs a display or a window")};
    if (configuration.width < 0 || configuration.height < 0)
        return Failure{std::string("a stream's size cannot be negative")};
    return std::unique_ptr<CaptureStream>(
        std::make_unique<X11CaptureStream>(*this, filter, configuration, queue, std::move(output)));
}

}  // namespace orvane::platform
