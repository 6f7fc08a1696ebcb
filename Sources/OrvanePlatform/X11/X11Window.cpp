/*
 * Keeps an X window in step with what its owner asked for: level, frame, alpha, order, key status
 * and content. Ordering calls record `visible_`, tell the host the place, restack, and then let
 * updateMapping() decide whether the X window is really mapped. Drawing is split in two: changes
 * set `stale_` or `exposed_` and mark the window with the host, and draw() later turns those flags
 * into the smallest put that brings the server up to date. The keyboard follows both `key_` and
 * `mapped_`, so it can be taken when the window becomes key or when a key window is mapped. After
 * close() the calls here that would send requests return early.
 */
#include "X11/X11Window.h"

#include <cairo/cairo.h>
#include <xcb/shape.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

#include "X11/X11Desktop.h"
#include "X11/X11WindowHost.h"

namespace orvane::platform {

namespace {

// Looks for one pixel whose alpha byte, the fourth of each four, is not zero, and stops at the
// first.
bool showsAnything(const PixelBuffer& picture) {
    for (int y = 0; y < picture.height; ++y) {
        const std::uint8_t* row = picture.at(0, y);
        for (int x = 0; x < picture.width; ++x)
            if (row[x * 4 + 3] != 0) return true;
    }
    return false;
}

}  // namespace

X11Window::X11Window(std::shared_ptr<X11WindowHost> host, xcb_window_t id, const ScreenRect& frame,
                     std::int32_t level, bool inputOnly)
    : host_(std::move(host)), id_(id), frame_(frame), level_(level), inputOnly_(inputOnly) {
    // An input-only window gets neither a graphics context nor a shared picture, so `shown_` stays
    // null; draw() and present() turn back on `inputOnly_` before they would use it.
    if (!inputOnly_) {
        gc_ = xcb_generate_id(host_->x_.raw());
        xcb_create_gc(host_->x_.raw(), gc_, id_, 0, nullptr);
        shown_ = std::make_unique<X11SharedPicture>(host_->x_);
    }
}

X11Window::~X11Window() {
    // close() does nothing the second time, so a window closed by hand and then destroyed frees
    // its X resources once.
    close();
}

void X11Window::setLevel(std::int32_t level) {
    if (closed_ || level == level_) return;
    level_ = level;
    host_->desktop_.setOwnWindow(id_, level);
    // A visible window goes to the front of its new level, since its old place among the others
    // may no longer fit.
    if (visible_) orderFront();
}

void X11Window::setFrame(const ScreenRect& frame) {
    if (closed_ || frame == frame_) return;
    // A move alone keeps the picture, as the server moves the pixels along; only a new size needs
    // the content drawn again.
    const bool resized = frame.width != frame_.width || frame.height != frame_.height;
    frame_ = frame;
    const auto box = host_->toRoot(frame);
    // Coordinates travel as 32-bit words, so a negative one keeps its bits: -20 is sent as
    // 0xFFFFFFEC and read back as -20. The order x, y, width, height is that of the mask's bits.
    const std::uint32_t values[] = {static_cast<std::uint32_t>(box.x),
                                    static_cast<std::uint32_t>(box.y), box.width, box.height};
    xcb_configure_window(host_->x_.raw(), id_,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    if (resized) markStale();
    host_->x_.flush();
}

void X11Window::markStale() {
    stale_ = true;
    if (!inputOnly_) host_->markForDisplay(id_);
}

void X11Window::exposedAt(std::uint16_t sequence) {
    // The map that exposes a window is followed by a whole put at once. A compositing manager
    // may miss that put's damage when it comes right after the map, so it is put again there.
    if (!host_->isCompositing() && wholePutAfter_ &&
        static_cast<std::int16_t>(sequence - *wholePutAfter_) <= 0)
        return;
    // Sequence numbers are 16 bits and wrap, so the signed difference tells earlier from later.
    // With the last whole put marked at 0x0003, an expose at 0xFFFE gives -5 and is skipped. With
    // the mark at 0xFFFE, an expose at 0x0005 gives 7 and is answered.
    markExposed();
}

void X11Window::markExposed() {
    exposed_ = true;
    if (!inputOnly_) host_->markForDisplay(id_);
}

void X11Window::setAlpha(double alpha) {
    if (closed_) return;
    // An alpha that is not finite counts as fully opaque; clamping alone would let NaN through,
    // and NaN never equals the stored value.
    alpha = std::clamp(std::isfinite(alpha) ? alpha : 1.0, 0.0, 1.0);
    if (alpha == alpha_) return;
    alpha_ = alpha;
    xcb_connection_t* c = host_->x_.raw();
    const xcb_atom_t opacity = host_->opacityAtom_;
    if (alpha_ >= 1) {
        xcb_delete_property(c, id_, opacity);
    } else {
        // The property spreads 0 to 1 over the whole 32-bit range: 0.5 becomes 0x80000000. At full
        // alpha it is deleted instead, as a window without it is opaque.
        const auto value = static_cast<std::uint32_t>(std::lround(alpha_ * 0xFFFFFFFFu));
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id_, opacity, XCB_ATOM_CARDINAL, 32, 1,
                            &value);
    }
    // Without a compositing manager, a panel's alpha reaching or leaving 0 changes whether it is
    // mapped at all.
    updateMapping();
    host_->x_.flush();
}

void X11Window::updateMapping() {
    if (closed_) return;
    const bool want = visible_ && (alpha_ > 0 || host_->isCompositing() || managed_);
    if (want == mapped_) return;
    // Recorded before the steps below: present() and draw() turn back while `mapped_` is false,
    // and would leave a newly mapped window without its picture.
    mapped_ = want;
    xcb_connection_t* c = host_->x_.raw();
    if (want) {
        joinCurrentDesktop();
        xcb_map_window(c, id_);
        // A window made key while unmapped gets the keyboard only here, because makeKey() asks for
        // it only when mapped.
        if (key_) takeKeyboard();
        // Put whole after the map, which clears it; the picture kept is brought up to date.
        exposed_ = true;
        present();
    } else {
        xcb_unmap_window(c, id_);
        if (key_) releaseKeyboard();
    }
    host_->x_.flush();
}

void X11Window::takeKeyboard() {
    xcb_connection_t* c = host_->x_.raw();
    // A panel is outside the window manager's focus handling, so it takes the keys by a grab, with
    // the count of attempts starting at 0.
    if (!managed_) {
        grabKeyboard(0);
        return;
    }
    if (host_->desktop_.hasWindowManager())
        xcb_ewmh_request_change_active_window(&host_->x_.ewmh(), host_->x_.screenNumber(), id_,
                                              XCB_EWMH_CLIENT_SOURCE_TYPE_NORMAL, XCB_CURRENT_TIME,
                                              XCB_NONE);
    else
        // Mapped just before, so viewable by the time the server reads this.
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, id_, XCB_CURRENT_TIME);
}

