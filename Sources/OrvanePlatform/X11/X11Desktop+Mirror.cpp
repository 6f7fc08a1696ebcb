// The mirror's upkeep: one pass at connect, then every change from its event, on the event
// thread. Events older than what a window's facts were read at are already in them.

#include <xcb/randr.h>

#include <algorithm>

#include "X11/X11Desktop.h"
#include "X11/X11DesktopState.h"

namespace orvane::platform {

namespace {

// Selected on each foreign window in `watchWindows`. Structure notices bring its own configure,
// map, unmap, reparent and destroy events, and the other two bring property and focus changes, so
// each mask here needs its case in `mirrorEvent`.
constexpr std::uint32_t watchedEvents =
    XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_FOCUS_CHANGE;

// An absent property, a failed request or a format other than 32 gives no value, while a property
// that is there but empty gives an empty vector. Client lists rely on that difference.
std::optional<std::vector<std::uint32_t>> take(X11Connection& x, xcb_get_property_cookie_t cookie) {
    XcbReply<xcb_get_property_reply_t> r(xcb_get_property_reply(x.raw(), cookie, nullptr));
    if (!r || r->format != 32 || r->type == XCB_NONE) return std::nullopt;
    const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(r.get()));
    // The length is in bytes: 12 bytes make 3 words.
    return std::vector<std::uint32_t>(
        data, data + static_cast<std::size_t>(xcb_get_property_value_length(r.get())) / 4);
}

}  // namespace

// The server gives each connection an id base and a mask of the bits it may fill in, so the bits
// outside the mask tell whose window it is. With base 0x04600000 and mask 0x001fffff, window
// 0x04600007 is ours and 0x04800007 is not.
bool X11Desktop::isOurs(xcb_window_t window) const {
    const auto* setup = xcb_get_setup(x_->raw());
    return (window & ~setup->resource_id_mask) == setup->resource_id_base;
}

// Root properties come before the windows, because the client lists add windows that the root's
// children do not include. The tree is asked for first and its reply collected after the
// properties.
void X11Desktop::fillMirror() {
    xcb_connection_t* c = x_->raw();
    auto& ewmh = x_->ewmh();
    const auto root = x_->root();
    auto tree = xcb_query_tree(c, root);
    for (xcb_atom_t atom :
         {ewmh._NET_SUPPORTING_WM_CHECK, ewmh._NET_CLIENT_LIST_STACKING, ewmh._NET_CLIENT_LIST,
          ewmh._NET_ACTIVE_WINDOW, ewmh._NET_CURRENT_DESKTOP, ewmh._NET_WORKAREA})
        readRootProperty(atom);
    x_->countReplies(1);
    XcbReply<xcb_query_tree_reply_t> children(xcb_query_tree_reply(c, tree, nullptr));
    // Stays empty if the tree query fails; the windows of the client lists are still watched then.
    std::vector<xcb_window_t> order;
    if (children) {
        const auto* kids = xcb_query_tree_children(children.get());
        order.assign(kids, kids + xcb_query_tree_children_length(children.get()));
    }
    // The server lists children bottom to top, the order that later stacking events then adjust.
    mirror_.write([&](X11Mirror::Desktop& d) { d.rootOrder.assign(order); });
    // Under a manager the clients it lists are inside its frames.
    auto all = order;
    mirror_.read([&](const X11Mirror::Desktop& d) {
        // A window may be a root child and in both lists, yet it should be watched and read once:
        // children {1, 2}, stacking {2, 3} and list {3} give {1, 2, 3}.
        for (const auto* list : {&d.clientListStacking(), &d.clientList()})
            if (*list)
                for (auto w : **list)
                    if (std::find(all.begin(), all.end(), w) == all.end()) all.push_back(w);
        return 0;
    });
    watchWindows(all);
    auto monitors = X11Monitor::read(*x_);
    mirror_.write([&](X11Mirror::Desktop& d) { d.monitors = std::move(monitors); });
    const auto focused = readFocusedTopLevel();
    mirror_.write([&](X11Mirror::Desktop& d) { d.focusedTopLevel = focused; });
}

// Takes windows the mirror does not know yet: those of the first pass, new root children and
// clients newly listed by the manager.
void X11Desktop::watchWindows(const std::vector<xcb_window_t>& windows) {
    if (windows.empty()) return;
    xcb_connection_t* c = x_->raw();
    // Selected before the read, so that no change falls between the two. Our own windows
    // keep the events our connection chose for them.
    for (auto w : windows)
        if (w != wakeWindow_ && !isOurs(w))
            xcb_change_window_attributes(c, w, XCB_CW_EVENT_MASK, &watchedEvents);
    storeFacts(X11WindowFacts::read(*x_, windows, X11WindowFacts::Depth::full));
}

