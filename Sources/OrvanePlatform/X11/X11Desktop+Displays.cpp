/*
 * Describes monitors, their usable areas and the pointer in coordinates relative to the main
 * monitor. Two systems are in use: `bounds` keeps X's downward y axis, while `screens` and
 * `mouseLocation` flip it so that y grows upward from the main monitor's bottom edge. The
 * single-display queries look the id up inside one mirror read and return an empty or zero value
 * when it is unknown or the connection is dead. `screens` works on its own list of monitors and
 * combines it with the window manager's work area and the struts of visible windows.
 */
#include <algorithm>

#include "X11/X11Desktop.h"
#include "X11/X11DesktopState.h"

namespace orvane::platform {

namespace {

struct Box {
    std::int64_t x0, y0, x1, y1;  // half-open, root coordinates
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    // Half-open edges mean that neighbours do not intersect: x ranges 0 to 1920 and 1920 to 3840
    // share no pixel.
    bool intersects(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

// The pointer leads into `list`, so it must not outlive the list or the mirror read that lends it.
const X11Monitor* findMonitor(const std::vector<X11Monitor>& list, DisplayID id) {
    for (const auto& m : list)
        if (m.id == id) return &m;
    return nullptr;
}

const X11Monitor* mainOf(const std::vector<X11Monitor>& list) {
    for (const auto& m : list)
        if (m.primary) return &m;
    // Without a primary monitor the first one serves as main, so there is a main monitor whenever
    // the list is not empty.
    return list.empty() ? nullptr : &list.front();
}

}  // namespace

// The single-display questions read the mirror's monitors in place, copying none.

std::vector<DisplayID> X11Desktop::onlineDisplays() {
    // The mirror could still hold monitors after the server went away, so the connection is
    // checked before it is read.
    if (!x_->isAlive()) return {};
    return mirror_.read([](const X11Mirror::Desktop& d) {
        std::vector<DisplayID> ids;
        ids.reserve(d.monitors.size());
        for (const auto& m : d.monitors) ids.push_back(m.id);
        return ids;
    });
}

Rect X11Desktop::bounds(DisplayID display) {
    if (!x_->isAlive()) return {};
    // Both monitors are found in the same read, so the difference never mixes two layouts. With
    // the main monitor at x 1920, one at x 0 gets -1920.
    return mirror_.read([&](const X11Mirror::Desktop& d) {
        const auto* m = findMonitor(d.monitors, display);
        const auto* main = mainOf(d.monitors);
        if (!m || !main) return Rect{};
        return Rect{static_cast<double>(m->x - main->x), static_cast<double>(m->y - main->y),
                    static_cast<double>(m->width), static_cast<double>(m->height)};
    });
}

DisplayID X11Desktop::mainDisplay() {
    if (!x_->isAlive()) return 0;
    return mirror_.read([](const X11Mirror::Desktop& d) {
        const auto* main = mainOf(d.monitors);
        // Id 0 stands for no display.
        return main ? main->id : DisplayID{0};
    });
}

bool X11Desktop::isBuiltin(DisplayID display) {
    if (!x_->isAlive()) return false;
    return mirror_.read([&](const X11Mirror::Desktop& d) {
        const auto* m = findMonitor(d.monitors, display);
        return m && m->isBuiltin();
    });
}

std::uint32_t X11Desktop::vendorNumber(DisplayID display) {
    if (!x_->isAlive()) return 0;
    return mirror_.read([&](const X11Mirror::Desktop& d) {
        const auto* m = findMonitor(d.monitors, display);
        return m ? m->vendorNumber() : 0;
    });
}

std::uint32_t X11Desktop::modelNumber(DisplayID display) {
    if (!x_->isAlive()) return 0;
    return mirror_.read([&](const X11Mirror::Desktop& d) {
        const auto* m = findMonitor(d.monitors, display);
        return m ? m->modelNumber() : 0;
    });
}

std::optional<std::string> X11Desktop::uuidString(DisplayID display) {
    if (!x_->isAlive()) return std::nullopt;
    return mirror_.read([&](const X11Mirror::Desktop& d) -> std::optional<std::string> {
        const auto* m = findMonitor(d.monitors, display);
        if (!m) return std::nullopt;
        return m->uuid();
    });
}

std::vector<Screen> X11Desktop::screens() {
    // This list has to stay alive and unchanged to the end: `main` points into it, and the last
    // loop recognises the main monitor by its address.
    const auto list = monitors();
    const auto* main = mainOf(list);
    if (!main) return {};
    const std::int64_t rootWidth = x_->screen().width_in_pixels;
    const std::int64_t rootHeight = x_->screen().height_in_pixels;

    // The space that docks and panels keep for themselves, as root boxes.
    std::vector<Box> reserved;
    forEachClient(false, std::nullopt, [&](const X11WindowFacts& f) {
        if (!f.viewable) return;
        // Order of the values: left, right, top and bottom widths, then a start and end pair along
        // the edge for each of them in the same order.
        std::int64_t s[12] = {0};
        if (f.strutPartial.size() == 12) {
            for (int i = 0; i < 12; ++i) s[i] = f.strutPartial[static_cast<std::size_t>(i)];
        } else if (f.strut.size() == 4) {
            for (int i = 0; i < 4; ++i) s[i] = f.strut[static_cast<std::size_t>(i)];
            // The older four-value form has no ranges, so each strut spans its whole root edge.
            // The ends are inclusive, hence the - 1 here and the + 1 below.
            s[4] = 0, s[5] = rootHeight - 1, s[6] = 0, s[7] = rootHeight - 1;
            s[8] = 0, s[9] = rootWidth - 1, s[10] = 0, s[11] = rootWidth - 1;
        } else {
            return;
        }
        // Widths count from the edge of the root, not of a monitor. A top strut of 30 over columns
        // 0 to 1919 becomes the box 0, 0, 1920, 30.
        if (s[0] > 0) reserved.push_back({0, s[4], s[0], s[5] + 1});
        if (s[1] > 0) reserved.push_back({rootWidth - s[1], s[6], rootWidth, s[7] + 1});
        if (s[2] > 0) reserved.push_back({s[8], 0, s[9] + 1, s[2]});
        if (s[3] > 0) reserved.push_back({s[10], rootHeight - s[3], s[11] + 1, rootHeight});
    });
    // A window manager's work area of the current desktop.
    const auto workArea = mirror_.read([](const X11Mirror::Desktop& d) -> std::optional<Box> {
        if (!d.windowManager) return std::nullopt;
        const auto desktop = static_cast<std::size_t>(d.currentDesktop);
        // The work area holds four values per desktop, so desktop 2 needs at least 12 and starts
        // at index 8. A shorter list counts as having no work area.
        if (d.workArea.size() < 4 * (desktop + 1)) return std::nullopt;
        const auto* v = d.workArea.data() + 4 * desktop;
        // Widened before adding, so that origin plus size cannot overflow 32 bits.
        return Box{v[0], v[1], std::int64_t{v[0]} + v[2], std::int64_t{v[1]} + v[3]};
    });

    const double mainHeight = main->height;
    auto screenOf = [&](const X11Monitor& m) {
        Screen s;
        s.screenNumber = m.id;
        s.localizedName = m.name;
        const double gx = m.x - main->x, gy = m.y - main->y;
        // The flipped y is that of the monitor's bottom edge. With a main height of 1080, the main
        // monitor gets 0, and one of height 1024 right below it gets 1080 - (1080 + 1024) = -1024.
        s.frame = ScreenRect{gx, mainHeight - (gy + m.height), static_cast<double>(m.width),
                             static_cast<double>(m.height)};
        Box v{m.x, m.y, std::int64_t{m.x} + m.width, std::int64_t{m.y} + m.height};
        // A monitor wholly outside the work area keeps its full box, as clipping would turn it
        // inside out.
        if (workArea && workArea->intersects(v)) {
            v = Box{std::max(v.x0, workArea->x0), std::max(v.y0, workArea->y0),
                    std::min(v.x1, workArea->x1), std::min(v.y1, workArea->y1)};
        }
        for (const auto& r : reserved) {
            if (!r.intersects(v)) continue;
            // Cut from the side the reservation hugs.
            const std::int64_t left = r.x1 - v.x0, right = v.x1 - r.x0, top = r.y1 - v.y0,
                               bottom = v.y1 - r.y0;
            // The smallest distance is the least space that a cut could cost. A top panel 0, 0,
            // 1920, 30 on a 1920x1080 monitor gives left 1920, right 1920, top 30 and bottom 1080,
            // so y0 moves to 30. On a tie the order of the tests decides, top first.
            const std::int64_t smallest = std::min({left, right, top, bottom});
            Box cut = v;
            if (smallest == top)
                cut.y0 = r.y1;
            else if (smallest == bottom)
                cut.y1 = r.y0;
            else if (smallest == left)
                cut.x0 = r.x1;
            else
                cut.x1 = r.x0;
            // A reservation that would leave nothing is ignored, so the visible frame never
            // becomes empty through a strut. Each cut starts from the result of the one before.
            if (!cut.empty()) v = cut;
        }
        const double vx = static_cast<double>(v.x0 - main->x),
                     vy = static_cast<double>(v.y0 - main->y);
        const double vw = static_cast<double>(v.x1 - v.x0), vh = static_cast<double>(v.y1 - v.y0);
        // The same flip as for the frame. After a 30-pixel cut at the top of a 1080-high main
        // monitor, y is 1080 - (30 + 1050) = 0 and the height is 1050.
        s.visibleFrame = ScreenRect{vx, mainHeight - (vy + vh), vw, vh};
        return s;
    };
    std::vector<Screen> result;
    // The main screen comes first whatever its place in the list; the others keep their order.
    result.push_back(screenOf(*main));
    for (const auto& m : list)
        if (&m != main) result.push_back(screenOf(m));
    return result;
}

Subscription X11Desktop::onReconfiguration(ReconfigurationCallback callback) {
    std::lock_guard lock(state_->mutex);
    const auto id = state_->nextID++;
    state_->reconfigurationHandlers[id] = std::move(callback);
    // The subscription holds the state weakly, so it does not keep the state alive, and ending it
    // after the state is gone does nothing. Its cleanup takes the state's mutex, so it must not
    // run on a thread that already holds it, unless that mutex is recursive.
    return Subscription([weak = std::weak_ptr<State>(state_), id] {
        if (auto state = weak.lock()) {
            std::lock_guard lock(state->mutex);
            state->reconfigurationHandlers.erase(id);
        }
    });
}

ScreenPoint X11Desktop::mouseLocation() {
    xcb_connection_t* c = x_->raw();
    x_->countReplies(1);
    // The query is issued before the monitors are fetched and its reply collected afterwards, so
    // the two can overlap.
    auto cookie = xcb_query_pointer(c, x_->root());
    const auto list = monitors();
    XcbReply<xcb_query_pointer_reply_t> p(xcb_query_pointer_reply(c, cookie, nullptr));
    const auto* main = mainOf(list);
    if (!p || !main) return {};
    // A point has no height to subtract, unlike a frame: root y 100 on a main monitor at 0 with
    // height 1080 becomes 980. A failed query or an empty monitor list has already returned the
    // default point.
    return ScreenPoint{
        static_cast<double>(p->root_x - main->x),
        static_cast<double>(main->height) - static_cast<double>(p->root_y - main->y)};
}

}  // namespace orvane::platform
