/*
 * Creates our X windows, redraws them in batches and keeps their stacking order, on a connection
 * borrowed from the desktop. create() builds the host and runs start(), which picks the visual and
 * colormap that make() needs and subscribes to events. make() creates and registers a window,
 * place() records its position in order_, and keepOnTop() turns that order into server requests.
 * markForDisplay() collects windows until a main-queue turn, runDisplayCycle(), draws them.
 * Drawing state belongs to the main thread, while order_ and ids_ are shared with the event thread
 * under mutex_.
 */
#include "X11/X11WindowHost.h"

#include <cairo/cairo.h>
#include <unistd.h>
#include <xcb/xcb_cursor.h>
#include <xcb/xcb_icccm.h>
#include <xcb/xfixes.h>
#include <xcb/xinput.h>

#include <algorithm>
#include <cmath>

#include "X11/X11Window.h"

namespace orvane::platform {

namespace {

// Falls back to the first monitor when none is marked primary, and to null for an empty list. The
// result points into `list`, so the caller must keep that vector alive while using it.
const X11Monitor* mainMonitor(const std::vector<X11Monitor>& list) {
    for (const auto& m : list)
        if (m.primary) return &m;
    return list.empty() ? nullptr : &list.front();
}

// X carries window positions as signed 16-bit numbers, so the clamp keeps the later casts to int16
// from wrapping: 40000.2 becomes 32767.
std::int32_t toCoordinate(double v) {
    return static_cast<std::int32_t>(std::clamp(std::round(v), -32768.0, 32767.0));
}
// The lower bound is 1 because the server refuses a window of zero width or height; an extent of
// 0.3 rounds to 0 and is raised to 1.
std::uint32_t toExtent(double v) {
    return static_cast<std::uint32_t>(std::clamp(std::round(v), 1.0, 32767.0));
}

}  // namespace

// Two steps are needed because start() calls weak_from_this(), which stays empty until a
// shared_ptr owns the object. The constructor is private, which rules out make_shared.
std::shared_ptr<X11WindowHost> X11WindowHost::create(X11Desktop& desktop, Runtime& runtime) {
    std::shared_ptr<X11WindowHost> host(new X11WindowHost(desktop, runtime));
    host->start();
    return host;
}

X11WindowHost::X11WindowHost(X11Desktop& desktop, Runtime& runtime)
    : desktop_(desktop), runtime_(runtime), x_(desktop.connection()) {}

X11WindowHost::~X11WindowHost() {
    // The subscription goes first, before the resources below are taken down. The sink's weak
    // pointer can no longer be locked by now, so an event arriving late is declined.
    sink_.reset();
    xcb_connection_t* c = x_.raw();
    for (auto& [name, cursor] : cursors_)
        if (cursor != XCB_NONE) xcb_free_cursor(c, cursor);
    if (cursorContext_) xcb_cursor_context_free(cursorContext_);
    if (colormap_ != XCB_NONE) xcb_free_colormap(c, colormap_);
    x_.flush();
    // cairo keeps one device per connection; it must let go before the connection does.
    if (device_) {
        // Finishing cuts the device off from the connection even if something else still holds a
        // reference to it; destroying then gives up our own reference.
        cairo_device_finish(device_);
        cairo_device_destroy(device_);
    }
}

void X11WindowHost::start() {
    xcb_connection_t* c = x_.raw();
    // A 32-bit TrueColor visual for translucent windows.
    for (auto d = xcb_screen_allowed_depths_iterator(&x_.screen()); d.rem && !argbVisual_;
         xcb_depth_next(&d)) {
        if (d.data->depth != 32) continue;
        // The inner break leaves just this loop; the outer one stops because argbVisual_ is then
        // set, so the first match wins.
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
            if (v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR) {
                argbVisual_ = v.data;
                argbDepth_ = 32;
                break;
            }
    }
    if (!argbVisual_) {
        // The root's own visual: opaque drawing only.
        for (auto d = xcb_screen_allowed_depths_iterator(&x_.screen()); d.rem && !argbVisual_;
             xcb_depth_next(&d))
            for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
                if (v.data->visual_id == x_.screen().root_visual) {
                    // colormap_ stays XCB_NONE on this path: a window with the root's own visual
                    // can inherit the root's colormap.
                    argbVisual_ = v.data;
                    argbDepth_ = d.data->depth;
                    break;
                }
    } else {
        // A window whose visual differs from its parent's needs a colormap made for that visual,
        // or the server rejects its creation with a match error.
        colormap_ = xcb_generate_id(c);
        xcb_create_colormap(c, XCB_COLORMAP_ALLOC_NONE, colormap_, x_.root(),
                            argbVisual_->visual_id);
    }

    // XFixes: input shapes, and news of the compositing manager's selection.
    opacityAtom_ = x_.intern("_NET_WM_WINDOW_OPACITY");
    // The selection is named per screen: on screen 0 this gives _NET_WM_CM_S0.
    cmSelection_ = x_.intern("_NET_WM_CM_S" + std::to_string(x_.screenNumber()));
    if (const auto* ext = xcb_get_extension_data(c, &xcb_xfixes_id); ext && ext->present) {
        XcbReply<xcb_xfixes_query_version_reply_t> v(
            xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));
        if (v) {
            // The server assigns extension event codes at run time, so the base has to be kept to
            // recognise them. It stays 0 if the version query fails, and no selection events are
            // asked for.
            xfixesEventBase_ = ext->first_event;
            xcb_xfixes_select_selection_input(
                c, x_.root(), cmSelection_,
                XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                    XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                    XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        }
    }
    // XInput 2.2 for the global monitors (its raw events are selected while there are any).
    if (const auto* ext = xcb_get_extension_data(c, &xcb_input_id); ext && ext->present) {
        XcbReply<xcb_input_xi_query_version_reply_t> v(
            xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr));
        // Version 2.2 passes by its minor number and 3.0 by its major, while 2.1 fails and leaves
        // xinputOpcode_ at 0, which hasRawInput() reports as no raw input.
        if (v && (v->major_version > 2 || (v->major_version == 2 && v->minor_version >= 2)))
            xinputOpcode_ = ext->major_opcode;
    }
    if (xcb_cursor_context_new(c, const_cast<xcb_screen_t*>(&x_.screen()), &cursorContext_) < 0)
        cursorContext_ = nullptr;
    x_.flush();