void X11Window::grabKeyboard(int attempt) {
    // Every key goes to the key window, not to another of ours under the pointer.
    const auto cookie = xcb_grab_keyboard(host_->x_.raw(), 0, id_, XCB_CURRENT_TIME,
                                          XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    // Sent at once, so that the answer has most likely arrived when it is looked at 20 ms later
    // and the main thread need not wait for it.
    host_->x_.flush();
    // Another client may hold the keyboard for a moment (its own menu, a key being read), and
    // the grab is then refused: asked again for about a second while the window stays key.
    constexpr int attempts = 50;
    // The callback holds the host weakly and the window by its id, because either may be gone when
    // it runs. Fifty attempts of 20 ms make the second: attempt 0 is the first and attempt 49 the
    // last.
    host_->runtime_.mainQueue().asyncAfter(
        std::chrono::milliseconds(20),
        [weak = std::weak_ptr<X11WindowHost>(host_), id = id_, cookie, attempt] {
            auto host = weak.lock();
            if (!host) return;
            // The reply is collected before anything is decided, even for a window that has gone,
            // so it does not stay queued on the connection. No reply at all counts as not refused
            // and ends the attempts.
            auto* reply = xcb_grab_keyboard_reply(host->x_.raw(), cookie, nullptr);
            const bool refused = reply && reply->status != XCB_GRAB_STATUS_SUCCESS;
            std::free(reply);
            auto found = host->windows_.find(id);
            if (!refused || attempt + 1 >= attempts || found == host->windows_.end()) return;
            // The window may have lost key status, been hidden or been closed in the meantime;
            // grabbing again then would take the keyboard for a window that no longer wants it.
            X11Window& window = *found->second;
            if (!window.closed_ && window.key_ && window.mapped_ && !window.managed_)
                window.grabKeyboard(attempt + 1);
        });
}

void X11Window::releaseKeyboard() {
    if (!managed_) xcb_ungrab_keyboard(host_->x_.raw(), XCB_CURRENT_TIME);
    // A managed window's focus goes where the window manager (or the pointer) puts it.
}

void X11Window::joinCurrentDesktop() {
    if (!managed_ || !(collection_ & WindowCollection::moveToActiveSpace)) return;
    auto& ewmh = host_->x_.ewmh();
    const auto current =
        host_->x_.cardinals(host_->x_.root(), ewmh._NET_CURRENT_DESKTOP, XCB_ATOM_CARDINAL);
    // When the root names no current desktop there is none to join, and the window's own desktop
    // is left alone.
    if (!current || current->empty()) return;
    if (host_->desktop_.hasWindowManager() && mapped_)
        xcb_ewmh_request_change_wm_desktop(&ewmh, host_->x_.screenNumber(), id_, current->front(),
                                           XCB_EWMH_CLIENT_SOURCE_TYPE_NORMAL);
    else
        xcb_change_property(host_->x_.raw(), XCB_PROP_MODE_REPLACE, id_, ewmh._NET_WM_DESKTOP,
                            XCB_ATOM_CARDINAL, 32, 1, &current->front());
}

void X11Window::restack(OrderPlace place, std::optional<xcb_window_t> relativeTo) {
    xcb_connection_t* c = host_->x_.raw();
    // Above the normal level `place` and `relativeTo` play no part in the X stacking; the host
    // keeps those windows in order.
    if (level_ > WindowLevel::normal) {
        // Under a window manager, which stacks a managed window's frame, our panels of lower
        // levels go below that frame again.
        host_->keepOnTop(managed_ && host_->desktop_.hasWindowManager() ? XCB_NONE : id_);
        return;
    }
    // The server reads the values in the order of the mask's bits, sibling before stack mode. So
    // the mode sits in `values[1]` when a sibling is named and in `values[0]` when none is.
    std::uint32_t values[2];
    std::uint16_t mask = XCB_CONFIG_WINDOW_STACK_MODE;
    if (relativeTo && *relativeTo != XCB_NONE) {
        values[0] = *relativeTo;
        values[1] = place == OrderPlace::above ? XCB_STACK_MODE_ABOVE : XCB_STACK_MODE_BELOW;
        mask |= XCB_CONFIG_WINDOW_SIBLING;
    } else if (place == OrderPlace::above && level_ < WindowLevel::normal) {
        // Below the normal level (trays behind tab bars, away placeholders): under every
        // application's window, as the system keeps such levels.
        values[0] = XCB_STACK_MODE_BELOW;
    } else if (place == OrderPlace::above) {
        // The front of the normal windows: below our windows of higher levels.
        std::optional<xcb_window_t> lowestAbove;
        {
            // The first entry of a higher level wins, which counts on `order_` running from the
            // bottom up. The lock is held for the search alone, and the id is copied out of it.
            std::lock_guard lock(host_->mutex_);
            for (const auto& s : host_->order_)
                if (s.level > level_ && s.id != id_) {
                    lowestAbove = s.id;
                    break;
                }
        }
        if (lowestAbove) {
            values[0] = *lowestAbove;
            values[1] = XCB_STACK_MODE_BELOW;
            mask |= XCB_CONFIG_WINDOW_SIBLING;
        } else {
            values[0] = XCB_STACK_MODE_ABOVE;
        }
    } else {
        values[0] = XCB_STACK_MODE_BELOW;
    }
    xcb_configure_window(c, id_, mask, values);
}

void X11Window::orderFront() {
    if (closed_) return;
    visible_ = true;
    host_->place(*this, OrderPlace::above, std::nullopt);
    restack(OrderPlace::above, std::nullopt);
    updateMapping();
    host_->x_.flush();
}

void X11Window::orderOut() {
    // A window that is not visible has nothing to take down, so a repeated call sends no requests.
    if (closed_ || !visible_) return;
    visible_ = false;
    host_->remove(id_);
    // Unmapping comes first and already gives up the keyboard of a key window. resignKey() then
    // finds `mapped_` false and only clears the key status, so the grab is not released twice.
    updateMapping();
    resignKey();
    host_->x_.flush();
}

void X11Window::order(OrderPlace place, WindowNumber relativeTo) {
    if (closed_) return;
    // No reference window, or the window itself, means the order is relative to all: above is a
    // plain orderFront(), below goes to the very back.
    if (relativeTo == 0 || relativeTo == id_) {
        if (place == OrderPlace::above) return orderFront();
        visible_ = true;
        host_->place(*this, place, std::nullopt);
        restack(place, std::nullopt);
    } else if (auto it = host_->windows_.find(static_cast<xcb_window_t>(relativeTo));
               it != host_->windows_.end()) {
        visible_ = true;
        host_->place(*this, place, it->first);
        // A hidden window of ours still sets the place in the host's order, but is not named to
        // the server as a sibling; restack() then falls back to the general place for this level.
        restack(place, it->second->isVisible() ? std::optional(it->first) : std::nullopt);
    } else {
        // A client's window: under a window manager its frame is the root's child.
        visible_ = true;
        host_->place(*this, place, std::nullopt);
        restack(place, host_->topLevelOf(static_cast<xcb_window_t>(relativeTo)));
    }
    updateMapping();
    host_->x_.flush();
}

void X11Window::setIgnoresMouse(bool ignores) {
    if (closed_ || ignores == ignoresMouse_) return;
    ignoresMouse_ = ignores;
    xcb_connection_t* c = host_->x_.raw();
    if (ignores) {
        // An empty input shape: the pointer passes through to whatever is below.
        const xcb_xfixes_region_t region = xcb_generate_id(c);
        xcb_xfixes_create_region(c, region, 0, nullptr);
        xcb_xfixes_set_window_shape_region(c, id_, XCB_SHAPE_SK_INPUT, 0, 0, region);
        xcb_xfixes_destroy_region(c, region);
    } else {
        // Giving no region removes the input shape, so the window takes the pointer over its whole
        // area again.
        xcb_xfixes_set_window_shape_region(c, id_, XCB_SHAPE_SK_INPUT, 0, 0, XCB_NONE);
    }
    host_->x_.flush();
}

void X11Window::takeKeyFromOthers() {
    // The ids are gathered first and each is looked up again, because a resign handler run by
    // loseKey() may close windows and so change `windows_` in the middle of a loop over it.
    std::vector<xcb_window_t> resigning;
    for (auto& [id, window] : host_->windows_)
        if (window != this && window->key_) resigning.push_back(id);
    for (xcb_window_t id : resigning) {
        auto it = host_->windows_.find(id);
        if (it != host_->windows_.end()) it->second->loseKey();
    }
    key_ = true;
    {
        // `ids_` repeats the key status behind the host's mutex, so it has to change together with
        // `key_`; resignKey() does the same for the way back.
        std::lock_guard lock(host_->mutex_);
        host_->ids_[id_] = true;
    }
}

void X11Window::makeKey() {
    if (closed_ || key_) return;
    takeKeyFromOthers();
    // An unmapped window only becomes key in name here; updateMapping() takes the keyboard once it
    // is shown.
    if (mapped_) {
        takeKeyboard();
        host_->x_.flush();
    }
    // The handler is copied before the call, so it may set another handler, or none, while it
    // runs.
    if (auto became = became_) became();
}

void X11Window::gainKey() {
    if (closed_ || key_) return;
    // No keyboard is asked for, unlike in makeKey(): the focus is already here, and that is what
    // led to this call.
    takeKeyFromOthers();
    if (auto became = became_) became();
}

void X11Window::loseKey() {
    if (!key_) return;
    // resignKey() stays silent, so closing or ordering out does not run the handler. It runs here,
    // after the status is already false.
    resignKey();
    if (auto resigned = resigned_) resigned();
}

bool X11Window::hasManagerTitleBar() const {
    return managed_ && managed_->titled && host_->desktop().hasWindowManager();
}

void X11Window::resignKey() {
    if (!key_) return;
    key_ = false;
    {
        std::lock_guard lock(host_->mutex_);
        host_->ids_[id_] = false;
    }
    if (mapped_) releaseKeyboard();
    host_->x_.flush();
}

void X11Window::setContent(std::shared_ptr<WindowContent> content) {
    if (closed_) return;
    // The old content is cut off first; otherwise its later changes would still mark this window
    // for display.
    if (content_) content_->setDisplayRequest({});
    content_ = std::move(content);
    if (content_ && !inputOnly_)
        content_->setDisplayRequest([weak = std::weak_ptr<X11WindowHost>(host_), id = id_] {
            if (auto host = weak.lock()) host->markForDisplay(id);
        });
    markStale();
}

void X11Window::display() {
    if (closed_ || !mapped_ || !content_ || (!stale_ && !exposed_ && !content_->needsDisplay()))
        return;
    present();
}

void X11Window::present() {
    if (closed_ || inputOnly_ || !mapped_) return;
    draw();
    host_->x_.flush();
    if (!whenPresented_.empty()) {
        // Waits until the server has handled the requests, so those told next can count on the
        // picture being there. It costs a round trip and is left out when nobody waits.
        host_->x_.sync();
        notifyPresented();
    }
}

void X11Window::whenPresented(std::function<void()> presented) {
    if (closed_) return;
    whenPresented_.push_back(std::move(presented));
    // Forces a whole put in the next cycle even if the content has nothing new. While the window
    // is unmapped the callback simply waits, until updateMapping() maps it and presents.
    markExposed();
}

void X11Window::notifyPresented() {
    // Taken out of the member before any is called: a callback that asks for whenPresented() again
    // is queued for the next picture and does not disturb this loop.
    auto waiting = std::move(whenPresented_);
    whenPresented_.clear();
    if (waiting.empty()) return;
    if (!host_->isCompositing()) {
        for (auto& presented : waiting) presented();
        return;
    }
    // The server has our picture; the compositing manager shows it with its next frame.
    host_->runtime_.mainQueue().asyncAfter(delayFromSeconds(compositorFrame),
                                           [waiting = std::move(waiting)] {
                                               for (auto& presented : waiting) presented();
                                           });
}

void X11Window::draw() {
    if (closed_ || inputOnly_ || !mapped_) return;
    // The flags are copied and cleared before rendering, so a mark set while the content draws is
    // kept for the next cycle.
    const bool stale = stale_, exposed = exposed_;
    stale_ = exposed_ = false;
    // The picture is at least 1 by 1, however small the frame: a width of 0.3 gives 1 and 200.6
    // gives 201.
    const int w = static_cast<int>(std::max(1.0, std::round(frame_.width)));
    const int h = static_cast<int>(std::max(1.0, std::round(frame_.height)));
    const std::vector<PixelRect> whole{{0, 0, w, h}};
    std::vector<PixelRect> changed;
    if (picture_.width != w || picture_.height != h) {
        picture_ = PixelBuffer(w, h, 1);
        if (content_) content_->render(picture_);
        changed = whole;
    } else if (stale || !content_) {
        // Cleared to transparent first, because the content renders over what the buffer holds and
        // old pixels would shine through.
        std::fill(picture_.bytes.begin(), picture_.bytes.end(), std::uint8_t{0});
        if (content_) content_->render(picture_);
        changed = whole;
    } else {
        // Put again whole (exposed) while the content has nothing new: nothing to draw.
        if (content_->needsDisplay() || !exposed) changed = content_->renderChanges(picture_);
        if (exposed) changed = whole;
    }
    const bool composited = host_->isCompositing();
    // What is not blended with what lies below goes over the backdrop.
    const bool overBackdrop = opaque_ || !composited;
    // A picture blended by the compositing manager and one laid over the backdrop differ in every
    // pixel that is not opaque, so a change of mode puts everything again.
    if (composited != drawnComposited_) changed = whole;
    if (changed.empty()) return;
    bool kept = false;
    std::uint8_t* out = shown_->pixels(w, h, kept);
    if (!out) return;
    // When the shared buffer did not keep the last picture, updating only the changed parts would
    // leave the rest undefined.
    if (!kept) changed = whole;

    // Nothing blends our pixels with what is below: the picture goes over the content's own
    // backdrop, opaque, cut to its rounded frame or to what is not fully clear.
    const OpaqueLook look = content_ ? content_->opaqueLook() : OpaqueLook{};
    if (!composited && !opaque_) applyShape(picture_, look);
    cairo_surface_t* target =
        cairo_image_surface_create_for_data(out, CAIRO_FORMAT_ARGB32, w, h, w * 4);
    // Both surfaces use the memory they are given without a copy, so `picture_` and `out` must not
    // be replaced before the surfaces are destroyed.
    cairo_surface_t* source = cairo_image_surface_create_for_data(
        picture_.bytes.data(), CAIRO_FORMAT_ARGB32, w, h, picture_.stride);
    cairo_t* cr = cairo_create(target);
    for (const PixelRect& r : changed) cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    cairo_clip(cr);
    // The source operator replaces what the buffer holds. Blending straight away would mix the new
    // pixels with those of the last picture.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    // At the root's depth, which has no alpha, premultiplied pixels copied as they are
    // stand over black already.
    if (overBackdrop && !(opaque_ && look.backdrop == 0)) {
        // The backdrop is 0xRRGGBB: 0xFF8000 gives red 1.0, green 128/255 and blue 0. It wipes the
        // old pixels inside the clip, and only then is the picture blended over it.
        const std::uint32_t backdrop = look.backdrop;
        cairo_set_source_rgb(cr, ((backdrop >> 16) & 0xFF) / 255.0,
                             ((backdrop >> 8) & 0xFF) / 255.0, (backdrop & 0xFF) / 255.0);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    }
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(source);
    cairo_surface_flush(target);
    cairo_surface_destroy(target);
    const bool putWhole = changed.size() == 1 && changed.front() == whole.front();
    // The empty request marks the point just before the put. An expose carrying this sequence
    // number or an earlier one is covered by the put, which is what exposedAt() checks.
    if (putWhole) wholePutAfter_ = xcb_no_operation(host_->x_.raw()).sequence;
    shown_->put(id_, gc_, depth_, changed);
    // Once a compositing manager has taken over, applyShape() finds no rectangles and removes the
    // old cut. This waits until the blended picture has been put in place of the opaque one.
    if (composited && !drawnComposited_ && !opaque_) applyShape(picture_, look);
    drawnComposited_ = composited;
}

void X11Window::applyShape(const PixelBuffer& picture, const OpaqueLook& look) {
    std::vector<xcb_rectangle_t> rects;
    // A panel faded all the way out shows nothing, whatever its look.
    if (!host_->isCompositing() && look.cornerRadius && showsAnything(picture)) {
        rects =
            roundedShape(picture.width, picture.height, *look.cornerRadius * picture.scale, look);
    } else if (!host_->isCompositing()) {
        // Runs of pixels that are not fully clear, row by row.
        bool full = true;
        // For a row of six pixels with alpha 0, 9, 9, 0, 0, 7 the first run starts at 1 and is 2
        // wide, the second starts at 5 and is 1 wide. Clear pixels at the end of a row give no run
        // but still make the window not full.
        for (int y = 0; y < picture.height; ++y) {
            const std::uint8_t* row = picture.at(0, y);
            int x = 0;
            while (x < picture.width) {
                while (x < picture.width && row[x * 4 + 3] == 0) ++x;
                const int start = x;
                while (x < picture.width && row[x * 4 + 3] != 0) ++x;
                if (x > start)
                    rects.push_back({static_cast<std::int16_t>(start), static_cast<std::int16_t>(y),
                                     static_cast<std::uint16_t>(x - start), 1});
                if (start != 0 || x != picture.width) full = false;
            }
        }
        // An empty list stands for the whole window. So a fully covered picture drops its rows,
        // and a fully clear one needs a rectangle of no size to say that nothing is shown.
        if (full)
            rects.clear();
        else if (rects.empty())
            rects.push_back({0, 0, 0, 0});  // all transparent
    }
    if (rects.size() == shape_.size() &&
        std::equal(rects.begin(), rects.end(), shape_.begin(), [](const auto& a, const auto& b) {
            return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
        }))
        return;
    // Remembered for the comparison above, which spares the server a new shape for each frame of
    // an unchanged outline.
    shape_ = rects;
    xcb_connection_t* c = host_->x_.raw();
    // The rectangles go out as sorted by row and then by column. The server may rely on that, so
    // both ways of building them must keep going from top to bottom and left to right.
    if (rects.empty())
        xcb_shape_mask(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, id_, 0, 0, XCB_NONE);
    else
        xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING,
                             XCB_CLIP_ORDERING_YX_SORTED, id_, 0, 0,
                             static_cast<std::uint32_t>(rects.size()), rects.data());
}

