#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <thread>
#include <unordered_map>

#include "Window.h"
#include "X11/X11Desktop.h"
#include "X11/X11DesktopState.h"

namespace orvane::platform {

namespace {

/// X coordinates are 16-bit: a value from outside is clamped into range (and must be
/// finite, which callers check).
std::int32_t toCoordinate(double v) {
    return static_cast<std::int32_t>(std::clamp(std::round(v), -32768.0, 32767.0));
}
std::uint32_t toExtent(double v) {
    return static_cast<std::uint32_t>(std::clamp(std::round(v), 1.0, 32767.0));
}

/// The desktop whose writes this thread holds, and how deep.
thread_local const X11Desktop* heldBy = nullptr;
thread_local int heldDepth = 0;

/// A dialog that goes with its owner: shown, managed, and not its own owner.
bool followsItsOwner(xcb_window_t window, const X11WindowFacts& f) {
    return f.transientFor != XCB_NONE && f.transientFor != window && f.viewable &&
           !f.overrideRedirect;
}

/// Down to the step, as window managers round, so that a window never outgrows the frame
/// it was given.
double roundDownToStep(double value, double step, double base) {
    if (!(step > 1)) return value;
    return base + std::floor((value - base) / step + 1e-9) * step;
}

}  // namespace

Size X11Desktop::hintedSize(const xcb_size_hints_t& h, Size size, bool steps) {
    // As ICCCM describes them: steps counted from the base size (the minimum when there is
    // none), then the minimum and maximum.
    double width = size.width, height = size.height;
    double minW = 1, minH = 1, baseW = 0, baseH = 0;
    if (h.flags & XCB_ICCCM_SIZE_HINT_P_MIN_SIZE) minW = h.min_width, minH = h.min_height;
    if (h.flags & XCB_ICCCM_SIZE_HINT_BASE_SIZE)
        baseW = h.base_width, baseH = h.base_height;
    else if (h.flags & XCB_ICCCM_SIZE_HINT_P_MIN_SIZE)
        baseW = minW, baseH = minH;
    if (steps && (h.flags & XCB_ICCCM_SIZE_HINT_P_RESIZE_INC)) {
        width = roundDownToStep(width, h.width_inc, baseW);
        height = roundDownToStep(height, h.height_inc, baseH);
    }
    width = std::max(width, minW);
    height = std::max(height, minH);
    if (h.flags & XCB_ICCCM_SIZE_HINT_P_MAX_SIZE) {
        if (h.max_width > 0) width = std::min(width, static_cast<double>(h.max_width));
        if (h.max_height > 0) height = std::min(height, static_cast<double>(h.max_height));
    }
    return Size{width, height};
}

std::vector<xcb_window_t> X11Desktop::stackingOrder() {
    return mirror_.read([&](const X11Mirror::Desktop& d) {
        std::vector<xcb_window_t> order = d.stackingOrder();
        order.erase(std::remove(order.begin(), order.end(), wakeWindow_), order.end());
        return order;
    });
}

std::vector<X11WindowFacts> X11Desktop::clientWindows(bool withOverrideRedirect,
                                                      std::optional<Pid> only) {
    std::vector<X11WindowFacts> clients;
    forEachClient(withOverrideRedirect, only,
                  [&](const X11WindowFacts& f) { clients.push_back(f); });
    return clients;
}

void X11Desktop::forEachClient(bool withOverrideRedirect, std::optional<Pid> only,
                               const std::function<void(const X11WindowFacts&)>& visit) {
    if (!x_->isAlive()) return;
    const auto own = ownWindowSet();
    mirror_.read([&](const X11Mirror::Desktop& d) {
        if (!only) {
            visitClients(d, withOverrideRedirect, own, d.stackingOrder(), visit);
        } else if (const auto* mine = d.windowsOf(*only)) {
            visitClients(d, withOverrideRedirect, own, inStackingOrder(d, *mine), visit);
        }
        // A window manager lists only the clients it manages; ours stand above them, in the
        // server's order (they are children of the root beside its frames).
        if (d.windowManager && withOverrideRedirect && !own.empty()) {
            std::vector<xcb_window_t> ours;
            for (auto w : d.rootOrder.list())
                if (own.count(w)) ours.push_back(w);
            visitClients(d, withOverrideRedirect, own, ours, [&](const X11WindowFacts& f) {
                if (!only || f.pid == only) visit(f);
            });
        }
        return 0;
    });
}

void X11Desktop::forEachDialogOf(xcb_window_t owner,
                                 const std::function<void(const X11WindowFacts&)>& visit) {
    if (!x_->isAlive()) return;
    // Most windows have none: then our own windows need not be gathered.
    if (!mirror_.read([&](const X11Mirror::Desktop& d) { return d.dialogsOf(owner) != nullptr; }))
        return;
    const auto own = ownWindowSet();
    mirror_.read([&](const X11Mirror::Desktop& d) {
        if (const auto* dialogs = d.dialogsOf(owner))
            visitClients(d, false, own, inStackingOrder(d, *dialogs), visit);
        return 0;
    });
}

std::set<xcb_window_t> X11Desktop::ownWindowSet() const {
    std::set<xcb_window_t> own;
    std::lock_guard lock(state_->mutex);
    for (const auto& [window, level] : state_->ownWindows) own.insert(window);
    return own;
}

std::vector<xcb_window_t> X11Desktop::inStackingOrder(
    const X11Mirror::Desktop& d, const std::unordered_set<xcb_window_t>& windows) {
    std::vector<std::pair<std::size_t, xcb_window_t>> placed;
    placed.reserve(windows.size());
    for (auto w : windows)
        if (auto at = d.stackPosition(w)) placed.emplace_back(*at, w);
    std::sort(placed.begin(), placed.end());
    std::vector<xcb_window_t> order;
    order.reserve(placed.size());
    for (const auto& [at, w] : placed) order.push_back(w);
    return order;
}

void X11Desktop::visitClients(const X11Mirror::Desktop& d, bool withOverrideRedirect,
                              const std::set<xcb_window_t>& own,
                              const std::vector<xcb_window_t>& order,
                              const std::function<void(const X11WindowFacts&)>& visit) const {
    const auto hidden = x_->ewmh()._NET_WM_STATE_HIDDEN;
    const bool wm = d.windowManager;
    for (auto w : order) {
        if (w == wakeWindow_) continue;
        const auto* f = d.find(w);
        if (!f || !f->exists) continue;
        // Ours count with their input-only handles.
        if (own.count(w)) {
            if (withOverrideRedirect && f->viewable) visit(*f);
            continue;
        }
        if (!f->inputOutput) continue;
        if (f->overrideRedirect) {
            if (withOverrideRedirect && f->viewable) visit(*f);
            continue;
        }
        // A listed client counts even when it is unmapped (the manager keeps iconic ones
        // there); without a manager, a withdrawn window is no client.
        if (wm || f->viewable || f->isIconic() || f->hasNetState(hidden)) visit(*f);
    }
}

std::optional<X11WindowFacts> X11Desktop::windowFacts(xcb_window_t window) {
    awaitWrites(window);
    return mirror_.read([&](const X11Mirror::Desktop& d) -> std::optional<X11WindowFacts> {
        const auto* f = d.find(window);
        if (!f || !f->exists) return std::nullopt;
        return *f;
    });
}

std::optional<X11WindowFacts> X11Desktop::validWindow(const AXElement& element,
                                                      std::pair<std::int32_t, std::int32_t>* origin,
                                                      bool seeOwnWrites) {
    std::optional<X11WindowFacts> facts;
    withValidWindow(
        element, [&](const X11WindowFacts& f) { facts = f; }, origin, seeOwnWrites);
    return facts;
}

bool X11Desktop::withValidWindow(const AXElement& element,
                                 const std::function<void(const X11WindowFacts&)>& read,
                                 std::pair<std::int32_t, std::int32_t>* origin, bool seeOwnWrites) {
    const auto kind = kindOf(element);
    if (kind != X11ElementKind::window && kind != X11ElementKind::closeButton) return false;
    const xcb_window_t window = idOf(element);
    if (seeOwnWrites) awaitWrites(window);
    if (!x_->isAlive()) return false;
    return mirror_.read([&](const X11Mirror::Desktop& d) {
        const auto* f = d.find(window);
        if (!f || !f->exists || !f->inputOutput || f->overrideRedirect || f->pid != element.pid)
            return false;
        if (origin) *origin = d.mainOrigin();
        read(*f);
        return true;
    });
}

xcb_window_t X11Desktop::focusedTopLevel() {
    return mirror_.read([](const X11Mirror::Desktop& d) {
        return d.windowManager ? d.activeWindow : d.focusedTopLevel;
    });
}

xcb_window_t X11Desktop::readFocusedTopLevel() {
    xcb_connection_t* c = x_->raw();
    x_->countReplies(1);
    XcbReply<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    if (!focus) return XCB_NONE;
    xcb_window_t w = focus->focus;
    // Walk up to the root's child that holds the focus; the mirror knows them.
    for (int depth = 0;
         depth < 64 && w != XCB_NONE && w != XCB_INPUT_FOCUS_POINTER_ROOT && w != x_->root();
         ++depth) {
        const bool topLevel =
            mirror_.read([&](const X11Mirror::Desktop& d) { return d.rootOrder.contains(w); });
        if (topLevel) return w;
        x_->countReplies(1);
        XcbReply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
        if (!tree) return XCB_NONE;
        if (tree->parent == x_->root()) return w;
        w = tree->parent;
    }
    return XCB_NONE;
}

std::optional<xcb_window_t> X11Desktop::mainWindowOf(Pid pid) {
    const xcb_window_t focused = focusedTopLevel();
    std::optional<xcb_window_t> remembered;
    {
        std::lock_guard lock(state_->mutex);
        if (auto it = state_->mainWindows.find(pid); it != state_->mainWindows.end())
            remembered = it->second;
    }
    // One pass over the mirror, copying nothing: this is asked of every window of a process
    // that may have hundreds.
    bool focusedIsMine = false, rememberedIsMine = false;
    std::optional<xcb_window_t> frontmostShown;
    forEachClient(false, pid, [&](const X11WindowFacts& f) {
        if (f.pid != pid) return;
        if (f.window == focused) focusedIsMine = true;
        if (remembered && f.window == *remembered) rememberedIsMine = true;
        // Bottom to top: the last one shown is the frontmost.
        if (f.viewable) frontmostShown = f.window;
    });
    if (focused != XCB_NONE && focusedIsMine) return focused;
    if (rememberedIsMine) return remembered;
    return frontmostShown;
}

std::pair<std::int32_t, std::int32_t> X11Desktop::mainOrigin() {
    return mirror_.read([](const X11Mirror::Desktop& d) { return d.mainOrigin(); });
}

void X11Desktop::wrote(xcb_window_t window, std::uint32_t sequence, bool stateWrite) {
    windowWrites_.fetch_add(1, std::memory_order_relaxed);
    mirror_.noteWrite(window, sequence, stateWrite);
}

std::uint32_t X11Desktop::sendFence() {
    const std::uint8_t byte = 0;
    const auto cookie = xcb_change_property(x_->raw(), XCB_PROP_MODE_REPLACE, wakeWindow_,
                                            x_->atoms().wake, XCB_ATOM_CARDINAL, 8, 1, &byte);
    x_->flush();
    fences_.fetch_add(1, std::memory_order_relaxed);
    return cookie.sequence;
}

void X11Desktop::holdWrites() {
    if (heldDepth++ == 0) heldBy = this;
}

void X11Desktop::sendHeldWrites() {
    if (heldDepth == 0 || --heldDepth > 0) return;
    const bool mine = heldBy == this;
    heldBy = nullptr;
    if (!mine) return;
    writeFlushes_.fetch_add(1, std::memory_order_relaxed);
    x_->flush();
}

bool X11Desktop::holdingWrites() const {
    return heldBy == this;
}

std::vector<X11WindowFacts> X11Desktop::shownTransientsOf(xcb_window_t owner) {
    return mirror_.read([&](const X11Mirror::Desktop& d) {
        std::vector<X11WindowFacts> found;
        if (const auto* dialogs = d.dialogsOf(owner))
            for (auto window : *dialogs)
                if (const auto* f = d.find(window); f && followsItsOwner(window, *f))
                    found.push_back(*f);
        // By id, so that the order does not hang on the index's hashing.
        std::sort(found.begin(), found.end(),
                  [](const auto& a, const auto& b) { return a.window < b.window; });
        return found;
    });
}

void X11Desktop::flushWrite() {
    if (holdingWrites()) return;
    writeFlushes_.fetch_add(1, std::memory_order_relaxed);
    x_->flush();
}

void X11Desktop::awaitWrites(xcb_window_t window) {
    awaitWrite(mirror_.unseenWrite(window));
}

void X11Desktop::awaitStateWrites() {
    awaitWrite(mirror_.unseenStateWrite());
}

void X11Desktop::awaitWrite(std::optional<std::uint32_t> unseen) {
    if (!unseen || !x_->isAlive() || std::this_thread::get_id() == events_.get_id()) return;
    // One fence in flight serves every reader whose writes went before it.
    std::uint32_t fence = lastFence_.load();
    if (!fenceSent_.load() || X11Mirror::before(fence, *unseen)) {
        fence = sendFence();
        lastFence_ = fence;
        fenceSent_ = true;
    }
    mirror_.awaitHandled(fence, 2.0);
}

void X11Desktop::settle() {
    // The event thread (a sink) has seen everything it is about to handle.
    if (!x_->isAlive() || std::this_thread::get_id() == events_.get_id()) return;
    mirror_.awaitHandled(sendFence(), 5.0);
}

std::uint64_t X11Desktop::settledGeneration() {
    settle();
    return mirror_.generation();
}

Rect X11Desktop::frameOf(const X11WindowFacts& f,
                         std::pair<std::int32_t, std::int32_t> origin) const {
    const auto& e = f.frameExtents;  // left, right, top, bottom: zero without a manager
    return Rect{static_cast<double>(f.x - static_cast<std::int32_t>(e[0]) - origin.first),
                static_cast<double>(f.y - static_cast<std::int32_t>(e[2]) - origin.second),
                static_cast<double>(f.width + static_cast<std::int32_t>(e[0] + e[1])),
                static_cast<double>(f.height + static_cast<std::int32_t>(e[2] + e[3]))};
}

bool X11Desktop::unchangedSize(const X11WindowFacts& f, std::uint32_t width, std::uint32_t height) {
    return static_cast<std::uint32_t>(f.width) == width &&
           static_cast<std::uint32_t>(f.height) == height && !mirror_.unseenWrite(f.window);
}

AXError X11Desktop::moveWindow(const X11WindowFacts& f, Point position,
                               std::pair<std::int32_t, std::int32_t> origin) {
    return configureWindow(f, position, std::nullopt, origin);
}

AXError X11Desktop::resizeWindow(const X11WindowFacts& f, Size size) {
    return configureWindow(f, std::nullopt, size, {0, 0});
}

AXError X11Desktop::configureWindow(const X11WindowFacts& f, std::optional<Point> position,
                                    std::optional<Size> size,
                                    std::pair<std::int32_t, std::int32_t> origin) {
    if (position && (!std::isfinite(position->x) || !std::isfinite(position->y)))
        return AXError::illegalArgument;
    if (size && (!std::isfinite(size->width) || !std::isfinite(size->height)))
        return AXError::illegalArgument;
    std::int32_t x = 0, y = 0;
    // A window coming back from an iconify through the manager may already stand where it is
    // placed (iconifying moves nothing), and then the manager answers nothing.
    bool returning = false;
    if (position) {
        x = toCoordinate(position->x + origin.first);
        y = toCoordinate(position->y + origin.second);
        returning = parkedThroughManager(f.window);
        if (parkOrReturn(f, x, y)) {
            // The manager answers an iconify with no configure notice.
            mirror_.answered(f.window, std::nullopt);
            return AXError::success;
        }
    }
    const auto& e = f.frameExtents;
    double width = 0, height = 0;
    if (size) {
        width = size->width - (e[0] + e[1]);
        height = size->height - (e[2] + e[3]);
    }
    if (hasWindowManager()) {
        auto& ewmh = x_->ewmh();
        // What passed between us and the manager over the window since we last placed it.
        const X11Mirror::Placement record = mirror_.placement(f.window);
        // A request that leaves the window as the mirror has it is answered by nothing.
        bool unanswerable = false;
        auto place = [&](std::uint32_t flags, std::int32_t atX, std::int32_t atY, std::uint32_t w,
                         std::uint32_t h) {
            const auto sequence =
                xcb_ewmh_request_moveresize_window(
                    &ewmh, x_->screenNumber(), f.window, XCB_GRAVITY_NORTH_WEST,
                    XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER,
                    static_cast<xcb_ewmh_moveresize_window_opt_flags_t>(flags),
                    static_cast<std::uint32_t>(atX), static_cast<std::uint32_t>(atY), w, h)
                    .sequence;
            wrote(f.window, sequence);
            const auto askedSize = (flags & XCB_EWMH_MOVERESIZE_WINDOW_WIDTH)
                                       ? std::optional<X11Mirror::Extent>(X11Mirror::Extent{w, h})
                                       : std::nullopt;
            mirror_.noteAsked(f.window,
                              (flags & XCB_EWMH_MOVERESIZE_WINDOW_X)
                                  ? std::optional<X11Mirror::Corner>(X11Mirror::Corner{atX, atY})
                                  : std::nullopt,
                              askedSize);
            if (!returning && !unanswerable)
                mirror_.expectAnswer(f.window, sequence, placementAnswerWait, askedSize);
            flushWrite();
            return AXError::success;
        };
        auto stepAside = [&] {
            return place(XCB_EWMH_MOVERESIZE_WINDOW_X | XCB_EWMH_MOVERESIZE_WINDOW_Y, x + 1, y + 1,
                         0, 0);
        };
        if (record.maximized) {
            // A manager keeps a maximised window where it is, and its frame has the maximised
            // extents (no borders) until the manager lets go: the states go first, and the
            // placement waits for the notices of the manager's answer, after a step aside.
            xcb_ewmh_request_change_wm_state(
                &ewmh, x_->screenNumber(), f.window, XCB_EWMH_WM_STATE_REMOVE,
                ewmh._NET_WM_STATE_MAXIMIZED_VERT, ewmh._NET_WM_STATE_MAXIMIZED_HORZ,
                XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
            if (!position) {
                flushWrite();
                return AXError::success;
            }
            return stepAside();
        }
        const std::uint32_t w = size ? toExtent(width) : 0, h = size ? toExtent(height) : 0;
        // Where the window already is, nothing is asked, and no answer awaited.
        const bool settled = !mirror_.unseenWrite(f.window) && !record.awaitingAnswer();
        const bool moves = position && (!settled || f.x - static_cast<std::int32_t>(e[0]) != x ||
                                        f.y - static_cast<std::int32_t>(e[2]) != y);
        // A window with size steps (a terminal's character cells) never takes the size asked:
        // at its best within it (rounded as the manager rounds, or as the manager last
        // answered the same request) asking again changes nothing.
        const X11Mirror::Extent now{static_cast<std::uint32_t>(f.width),
                                    static_cast<std::uint32_t>(f.height)};
        const bool atBest = [&] {
            if (!size) return false;
            if (f.normalHints) {
                const Size best = hintedSize(*f.normalHints, Size{double(w), double(h)}, true);
                if (toExtent(best.width) == now.width && toExtent(best.height) == now.height)
                    return true;
            }
            return record.answeredWith({w, h}, now);
        }();
        const bool resizes = size && (!settled || (!unchangedSize(f, w, h) && !atBest));
        if (!moves && !resizes) return AXError::success;
        const bool atPlace = !position || (f.x - static_cast<std::int32_t>(e[0]) == x &&
                                           f.y - static_cast<std::int32_t>(e[2]) == y);
        const bool atSize = !size || now == X11Mirror::Extent{w, h} || atBest;
        // The manager already has this very request: the window stands where it asks, or the
        // answer is still on its way. Asking again would only make it answer again.
        if (record.askedBefore(
                position ? std::optional<X11Mirror::Corner>(X11Mirror::Corner{x, y}) : std::nullopt,
                size ? std::optional<X11Mirror::Extent>(X11Mirror::Extent{w, h}) : std::nullopt) &&
            ((atPlace && atSize) || record.awaitingAnswer()))
            return AXError::success;
        // Let go of full screen since: the first placement goes by way of a step aside.
        const bool stepsAside = position && mirror_.takeLeftFullScreen(f.window);
        if (stepsAside) stepAside();
        // Sent only because an earlier write is still on its way: the manager does nothing
        // with it, and waiting for its answer would hold the next placement back.
        unanswerable = !stepsAside && atPlace && atSize;
        std::uint32_t flags = 0;
        if (position) flags |= XCB_EWMH_MOVERESIZE_WINDOW_X | XCB_EWMH_MOVERESIZE_WINDOW_Y;
        if (size) flags |= XCB_EWMH_MOVERESIZE_WINDOW_WIDTH | XCB_EWMH_MOVERESIZE_WINDOW_HEIGHT;
        return place(flags, x, y, w, h);
    }
    const bool unseen = mirror_.unseenWrite(f.window).has_value();
    std::uint16_t mask = 0;
    std::uint32_t values[4];
    std::size_t count = 0;
    if (position && (unseen || f.x != x || f.y != y)) {
        // The configured corner is the border's; reads give the inside.
        mask |= XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y;
        values[count++] = static_cast<std::uint32_t>(x - f.borderWidth);
        values[count++] = static_cast<std::uint32_t>(y - f.borderWidth);
    }
    if (size) {
        // No manager enforces the hints, so we do.
        if (f.normalHints) {
            const Size hinted = hintedSize(*f.normalHints, Size{width, height}, true);
            width = hinted.width;
            height = hinted.height;
        }
        const std::uint32_t w = toExtent(width), hgt = toExtent(height);
        if (!unchangedSize(f, w, hgt)) {
            mask |= XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT;
            values[count++] = w;
            values[count++] = hgt;
        }
    }
    if (mask == 0) return AXError::success;
    wrote(f.window, xcb_configure_window(x_->raw(), f.window, mask, values).sequence);
    flushWrite();
    return AXError::success;
}

void X11Desktop::setIconic(const X11WindowFacts& f, bool iconic) {
    xcb_connection_t* c = x_->raw();
    if (hasWindowManager()) {
        if (iconic)
            x_->sendClientMessage(
                x_->root(), f.window, x_->atoms().wmChangeState, {3, 0, 0, 0, 0},
                XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT);
        else
            xcb_ewmh_request_change_active_window(&x_->ewmh(), x_->screenNumber(), f.window,
                                                  XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER,
                                                  XCB_CURRENT_TIME, XCB_NONE);
        x_->flush();
        return;
    }
    const std::uint32_t state[2] = {iconic ? 3u : 1u, XCB_NONE};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, f.window, x_->atoms().wmState,
                        x_->atoms().wmState, 32, 2, state);
    wrote(f.window, (iconic ? xcb_unmap_window(c, f.window) : xcb_map_window(c, f.window)).sequence,
          true);
    x_->flush();
}

void X11Desktop::setFullScreen(const X11WindowFacts& f, bool fullScreen) {
    auto& ewmh = x_->ewmh();
    if (hasWindowManager()) {
        xcb_ewmh_request_change_wm_state(
            &ewmh, x_->screenNumber(), f.window,
            fullScreen ? XCB_EWMH_WM_STATE_ADD : XCB_EWMH_WM_STATE_REMOVE,
            ewmh._NET_WM_STATE_FULLSCREEN, XCB_NONE, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
        x_->flush();
        return;
    }
    if (fullScreen == f.hasNetState(ewmh._NET_WM_STATE_FULLSCREEN)) return;
    // Without a manager: the state property and the monitor's whole area, the old frame kept.
    std::vector<xcb_atom_t> states = f.netStates;
    std::array<std::int32_t, 4> frame{f.x - f.borderWidth, f.y - f.borderWidth, f.width, f.height};
    if (fullScreen) {
        states.push_back(ewmh._NET_WM_STATE_FULLSCREEN);
        const auto list = monitors();
        const X11Monitor* best = list.empty() ? nullptr : &list.front();
        for (const auto& m : list)
            if (f.x + f.width / 2 >= m.x && f.x + f.width / 2 < m.x + m.width &&
                f.y + f.height / 2 >= m.y && f.y + f.height / 2 < m.y + m.height)
                best = &m;
        {
            std::lock_guard lock(state_->mutex);
            state_->framesBeforeFullScreen[f.window] = frame;
        }
        if (best) frame = {best->x, best->y, best->width, best->height};
    } else {
        states.erase(std::remove(states.begin(), states.end(), ewmh._NET_WM_STATE_FULLSCREEN),
                     states.end());
        std::lock_guard lock(state_->mutex);
        if (auto it = state_->framesBeforeFullScreen.find(f.window);
            it != state_->framesBeforeFullScreen.end()) {
            frame = it->second;
            state_->framesBeforeFullScreen.erase(it);
        }
    }
    xcb_change_property(x_->raw(), XCB_PROP_MODE_REPLACE, f.window, ewmh._NET_WM_STATE,
                        XCB_ATOM_ATOM, 32, static_cast<std::uint32_t>(states.size()),
                        states.data());
    // A full-screen window stands above the others, as a manager keeps it.
    const std::uint32_t values[5] = {
        static_cast<std::uint32_t>(frame[0]), static_cast<std::uint32_t>(frame[1]),
        static_cast<std::uint32_t>(std::max(frame[2], 1)),
        static_cast<std::uint32_t>(std::max(frame[3], 1)), XCB_STACK_MODE_ABOVE};
    std::uint16_t mask = XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                         XCB_CONFIG_WINDOW_HEIGHT;
    if (fullScreen) mask |= XCB_CONFIG_WINDOW_STACK_MODE;
    wrote(f.window, xcb_configure_window(x_->raw(), f.window, mask, values).sequence);
    x_->flush();
}

void X11Desktop::carryOutStateRequest(const xcb_client_message_event_t& request) {
    auto& ewmh = x_->ewmh();
    const std::uint32_t action = request.data.data32[0];
    if (action != XCB_EWMH_WM_STATE_REMOVE && action != XCB_EWMH_WM_STATE_ADD &&
        action != XCB_EWMH_WM_STATE_TOGGLE)
        return;
    if (request.data.data32[1] != ewmh._NET_WM_STATE_FULLSCREEN &&
        request.data.data32[2] != ewmh._NET_WM_STATE_FULLSCREEN)
        return;
    auto f = windowFacts(request.window);
    if (!f || f->overrideRedirect || !f->viewable || isOurs(f->window)) return;
    const bool now = f->states(ewmh).fullScreen;
    const bool wanted = action == XCB_EWMH_WM_STATE_TOGGLE ? !now : action == XCB_EWMH_WM_STATE_ADD;
    if (wanted != now) setFullScreen(*f, wanted);
}

void X11Desktop::focusWindow(xcb_window_t window) {
    if (hasWindowManager()) {
        xcb_ewmh_request_change_active_window(&x_->ewmh(), x_->screenNumber(), window,
                                              XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER, XCB_CURRENT_TIME,
                                              XCB_NONE);
    } else {
        // An unmapped window cannot take the focus; the server's refusal comes as an error
        // event, which the event thread ignores.
        wrote(window,
              xcb_set_input_focus(x_->raw(), XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME)
                  .sequence,
              true);
    }
    x_->flush();
}

void X11Desktop::clientClicked(xcb_window_t rootChild) {
    if (hasWindowManager() || rootChild == XCB_NONE) return;
    {
        std::lock_guard lock(state_->mutex);
        auto it = state_->windows.find(rootChild);
        if (it == state_->windows.end() || !it->second.announced || !it->second.mapped) return;
    }
    const bool focused =
        mirror_.read([&](const X11Mirror::Desktop& d) { return d.focusedTopLevel == rootChild; });
    if (!focused) focusWindow(rootChild);
}

void X11Desktop::raiseWindow(xcb_window_t window) {
    if (hasWindowManager()) {
        xcb_ewmh_request_change_active_window(&x_->ewmh(), x_->screenNumber(), window,
                                              XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER, XCB_CURRENT_TIME,
                                              XCB_NONE);
    } else {
        // Not to the very top: over our panels, the client shows in their place until they
        // are raised again in answer (a frame of the Overview gone while it pages).
        std::uint32_t values[2] = {XCB_STACK_MODE_ABOVE, 0};
        std::uint16_t mask = XCB_CONFIG_WINDOW_STACK_MODE;
        if (const auto under = lowestRaisedOwnWindow(); under && *under != window) {
            values[0] = *under;
            values[1] = XCB_STACK_MODE_BELOW;
            mask |= XCB_CONFIG_WINDOW_SIBLING;
        }
        wrote(window, xcb_configure_window(x_->raw(), window, mask, values).sequence);
    }
    x_->flush();
}

std::optional<xcb_window_t> X11Desktop::lowestRaisedOwnWindow() const {
    std::map<xcb_window_t, std::int32_t> levels;
    {
        std::lock_guard lock(state_->mutex);
        levels = state_->ownWindows;
    }
    return mirror_.read([&](const X11Mirror::Desktop& d) -> std::optional<xcb_window_t> {
        for (xcb_window_t child : d.rootOrder.list()) {
            auto level = levels.find(child);
            if (level == levels.end() || level->second <= WindowLevel::normal) continue;
            const X11WindowFacts* f = d.find(child);
            if (f && f->viewable) return child;
        }
        return std::nullopt;
    });
}

void X11Desktop::closeWindow(xcb_window_t window) {
    x_->sendClientMessage(window, window, x_->atoms().wmProtocols,
                          {x_->atoms().wmDeleteWindow, XCB_CURRENT_TIME, 0, 0, 0},
                          XCB_EVENT_MASK_NO_EVENT);
}

std::vector<X11Monitor> X11Desktop::monitors() {
    return knownMonitors();
}

std::vector<X11Monitor> X11Desktop::knownMonitors() {
    if (!x_->isAlive()) return {};  // a server that went away shows nothing
    return mirror_.read([](const X11Mirror::Desktop& d) { return d.monitors; });
}

}  // namespace orvane::platform