    // A strong pointer in the handler would keep the host alive through its own subscription, so
    // its destructor would never run. The lock inside holds the host for the length of one event.
    std::weak_ptr<X11WindowHost> weak = weak_from_this();
    sink_ = desktop_.addEventSink([weak](const xcb_generic_event_t& event) {
        auto self = weak.lock();
        return self && self->onEvent(event);
    });
    // Comes after the XFixes selection and the sink are set up, so a change of owner from here on
    // also arrives as an event.
    refreshCompositing();
    if (xinputOpcode_ != 0) selectRawEvents();
}

// Works out the raw events needed from the masks of the global monitors and sends them if they
// differ from the current selection. With one monitor for keyDown and one for mouseMoved, key
// presses and releases, button presses and releases, and motion are all selected.
void X11WindowHost::selectRawEvents() {
    using T = InputEvent::Type;
    EventMask wanted = 0;
    for (const auto& [id, entry] : global_) wanted |= entry.first;
    const EventMask keys = maskOf(T::keyDown) | maskOf(T::keyUp) | maskOf(T::flagsChanged);
    const EventMask motion = maskOf(T::mouseMoved) | maskOf(T::leftMouseDragged) |
                             maskOf(T::rightMouseDragged) | maskOf(T::otherMouseDragged);
    // Drags come from raw motion: a monitor of drags needs the presses too, and the other way
    // round the buttons' state of a move comes with the question every move asks anyway.
    const EventMask buttons = maskOf(T::leftMouseDown) | maskOf(T::leftMouseUp) |
                              maskOf(T::rightMouseDown) | maskOf(T::rightMouseUp) |
                              maskOf(T::otherMouseDown) | maskOf(T::otherMouseUp) |
                              maskOf(T::scrollWheel);
    // Presses always: without a window manager a click is what gives a client the focus,
    // and only we are there to give it.
    std::uint32_t bits = XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS;
    if (wanted & keys)
        bits |= XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE;
    if (wanted & (buttons | motion))
        bits |=
            XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE;
    if (wanted & motion) bits |= XCB_INPUT_XI_EVENT_MASK_RAW_MOTION;
    // Saves a request when a monitor comes or goes without changing the result. `bits` holds at
    // least the press bit and rawSelection_ starts at 0, so the first call gets through.
    if (bits == rawSelection_) return;
    rawSelection_ = bits;
    // The request reads the mask words straight after the header, so the two must lie next to each
    // other in memory; the 1 in the header is the number of 32-bit words that follow.
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t bits;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, bits};
    // A new selection replaces the former one for these devices, so `bits` has to be the full set
    // and not just the additions.
    xcb_input_xi_select_events(x_.raw(), x_.root(), 1, &mask.head);
    x_.flush();
}