// For changes whose event does not tell the new facts in full. Events are not selected again,
// since a selection lasts until it is changed.
void X11Desktop::rereadWindow(xcb_window_t window) {
    storeFacts(X11WindowFacts::read(*x_, {window}, X11WindowFacts::Depth::full));
}

// Replaces the facts of each window in one write and gathers the state changes meanwhile; they are
// noted only after the write has ended.
void X11Desktop::storeFacts(std::vector<X11WindowFacts> facts) {
    auto& ewmh = x_->ewmh();
    struct States {
        xcb_window_t window;
        bool maximized, leftFullScreen;
    };
    std::vector<States> states;
    mirror_.write([&](X11Mirror::Desktop& d) {
        for (auto& f : facts) {
            const xcb_window_t w = f.window;
            // The window went away before it could be read, so its old facts go too and no states
            // are noted for it.
            if (!f.exists) {
                d.erase(w);
                continue;
            }
            // The old facts must be looked up before `store` puts the new ones in their place, and
            // the new states before `f` is moved from. A window without old facts counts as not
            // having been full screen, so it cannot have left it.
            const auto* was = d.find(w);
            const bool wasFullScreen = was && was->states(ewmh).fullScreen;
            const auto now = f.states(ewmh);
            states.push_back({w, now.maximized(), wasFullScreen && !now.fullScreen});
            d.store(std::move(f));
            // Needed after each store: the fresh facts are the server's, while readers are to see
            // a parked window as mapped at its parked position.
            d.presentParked(w, ewmh._NET_WM_STATE_HIDDEN);
        }
    });
    // What the next placement of each must know of the manager letting go of it.
    for (const auto& s : states) mirror_.noteStates(s.window, s.maximized, s.leftFullScreen);
}

// Brings one root property into the mirror, at connect and again on each notice of its change.
// Atoms the mirror does not keep are ignored, so `mirrorEvent` can pass on whatever changed on the
// root.
void X11Desktop::readRootProperty(xcb_atom_t atom) {
    auto& ewmh = x_->ewmh();
    const auto root = x_->root();
    xcb_connection_t* c = x_->raw();
    if (atom == ewmh._NET_SUPPORTING_WM_CHECK) {
        bool present = false;
        xcb_window_t check = XCB_NONE;
        if (auto v = x_->cardinals(root, atom, XCB_ATOM_WINDOW); v && !v->empty()) {
            check = (*v)[0];
            // The root's property can outlive the manager that set it. Under EWMH the window it
            // names must carry the same property naming itself, so a leftover id whose window is
            // gone or says otherwise counts as no manager.
            auto self = x_->cardinals(check, atom, XCB_ATOM_WINDOW);
            present = self && !self->empty() && (*self)[0] == check;
        }
        // The check window is kept so that its destruction can be recognised in `mirrorEvent` and
        // lead to this read again.
        mirror_.write([&](X11Mirror::Desktop& d) {
            d.windowManager = present;
            d.windowManagerCheck = check;
        });
        return;
    }
    const bool list = atom == ewmh._NET_CLIENT_LIST_STACKING || atom == ewmh._NET_CLIENT_LIST;
    if (!list && atom != ewmh._NET_ACTIVE_WINDOW && atom != ewmh._NET_CURRENT_DESKTOP &&
        atom != ewmh._NET_WORKAREA)
        return;
    x_->countReplies(1);
    // The length is in 32-bit words, so up to 65536 entries are read. Any type is accepted here;
    // `take` checks the format.
    auto value = take(*x_, xcb_get_property(c, 0, root, atom, XCB_ATOM_ANY, 0, 1u << 16));
    std::vector<xcb_window_t> unknown;
    // An absent list is stored as absent, not as empty. For the others an absent value becomes no
    // window, desktop 0 or an empty work area.
    mirror_.write([&](X11Mirror::Desktop& d) {
        if (atom == ewmh._NET_CLIENT_LIST_STACKING)
            d.setClientList(true, value);
        else if (atom == ewmh._NET_CLIENT_LIST)
            d.setClientList(false, value);
        else if (atom == ewmh._NET_ACTIVE_WINDOW)
            d.activeWindow = value && !value->empty() ? (*value)[0] : XCB_NONE;
        else if (atom == ewmh._NET_CURRENT_DESKTOP)
            d.currentDesktop = value && !value->empty() ? (*value)[0] : 0;
        else
            d.workArea = value.value_or(std::vector<std::uint32_t>{});
        // Clients inside frames are not root children, so their create notices are passed over and
        // the lists are where they turn up. They are only gathered here, because `watchWindows`
        // writes the mirror itself.
        if (list && value)
            for (auto w : *value)
                if (!d.find(w)) unknown.push_back(w);
    });
    // At connect the first pass reads them with the rest.
    if (events_.joinable()) watchWindows(unknown);
}