std::vector<xcb_rectangle_t> X11Window::roundedShape(int width, int height, double radius,
                                                     const OpaqueLook& look) {
    // Held to half the shorter side, so that opposite corners cannot overlap.
    radius = std::clamp(radius, 0.0, std::min(width, height) / 2.0);
    std::vector<xcb_rectangle_t> rows;
    if (radius < 0.5) return rows;
    // How far a corner cuts into a row at `fromEdge` pixels from the top or bottom edge:
    // the pixel is kept when its centre lies inside the arc.
    auto inset = [&](int fromEdge) {
        // For a radius of 4 the rows from the edge are cut by 2, 1, 0 and 0 pixels. In the first,
        // `dy` is 3.5, the root of 16 - 12.25 is 1.94, and 4 - 1.94 - 0.5 = 1.56 rounds up to 2.
        const double dy = radius - (fromEdge + 0.5);
        if (dy <= 0) return 0;
        return static_cast<int>(std::ceil(radius - std::sqrt(radius * radius - dy * dy) - 0.5));
    };
    for (int y = 0; y < height; ++y) {
        const int top = y, bottom = height - 1 - y;
        // A row can belong to both ends: at height 5 and radius 2.5, row 2 is near the top and the
        // bottom. Taking the larger inset keeps either corner from undoing the other.
        int left = 0, right = 0;
        if (top < radius) {
            if (look.topLeft) left = std::max(left, inset(top));
            if (look.topRight) right = std::max(right, inset(top));
        }
        if (bottom < radius) {
            if (look.bottomLeft) left = std::max(left, inset(bottom));
            if (look.bottomRight) right = std::max(right, inset(bottom));
        }
        // A 10 by 10 frame with radius 4 and all corners rounded ends as five bands: widths 6, 8,
        // 10, 8 and 6, the middle one 6 rows high.
        const int w = std::max(0, width - left - right);
        xcb_rectangle_t row{static_cast<std::int16_t>(left), static_cast<std::int16_t>(y),
                            static_cast<std::uint16_t>(w), 1};
        // Rows alike in a run become one band.
        if (!rows.empty() && rows.back().x == row.x && rows.back().width == row.width &&
            rows.back().y + rows.back().height == y)
            ++rows.back().height;
        else
            rows.push_back(row);
    }
    if (rows.size() == 1) rows.clear();  // no corner cut anything
    return rows;
}

void X11Window::close() {
    if (closed_) return;
    // Comes before `closed_` is set, because orderOut() does nothing on a closed window and the
    // host would keep it in its order.
    orderOut();
    // Still needed after orderOut(), which returns early for a window that was made key without
    // ever being shown.
    resignKey();
    closed_ = true;
    if (content_) content_->setDisplayRequest({});
    // The shared picture and the graphics context are released before the window they were used
    // with is destroyed.
    shown_.reset();
    if (gc_ != XCB_NONE) xcb_free_gc(host_->x_.raw(), gc_);
    gc_ = XCB_NONE;
    xcb_destroy_window(host_->x_.raw(), id_);
    host_->x_.flush();
    // From here the host can no longer find the window by its id, so display requests and keyboard
    // attempts still on their way end without touching it.
    host_->windows_.erase(id_);
    {
        std::lock_guard lock(host_->mutex_);
        host_->ids_.erase(id_);
    }
    host_->desktop_.setOwnWindow(id_, std::nullopt);
}

}  // namespace orvane::platform