// ---- Windows

std::shared_ptr<Window> X11WindowHost::makeWindow(const ScreenRect& frame, std::int32_t level) {
    return make(frame, level, false);
}

std::shared_ptr<Window> X11WindowHost::makeHandle(const ScreenRect& frame, std::int32_t level) {
    return make(frame, level, true);
}

// With a root depth other than 24, the flag passed on is false and the caller gets a window of the
// visual chosen in start() instead.
std::shared_ptr<Window> X11WindowHost::makeOpaqueWindow(const ScreenRect& frame,
                                                        std::int32_t level) {
    // The pictures are put as 32 bits a pixel, which a depth of 24 takes as it is.
    return make(frame, level, false, nullptr, x_.screen().root_depth == 24);
}

std::shared_ptr<Window> X11WindowHost::makeManagedWindow(const ScreenRect& frame,
                                                         std::int32_t level,
                                                         const ManagedWindowStyle& style) {
    return make(frame, level, false, &style);
}

// Creates one of three kinds of window, with inputOnly taking precedence over opaque, and
// registers it with the desktop, windows_ and ids_. The window is returned unmapped and absent
// from order_, which place() fills.
std::shared_ptr<Window> X11WindowHost::make(const ScreenRect& frame, std::int32_t level,
                                            bool inputOnly, const ManagedWindowStyle* managed,
                                            bool opaque) {
    xcb_connection_t* c = x_.raw();
    const xcb_window_t id = xcb_generate_id(c);
    // toRoot() has already clamped the box to 16-bit ranges, so the narrowing casts below lose
    // nothing.
    const auto box = toRoot(frame);
    const std::uint32_t events = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                 XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_ENTER_WINDOW |
                                 XCB_EVENT_MASK_LEAVE_WINDOW | XCB_EVENT_MASK_KEY_PRESS |
                                 XCB_EVENT_MASK_KEY_RELEASE;
    if (inputOnly) {
        // Values must follow the order of their mask bits, lowest first: override-redirect, then
        // events. An input-only window must have depth 0 and takes no background, border or
        // colormap, and with nothing to draw it needs no expose events.
        const std::uint32_t values[] = {1, events};
        xcb_create_window(c, 0, id, x_.root(), static_cast<std::int16_t>(box.x),
                          static_cast<std::int16_t>(box.y), static_cast<std::uint16_t>(box.width),
                          static_cast<std::uint16_t>(box.height), 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK,
                          values);
    } else if (opaque) {
        // In mask order: no background, border pixel 0, override-redirect on, events. The colormap
        // is inherited, since the visual is the root's.
        const std::uint32_t values[] = {XCB_BACK_PIXMAP_NONE, 0, 1,
                                        events | XCB_EVENT_MASK_EXPOSURE};
        xcb_create_window(
            c, x_.screen().root_depth, id, x_.root(), static_cast<std::int16_t>(box.x),
            static_cast<std::int16_t>(box.y), static_cast<std::uint16_t>(box.width),
            static_cast<std::uint16_t>(box.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
            x_.screen().root_visual,
            XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK,
            values);
    } else {
        // A window manager may move, resize or focus a managed window on its own, so these windows
        // also ask to hear of focus and configuration changes.
        const std::uint32_t managedEvents =
            managed ? XCB_EVENT_MASK_FOCUS_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY : 0;
        // The border pixel has to be given even though the border is 0 wide: the default copies
        // the parent's border, which fails when the depths differ. The colormap has the highest
        // mask bit and so comes last, where it is ignored if its bit is not set.
        const std::uint32_t values[] = {
            0, 0, managed ? 0u : 1u, events | managedEvents | XCB_EVENT_MASK_EXPOSURE, colormap_};
        std::uint32_t mask =
            XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK;
        if (colormap_ != XCB_NONE) mask |= XCB_CW_COLORMAP;
        xcb_create_window(c, argbDepth_, id, x_.root(), static_cast<std::int16_t>(box.x),
                          static_cast<std::int16_t>(box.y), static_cast<std::uint16_t>(box.width),
                          static_cast<std::uint16_t>(box.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          argbVisual_->visual_id, mask, values);
    }
    // Who owns it, for the window list.
    const std::uint32_t pid = static_cast<std::uint32_t>(::getpid());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, x_.ewmh()._NET_WM_PID, XCB_ATOM_CARDINAL, 32,
                        1, &pid);
    // WM_CLASS holds two strings, instance and class, each ended by a null. sizeof counts the
    // literal's own final null too: 6 + 1 + 6 + 1 = 14 bytes.
    static constexpr char wmClass[] = "orvane\0Orvane";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        sizeof wmClass, wmClass);
    if (managed) describeManaged(id, frame, level, *managed);
    applyCursor(id);
    x_.flush();
    desktop_.setOwnWindow(id, level);
    auto window = std::make_shared<X11Window>(shared_from_this(), id, frame, level, inputOnly);
    // Copied, so the caller's style need not outlive this call.
    if (managed) window->managed_ = *managed;
    window->opaque_ = opaque;
    window->depth_ = opaque ? x_.screen().root_depth : argbDepth_;
    // A bare pointer: the caller owns the window, and the entry must be erased before the window
    // is destroyed.
    windows_[id] = window.get();
    {
        std::lock_guard lock(mutex_);
        // False because a new window is not key yet. The lock is needed since the event thread
        // reads this map.
        ids_[id] = false;
    }
    return window;
}