// Applies one event in the order received. Screen changes are dealt with first, since RandR event
// numbers are known only at run time and cannot be case labels; the rest go by type.
void X11Desktop::mirrorEvent(const xcb_generic_event_t* event) {
    // The top bit marks an event sent by a client rather than the server. It is masked off so that
    // both kinds reach the same case; the configure case looks at it again.
    const std::uint8_t type = event->response_type & 0x7F;
    const std::uint32_t sequence = event->full_sequence;
    const auto root = x_->root();
    const bool rootConfigured =
        type == XCB_CONFIGURE_NOTIFY &&
        reinterpret_cast<const xcb_configure_notify_event_t*>(event)->window == root;
    if (rootConfigured ||
        (x_->hasRandR() && (type == x_->randrEventBase() + XCB_RANDR_SCREEN_CHANGE_NOTIFY ||
                            type == x_->randrEventBase() + XCB_RANDR_NOTIFY))) {
        auto monitors = X11Monitor::read(*x_);
        mirror_.write([&](X11Mirror::Desktop& d) { d.monitors = std::move(monitors); });
        return;
    }
    // Whether the facts of `window` are newer than the event; false for an unknown window.
    auto current = [&](const X11Mirror::Desktop& d, xcb_window_t window) {
        const auto* f = d.find(window);
        // True means the event is to be acted on, since it does not come before the read that gave
        // these facts.
        return f && !X11Mirror::before(sequence, f->readAt);
    };
    auto isRootChild = [](const X11Mirror::Desktop& d, xcb_window_t window) {
        return d.rootOrder.contains(window);
    };
    switch (type) {
        case XCB_CREATE_NOTIFY: {
            const auto* e = reinterpret_cast<const xcb_create_notify_event_t*>(event);
            if (e->parent != root) return;
            // The first pass may have listed the window already. Putting it on top again would
            // then spoil its place in the order, and it would be read twice.
            const bool fresh = mirror_.write([&](X11Mirror::Desktop& d) {
                if (isRootChild(d, e->window)) return false;
                d.rootOrder.putOnTop(e->window);
                return true;
            });
            if (fresh) watchWindows({e->window});
            return;
        }
        case XCB_DESTROY_NOTIFY: {
            const auto* e = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
            // The parked entry must go as well, since the server may give the same id to a later
            // window.
            const bool manager = mirror_.write([&](X11Mirror::Desktop& d) {
                d.erase(e->window);
                d.parked.erase(e->window);
                d.rootOrder.remove(e->window);
                return e->window == d.windowManagerCheck;
            });
            // A destroyed window sends no further configure notice, so what waits on it is
            // answered here, without a sequence number.
            mirror_.answered(e->window, std::nullopt);
            mirror_.forget(e->window);
            if (manager) readRootProperty(x_->ewmh()._NET_SUPPORTING_WM_CHECK);
            return;
        }
        case XCB_REPARENT_NOTIFY: {
            const auto* e = reinterpret_cast<const xcb_reparent_notify_event_t*>(event);
            if (e->event != e->window) return;  // the root's copy tells the same
            mirror_.write([&](X11Mirror::Desktop& d) {
                // A window moved into a frame leaves the root's order; one moved back to the root
                // lands on top of its siblings, as X defines it.
                d.rootOrder.remove(e->window);
                if (e->parent == root) d.rootOrder.putOnTop(e->window);
                return 0;
            });
            // Its position now counts from another parent, so the stored facts cannot be patched.
            rereadWindow(e->window);
            return;
        }
        case XCB_MAP_NOTIFY:
        case XCB_UNMAP_NOTIFY: {
            const bool mapped = type == XCB_MAP_NOTIFY;
            const xcb_window_t window =
                mapped ? reinterpret_cast<const xcb_map_notify_event_t*>(event)->window
                       : reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->window;
            // Inside a frame, or one of our own (whose title may have come since it was
            // made): read again; else the event says it all.
            const auto action = mirror_.write([&](X11Mirror::Desktop& d) {
                if (!d.find(window)) return 0;
                if (!current(d, window)) return 0;
                // A root child is viewable just when it is mapped, as the root always is. A client
                // in a frame also needs its ancestors mapped, which the event does not tell.
                if (!isRootChild(d, window) || (mapped && isOurs(window))) return 1;
                d.edit(window)->viewable = mapped;
                return 0;
            });
            if (action == 1) rereadWindow(window);
            return;
        }
        case XCB_CONFIGURE_NOTIFY: {
            const auto* e = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
            const bool synthetic = e->response_type & 0x80;
            bool reread = false;
            mirror_.write([&](X11Mirror::Desktop& d) {
                const bool rootChild = isRootChild(d, e->window);
                if (rootChild && e->event == root && !synthetic) {
                    // The server's stacking: just above the named sibling.
                    d.rootOrder.putAbove(e->window, e->above_sibling);
                    // Only the geometry depends on the age of the facts; the stacking above is
                    // kept apart from them and follows each such notice.
                    if (current(d, e->window)) {
                        auto& f = *d.edit(e->window);
                        // The event gives the outer corner of the border, the facts the corner
                        // inside it: x 100 with a border of 2 is stored as 102. Width and height
                        // leave the border out already.
                        f.x = e->x + e->border_width;
                        f.y = e->y + e->border_width;
                        f.width = e->width;
                        f.height = e->height;
                        f.borderWidth = e->border_width;
                    }
                } else if (!rootChild && e->event == e->window && d.find(e->window)) {
                    // In a frame the server's notice counts x and y from the frame, so the
                    // position is read instead of taken from the event.
                    reread = current(d, e->window);
                }
                return 0;
            });
            if (reread) rereadWindow(e->window);
            // The mirror holds the window as the notice left it: a placement is answered.
            if (e->event == e->window)
                mirror_.answered(e->window, sequence, X11Mirror::Extent{e->width, e->height});
            return;
        }
        case XCB_CIRCULATE_NOTIFY: {
            const auto* e = reinterpret_cast<const xcb_circulate_notify_event_t*>(event);
            if (e->event != root) return;
            mirror_.write([&](X11Mirror::Desktop& d) {
                if (!isRootChild(d, e->window)) return 0;
                if (e->place == XCB_PLACE_ON_TOP)
                    d.rootOrder.putOnTop(e->window);
                else
                    d.rootOrder.putAtBottom(e->window);
                return 0;
            });
            return;
        }
        case XCB_PROPERTY_NOTIFY: {
            const auto* e = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            if (e->window == root) {
                readRootProperty(e->atom);
                return;
            }
            if (e->window == wakeWindow_) return;
            auto& ewmh = x_->ewmh();
            const auto& atoms = x_->atoms();
            const xcb_atom_t a = e->atom;
            // A reread fetches the full facts, so other properties stop here. A fact newly read
            // from another property needs its atom in this list, or it goes stale.
            const bool relevant = a == XCB_ATOM_WM_NAME || a == ewmh._NET_WM_NAME ||
                                  a == ewmh._NET_WM_WINDOW_TYPE || a == ewmh._NET_WM_STATE ||
                                  a == atoms.wmState || a == ewmh._NET_WM_PID ||
                                  a == XCB_ATOM_WM_CLASS || a == XCB_ATOM_WM_TRANSIENT_FOR ||
                                  a == atoms.wmProtocols || a == XCB_ATOM_WM_NORMAL_HINTS ||
                                  a == ewmh._NET_FRAME_EXTENTS || a == ewmh._NET_WM_STRUT ||
                                  a == ewmh._NET_WM_STRUT_PARTIAL;
            if (!relevant) return;
            // A burst of changes can cost a single read: once the window is reread, notices from
            // before that read are dropped.
            if (mirror_.read([&](const X11Mirror::Desktop& d) { return current(d, e->window); }))
                rereadWindow(e->window);
            return;
        }
        case XCB_FOCUS_IN:
        case XCB_FOCUS_OUT: {
            // Asked anew rather than taken from the event, which names only the window that gained
            // or lost focus.
            const auto focused = readFocusedTopLevel();
            mirror_.write([&](X11Mirror::Desktop& d) { d.focusedTopLevel = focused; });
            return;
        }
        default:
            return;
    }
}

}  // namespace orvane::platform