void X11WindowHost::describeManaged(xcb_window_t id, const ScreenRect& frame, std::int32_t level,
                                    const ManagedWindowStyle& style) {
    xcb_connection_t* c = x_.raw();
    auto& ewmh = x_.ewmh();
    const auto& title = style.title;
    // The title is written twice: WM_NAME for window managers that know just the older convention,
    // and _NET_WM_NAME, whose type marks the bytes as UTF-8.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(title.size()), title.data());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, ewmh._NET_WM_NAME, x_.atoms().utf8String, 8,
                        static_cast<std::uint32_t>(title.size()), title.data());
    // With this protocol listed, a window manager asks for the window to close by a message
    // instead of cutting the client's connection.
    const xcb_atom_t protocols[] = {x_.atoms().wmDeleteWindow};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, x_.atoms().wmProtocols, XCB_ATOM_ATOM, 32, 1,
                        protocols);
    const xcb_atom_t type = ewmh._NET_WM_WINDOW_TYPE_NORMAL;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, ewmh._NET_WM_WINDOW_TYPE, XCB_ATOM_ATOM, 32,
                        1, &type);
    if (!style.titled) {
        // flags: decorations given; decorations: none.
        const std::uint32_t motif[5] = {2, 0, 0, 0, 0};
        const xcb_atom_t hints = x_.intern("_MOTIF_WM_HINTS");
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, hints, hints, 32, 5, motif);
    }
    if (level > WindowLevel::normal) {
        // Setting the property directly works as the initial state, before the window is mapped;
        // afterwards a change has to be requested from the window manager by a message to the
        // root.
        const xcb_atom_t above = ewmh._NET_WM_STATE_ABOVE;
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, ewmh._NET_WM_STATE, XCB_ATOM_ATOM, 32, 1,
                            &above);
    }
    // Where it is put (the window manager keeps a program-given position) and how small it
    // may get; a window that is not resizable keeps its size.
    xcb_size_hints_t hints{};
    const auto box = toRoot(frame);
    // The 1 here and in the size call marks the values as chosen by the user, which window
    // managers tend to honour over their own placement.
    xcb_icccm_size_hints_set_position(&hints, 1, box.x, box.y);
    xcb_icccm_size_hints_set_size(&hints, 1, static_cast<std::int32_t>(box.width),
                                  static_cast<std::int32_t>(box.height));
    if (style.resizable)
        xcb_icccm_size_hints_set_min_size(&hints, static_cast<std::int32_t>(style.minWidth),
                                          static_cast<std::int32_t>(style.minHeight));
    else {
        // Equal minimum and maximum are how a fixed size is expressed: a 400 by 300 window gets
        // 400 by 300 for both.
        xcb_icccm_size_hints_set_min_size(&hints, static_cast<std::int32_t>(box.width),
                                          static_cast<std::int32_t>(box.height));
        xcb_icccm_size_hints_set_max_size(&hints, static_cast<std::int32_t>(box.width),
                                          static_cast<std::int32_t>(box.height));
    }
    xcb_icccm_set_wm_normal_hints(c, id, &hints);
}

// Marking A, B and A again in one turn leaves A and B in marked_ and a single task on the queue.
// Main thread only, as neither marked_ nor cycleQueued_ is locked.
void X11WindowHost::markForDisplay(xcb_window_t id) {
    if (std::find(marked_.begin(), marked_.end(), id) == marked_.end()) marked_.push_back(id);
    if (cycleQueued_) return;
    cycleQueued_ = true;
    runtime_.mainQueue().async([weak = weak_from_this()] {
        if (auto self = weak.lock()) self->runDisplayCycle();
    });
}

void X11WindowHost::runDisplayCycle() {
    // Cleared before drawing, so a mark made while drawing queues another turn instead of being
    // lost. After a direct call the task already queued still runs, and ends early if nothing
    // needs drawing.
    cycleQueued_ = false;
    std::vector<xcb_window_t> marked;
    // Taking the list away lets draw() mark windows without disturbing the loop below.
    marked.swap(marked_);
    bool drew = false;
    std::vector<xcb_window_t> waiting;
    for (xcb_window_t id : marked) {
        // Marks are ids, not pointers, because a window may have gone since it was marked.
        auto it = windows_.find(id);
        // A hidden window is drawn when it is mapped again.
        if (it == windows_.end() || !it->second->mapped_) continue;
        X11Window& window = *it->second;
        // A mark alone does not cause a redraw: the window must be stale, exposed, or have content
        // that needs display.
        if (!window.stale_ && !window.exposed_ &&
            !(window.content_ && window.content_->needsDisplay()))
            continue;
        window.draw();
        ++cycleRedraws_;
        drew = true;
        if (!window.whenPresented_.empty()) waiting.push_back(id);
    }
    if (!drew) return;
    x_.flush();
    // Without anyone waiting to hear of the presentation, the flush is enough and the round trip
    // is saved.
    if (waiting.empty()) return;
    // One round trip: the server has drawn what came before it.
    x_.sync();
    // Looked up afresh, since code run by one notification may close a window later in the list.
    for (xcb_window_t id : waiting)
        if (auto it = windows_.find(id); it != windows_.end()) it->second->notifyPresented();
}

// Lists the front window first, the reverse of order_: A, B, C from bottom to top comes out as C,
// B, A.
std::vector<WindowNumber> X11WindowHost::ownWindows() {
    std::lock_guard lock(mutex_);
    std::vector<WindowNumber> out;
    out.reserve(order_.size());
    for (auto it = order_.rbegin(); it != order_.rend(); ++it) out.push_back(it->id);
    return out;
}

// Returns null for a number that is not ours. The pointer is borrowed, and windows_ is unlocked,
// so this is for the main thread.
Window* X11WindowHost::ownWindow(WindowNumber number) {
    auto it = windows_.find(static_cast<xcb_window_t>(number));
    return it == windows_.end() ? nullptr : it->second;
}

// Flips y, because screen space grows upwards from the main monitor's bottom-left and the root
// grows downwards. With that monitor at (1920, 0) and 1080 high, a 300 by 400 frame at (100, 200)
// has its top edge at 600, so it lands at x 1920 + 100 = 2020 and y 1080 - 600 = 480.
X11WindowHost::RootBox X11WindowHost::toRoot(const ScreenRect& frame) {
    const auto monitors = desktop_.knownMonitors();
    const auto* main = mainMonitor(monitors);
    const double mx = main ? main->x : 0, my = main ? main->y : 0;
    const double mh = main ? main->height : x_.screen().height_in_pixels;
    return {toCoordinate(mx + frame.x), toCoordinate(my + mh - (frame.y + frame.height)),
            toExtent(frame.width), toExtent(frame.height)};
}

// The inverse of toRoot() for a point: on the same monitor, root (2020, 880) gives (100, 200).
// Without a known monitor both treat the whole X screen as the main one.
ScreenPoint X11WindowHost::fromRoot(std::int32_t x, std::int32_t y) {
    const auto monitors = desktop_.knownMonitors();
    const auto* main = mainMonitor(monitors);
    const double mx = main ? main->x : 0, my = main ? main->y : 0;
    const double mh = main ? main->height : x_.screen().height_in_pixels;
    return {x - mx, mh - (y - my)};
}

ScreenRect X11WindowHost::screenRectOfRoot(std::int32_t x, std::int32_t y, std::uint32_t width,
                                           std::uint32_t height) {
    // A screen rectangle starts at its bottom-left, so the height is added before converting: a
    // box at root y 480 and 400 high is converted at y 880.
    const ScreenPoint bottomLeft = fromRoot(x, y + static_cast<std::int32_t>(height));
    return {bottomLeft.x, bottomLeft.y, double(width), double(height)};
}

// ---- Stacking

void X11WindowHost::place(X11Window& window, OrderPlace where,
                          std::optional<xcb_window_t> relativeTo) {
    std::lock_guard lock(mutex_);
    // Removing any earlier entry first makes a repeated call move the window instead of listing it
    // twice. It also means a window placed relative to itself finds no match and goes to the end
    // of its level.
    order_.erase(std::remove_if(order_.begin(), order_.end(),
                                [&](const Stacked& s) { return s.id == window.id_; }),
                 order_.end());
    const Stacked entry{window.id_, window.level_, window.isManaged()};
    if (relativeTo) {
        auto at = std::find_if(order_.begin(), order_.end(),
                               [&](const Stacked& s) { return s.id == *relativeTo; });
        if (at != order_.end() && at->level == window.level_) {
            order_.insert(where == OrderPlace::above ? at + 1 : at, entry);
            return;
        }
    }
    // The front of the level: after every window of this level or below; the back: before
    // every window of this level or above.
    auto at = where == OrderPlace::above
                  ? std::find_if(order_.begin(), order_.end(),
                                 [&](const Stacked& s) { return s.level > window.level_; })
                  : std::find_if(order_.begin(), order_.end(),
                                 [&](const Stacked& s) { return s.level >= window.level_; });
    // order_ stays sorted by level. Placing a level 3 window among levels 0, 0, 3, 5 inserts it
    // before the 5 for above, and before the existing 3 otherwise. Nothing is sent to the server
    // here.
    order_.insert(at, entry);
}

// An id that is not in the order is ignored.
void X11WindowHost::remove(xcb_window_t id) {
    std::lock_guard lock(mutex_);
    order_.erase(
        std::remove_if(order_.begin(), order_.end(), [&](const Stacked& s) { return s.id == id; }),
        order_.end());
}

void X11WindowHost::keepOnTop(xcb_window_t from) {
    const bool managedByWM = desktop_.hasWindowManager();
    // Each panel with the managed window it must stay below (none: the top).
    std::vector<std::pair<xcb_window_t, xcb_window_t>> steps;
    {
        // The lock covers just the planning. The requests and the round trips of topLevelOf() come
        // after it is released, so other threads need not wait for the server.
        std::lock_guard lock(mutex_);
        auto begin = std::find_if(order_.begin(), order_.end(),
                                  [&](const Stacked& s) { return s.id == from; });
        // XCB_NONE, or a window not in the order, means starting from the bottom.
        if (begin == order_.end()) begin = order_.begin();
        for (auto it = begin; it != order_.end(); ++it) {
            // A window manager stacks our managed windows (above others by their state):
            // its frame, not our window, is the root's child.
            if (it->level <= WindowLevel::normal || (it->managed && managedByWM)) continue;
            // Finds the nearest managed window in front of this panel. With panel A, managed M and
            // panel B from bottom to top, all above normal, the steps are A below M and B on top;
            // M itself is left to the window manager.
            auto above = std::find_if(it + 1, order_.end(), [&](const Stacked& s) {
                return s.managed && managedByWM && s.level > WindowLevel::normal;
            });
            steps.emplace_back(it->id, above == order_.end() ? XCB_NONE : above->id);
        }
    }
    if (steps.empty()) return;
    // Raising each in turn, bottom first, leaves them on top in our order; one below a
    // managed window goes right under its frame, after those below it in our order.
    std::map<xcb_window_t, xcb_window_t> frames;
    for (auto [id, below] : steps) {
        xcb_window_t frame = XCB_NONE;
        if (below != XCB_NONE) {
            // Several panels may share one managed window, so its frame is looked up once. A
            // failed lookup is remembered as well, and those panels are then raised to the top.
            auto known = frames.find(below);
            frame = known != frames.end() ? known->second : (frames[below] = topLevelOf(below));
        }
        if (frame == XCB_NONE) {
            const std::uint32_t above = XCB_STACK_MODE_ABOVE;
            xcb_configure_window(x_.raw(), id, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        } else {
            // The sibling must be a child of the same parent, so this names the frame and not the
            // managed window inside it. Its mask bit is the lower one, so its value comes first.
            const std::uint32_t values[] = {frame, XCB_STACK_MODE_BELOW};
            xcb_configure_window(x_.raw(), id,
                                 XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
        }
    }
    x_.flush();
}

// Climbs from parent to parent, at one round trip a level. A client inside a single frame takes
// two queries: the first finds the frame, the second finds that the frame's parent is the root.
xcb_window_t X11WindowHost::topLevelOf(xcb_window_t window) {
    xcb_connection_t* c = x_.raw();
    xcb_window_t w = window;
    for (int depth = 0; depth < 64 && w != XCB_NONE; ++depth) {
        XcbReply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
        // A failed query, as when the window has just been destroyed, gives XCB_NONE, which
        // keepOnTop() treats as having no frame to stay below.
        if (!tree) return XCB_NONE;
        if (tree->parent == x_.root() || tree->parent == XCB_NONE) return w;
        w = tree->parent;
    }
    // Reached after 64 levels without meeting the root; the limit keeps the climb finite.
    return XCB_NONE;
}

}  // namespace orvane::platform
