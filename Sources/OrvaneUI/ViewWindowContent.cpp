/*
 * Keeps a retained picture of a view tree, redraws its damaged parts and copies them to the
 * window's buffer, and routes the window's input into the same tree. Both drawing paths run redraw
 * at the buffer's size before they copy from the picture. The pressed, hovered and first-responder
 * views are raw pointers that pass through inTree before they are called, since a view can leave
 * the tree between events. The presentation scale acts only on the finished picture; the scale
 * last presented is kept apart, so that pointer positions can be mapped back through what is on
 * screen.
 */
#include "ViewWindowContent.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace orvane::ui {

ViewWindowContent::ViewWindowContent(std::shared_ptr<View> root) : root_(std::move(root)) {
    root_->setWindowContent(this);
}

ViewWindowContent::~ViewWindowContent() {
    // The root is shared and may have been given to another content since, so only a link that
    // still points here is cleared.
    if (root_->windowContent() == this) root_->setWindowContent(nullptr);
}

bool ViewWindowContent::makeFirstResponder(View* view) {
    View* old = inTree(firstResponder_);
    if (view == old && view) return true;
    // Emptied before the old view resigns, so a callback that asks for the first responder finds
    // none, and a refusal below leaves it that way. The new view is looked up only after the
    // resignation, which may itself have changed the tree.
    firstResponder_ = nullptr;
    if (old) old->resignFirstResponder();
    if (!view) return true;
    if (!inTree(view) || !view->acceptsFirstResponder() || !view->becomeFirstResponder())
        return false;
    firstResponder_ = view;
    return true;
}

bool ViewWindowContent::sendKey(const KeyEvent& event) {
    for (View* v = inTree(firstResponder_); v; v = v->superview())
        if (v->key(event)) return true;
    return keyHook_ && keyHook_(event);
}

std::vector<platform::PixelRect> ViewWindowContent::redraw(int width, int height, double scale) {
    // Taken before the cases are told apart, so that a whole redraw uses up the gathered damage
    // too and the next call does not repeat it.
    DamageRegion damage = root_->takeDamage();
    std::vector<platform::PixelRect> rects;
    if (width <= 0 || height <= 0) return rects;
    // A reused picture of the right size keeps its memory but is drawn whole, because its pixels
    // belong to other content. At another size it falls to the next case, which allocates a new
    // one.
    if (pictureReused_ && picture_.width() == width && picture_.height() == height) {
        pictureScale_ = scale;
        rects.push_back({0, 0, width, height});
    } else if (picture_.width() != width || picture_.height() != height || pictureScale_ != scale) {
        picture_ = Bitmap(width, height);
        pictureScale_ = scale;
        rects.push_back({0, 0, width, height});
    } else {
        // Whole pixels around each damaged rectangle: an edge between two pixels is drawn
        // into both.
        for (const ViewRect& r : damage.rects()) {
            // The extra pixel on each side leaves room for antialiased edges. At scale 1.5 a
            // rectangle from x 10.5 to 30.5 covers 15.75 to 45.75, which gives x0 = 15 - 1 = 14
            // and x1 = 46 + 1 = 47, so 33 pixels are redrawn. Clamping to the picture can leave
            // nothing, and such a rectangle is dropped.
            const int x0 = std::max(0, static_cast<int>(std::floor(r.x * scale)) - 1);
            const int y0 = std::max(0, static_cast<int>(std::floor(r.y * scale)) - 1);
            const int x1 = std::min(width, static_cast<int>(std::ceil(r.maxX() * scale)) + 1);
            const int y1 = std::min(height, static_cast<int>(std::ceil(r.maxY() * scale)) + 1);
            if (x1 > x0 && y1 > y0) rects.push_back({x0, y0, x1 - x0, y1 - y0});
        }
        // No damage falls inside the picture: it stays as it is, and the empty answer tells
        // renderChanges that there are no new pixels.
        if (rects.empty()) return rects;
    }
    pictureReused_ = false;
    DamageRegion clip;
    Canvas canvas(picture_);
    cairo_t* cr = canvas.cairo();
    // The rectangles gather in one path, so the cairo clip is their union. It is in pixels and
    // must be set before the canvas is scaled; `clip` carries the same areas in view units for
    // renderTree.
    for (const auto& r : rects) {
        cairo_rectangle(cr, r.x, r.y, r.width, r.height);
        clip.add({r.x / scale, r.y / scale, r.width / scale, r.height / scale});
    }
    cairo_clip(cr);
    // Old pixels are cleared first, since translucent views would otherwise build up over their
    // own earlier drawing. Save and restore keep the clear operator away from what the views draw.
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_restore(cr);
    canvas.scale(scale, scale);
    root_->renderTree(canvas, &clip);
    return rects;
}

Bitmap ViewWindowContent::takePicture() {
    Bitmap picture = std::move(picture_);
    // An empty picture with scale 0 makes the next redraw allocate and draw whole, even if the
    // window has kept its size.
    picture_ = Bitmap();
    pictureScale_ = 0;
    return picture;
}

void ViewWindowContent::reusePicture(Bitmap picture) {
    picture_ = std::move(picture);
    pictureScale_ = 0;
    pictureReused_ = !picture_.empty();
}

void ViewWindowContent::setPresentationScale(double scale) {
    // The scale is later a divisor in shownAt and a cairo scale factor, so zero, negative and
    // non-finite values become 1.
    if (!std::isfinite(scale) || scale <= 0) scale = 1;
    if (scale == presentationScale_) return;
    presentationScale_ = scale;
    // Called through a local copy, which stays alive even if the call replaces displayRequest_.
    if (auto request = displayRequest_) request();
}

void ViewWindowContent::present(platform::PixelBuffer& buffer) {
    // Recorded even when there is no picture yet, so that needsDisplay stops asking on account of
    // the scale.
    presentedScale_ = presentationScale_;
    if (picture_.empty()) return;
    if (presentationScale_ == 1) {
        // Copied row by row because the two strides may differ; a pixel takes 4 bytes.
        for (int y = 0; y < buffer.height; ++y)
            std::memcpy(buffer.bytes.data() +
                            static_cast<std::size_t>(y) * static_cast<std::size_t>(buffer.stride),
                        picture_.data() + static_cast<std::size_t>(y) *
                                              static_cast<std::size_t>(picture_.stride()),
                        static_cast<std::size_t>(buffer.width) * 4);
        return;
    }
    cairo_surface_t* target = cairo_image_surface_create_for_data(
        buffer.bytes.data(), CAIRO_FORMAT_ARGB32, buffer.width, buffer.height, buffer.stride);
    cairo_surface_t* source =
        cairo_image_surface_create_for_data(picture_.data(), CAIRO_FORMAT_ARGB32, picture_.width(),
                                            picture_.height(), picture_.stride());
    cairo_t* cr = cairo_create(target);
    // Cairo applies the last transform first: move the centre to the origin, scale, move back. In
    // a buffer 200 wide at scale 0.5, x 0 lands on 50 and x 200 on 150.
    const double cx = buffer.width / 2.0, cy = buffer.height / 2.0;
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, presentationScale_, presentationScale_);
    cairo_translate(cr, -cx, -cy);
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    // Everything outside the scaled picture becomes clear.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(source);
    // Makes cairo finish any pending drawing into the buffer's bytes before the surface goes.
    cairo_surface_flush(target);
    cairo_surface_destroy(target);
}

void ViewWindowContent::render(platform::PixelBuffer& buffer) {
    // The redraw may be partial, but the whole picture is copied, so the buffer may hold anything
    // beforehand. renderChanges instead relies on the buffer still holding the previous picture.
    redraw(buffer.width, buffer.height, buffer.scale);
    present(buffer);
}

std::vector<platform::PixelRect> ViewWindowContent::renderChanges(platform::PixelBuffer& buffer) {
    auto rects = redraw(buffer.width, buffer.height, buffer.scale);
    // Going back to scale 1 also takes this path once: the buffer still holds scaled pixels, so
    // copying only the damage would leave the rest of them behind.
    if (presentationScale_ != 1 || presentedScale_ != 1) {
        // A scaled picture moves every pixel: it goes out whole.
        if (rects.empty() && presentationScale_ == presentedScale_) return rects;
        present(buffer);
        return {{0, 0, buffer.width, buffer.height}};
    }
    for (const auto& r : rects)
        for (int y = r.y; y < r.y + r.height; ++y)
            std::memcpy(
                buffer.bytes.data() +
                    static_cast<std::size_t>(y) * static_cast<std::size_t>(buffer.stride) +
                    static_cast<std::size_t>(r.x) * 4,
                picture_.data() +
                    static_cast<std::size_t>(y) * static_cast<std::size_t>(picture_.stride()) +
                    static_cast<std::size_t>(r.x) * 4,
                static_cast<std::size_t>(r.width) * 4);
    return rects;
}

platform::OpaqueLook ViewWindowContent::opaqueLook() const {
    // The colour that fills the window: the root's, or that of a view right below it that
    // covers it all (a backdrop view), if it shows; else the root's own however faint.
    const View& root = *root_;
    auto shows = [](const View& v) {
        return v.layer().backgroundColor && v.layer().backgroundColor->alpha >= 0.1;
    };
    const View* chosen = shows(root) ? &root : nullptr;
    // Runs only if the root itself does not show, and stops at the first child that does. Child
    // frames are measured in the root's space, so covering means reaching from 0 to the root's
    // width and height.
    for (std::size_t i = 0; !chosen && i < root.subviews().size(); ++i) {
        const View& child = *root.subviews()[i];
        const ViewRect f = child.frame();
        if (shows(child) && !child.isHidden() && f.x <= 0 && f.y <= 0 &&
            f.maxX() >= root.frame().width && f.maxY() >= root.frame().height)
            chosen = &child;
    }
    const auto& rootBackground = root.layer().backgroundColor;
    // Any alpha above zero gives the window its shape, a lower bar than the 0.1 that `shows` asks
    // of a backdrop colour.
    const bool rootFills = rootBackground && rootBackground->alpha > 0;
    if (!chosen && rootFills) chosen = &root;
    platform::OpaqueLook look;
    if (chosen) {
        const Color& c = *chosen->layer().backgroundColor;
        auto channel = [](double v) {
            return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
        };
        // Packed as red, green, blue from the high byte down, with alpha left out: 0.11, 0.11,
        // 0.12 become 28, 28, 31, that is 0x1C1C1F.
        look.backdrop = channel(c.red) << 16 | channel(c.green) << 8 | channel(c.blue);
    }
    if (rootFills) {
        const Layer& layer = root.layer();
        look.cornerRadius = layer.cornerRadius;
        // The corner bits name y-up corners; a flipped root has its min-y at the top.
        const bool flipped = root.isFlipped();
        auto has = [&](unsigned bit) { return (layer.maskedCorners & bit) != 0; };
        look.topLeft = has(flipped ? Corner::minXMinY : Corner::minXMaxY);
        look.topRight = has(flipped ? Corner::maxXMinY : Corner::maxXMaxY);
        look.bottomLeft = has(flipped ? Corner::minXMaxY : Corner::minXMinY);
        look.bottomRight = has(flipped ? Corner::maxXMaxY : Corner::maxXMinY);
    }
    return look;
}

ViewPoint ViewWindowContent::shownAt(const platform::ScreenPoint& location) const {
    const ViewPoint p{location.x, location.y};
    if (presentedScale_ == 1) return p;
    // The picture on screen is scaled about the window's centre: a press lands on what it shows.
    const ViewRect& frame = root_->frame();
    // Undoes the transform in present, with the scale on screen rather than one set but not yet
    // shown. In a frame 200 wide at x 0 and scale 0.5, a press at 150 maps to 100 + 50 / 0.5 =
    // 200.
    const double cx = frame.x + frame.width / 2, cy = frame.y + frame.height / 2;
    return {cx + (p.x - cx) / presentedScale_, cy + (p.y - cy) / presentedScale_};
}

bool ViewWindowContent::handle(const platform::InputEvent& event) {
    using T = platform::InputEvent::Type;
    if (eventWatcher_) eventWatcher_(event);
    MouseEvent::Kind kind;
    int button = 0;
    // Left-button events keep 0, and so do moves, which have no button.
    switch (event.type) {
        case T::rightMouseDown:
        case T::rightMouseUp:
        case T::rightMouseDragged:
            button = 1;
            break;
        case T::otherMouseDown:
        case T::otherMouseUp:
        case T::otherMouseDragged:
            button = 2;
            break;
        default:
            break;
    }
    switch (event.type) {
        case T::leftMouseDown:
        case T::rightMouseDown:
        case T::otherMouseDown:
            kind = MouseEvent::Kind::down;
            break;
        case T::leftMouseUp:
        case T::rightMouseUp:
        case T::otherMouseUp:
            kind = MouseEvent::Kind::up;
            break;
        case T::leftMouseDragged:
        case T::rightMouseDragged:
        case T::otherMouseDragged:
            kind = MouseEvent::Kind::dragged;
            break;
        case T::mouseMoved:
            kind = MouseEvent::Kind::moved;
            break;
        case T::mouseExited:
            hover(nullptr, shownAt(event.location), event);
            return true;
        case T::keyDown:
        case T::keyUp:
            return sendKey(
                {event.type == T::keyDown, event.keyCode, event.characters, event.modifiers});
        case T::scrollWheel: {
            const ViewPoint p = shownAt(event.location);
            // Each view on the way up gets the point through its own convert, so the event is
            // built anew for each.
            for (View* v = root_->hitTest(p); v; v = v->superview())
                if (v->scrollWheel({MouseEvent::Kind::moved, v->convert(p, nullptr), 0,
                                    event.modifiers, 0, event.deltaX, event.deltaY}))
                    return true;
            return false;
        }
        default:
            return false;
    }
    const ViewPoint p = shownAt(event.location);
    View* hit = root_->hitTest(p);
    if (kind == MouseEvent::Kind::moved || kind == MouseEvent::Kind::dragged) {
        // Hover belongs to the nearest view with a tracking area, so moving between its plain
        // subviews sends no exit or enter. Drags update it too, even while another view holds the
        // press.
        View* tracked = hit;
        while (tracked && tracked->trackingAreas().empty()) tracked = tracked->superview();
        hover(tracked, p, event);
    }
    // A new press is always hit-tested. Other events go to the view holding the press and stop
    // there, whatever it answers; if it has left the tree, they go by the pointer instead.
    if (kind != MouseEvent::Kind::down) {
        if (View* held = inTree(pressed_)) {
            // Cleared before the view hears of the release, so its handler already runs with no
            // press held.
            if (kind == MouseEvent::Kind::up) pressed_ = nullptr;
            return held->mouse(
                {kind, held->convert(p, nullptr), event.clickCount, event.modifiers, button});
        }
    }
    for (View* v = hit; v; v = v->superview()) {
        MouseEvent e{kind, v->convert(p, nullptr), event.clickCount, event.modifiers, button};
        if (v->mouse(e)) {
            if (kind == MouseEvent::Kind::down) pressed_ = v;
            return true;
        }
    }
    return false;
}

View* ViewWindowContent::inTree(View* view) const {
    if (!view) return nullptr;
    // Walk down from the root: a view taken out of the tree may be gone.
    std::vector<View*> stack{root_.get()};
    while (!stack.empty()) {
        View* v = stack.back();
        stack.pop_back();
        // Only addresses are compared: `view` is not dereferenced, as it may already be destroyed.
        if (v == view) return v;
        for (const auto& child : v->subviews()) stack.push_back(child.get());
    }
    return nullptr;
}

void ViewWindowContent::hover(View* view, ViewPoint p, const platform::InputEvent& event) {
    View* old = inTree(hovered_);
    if (old == view) return;
    // Set before either view is told, so an event raised from their handlers sees the new state.
    // The old view hears its exit before the new one its entry.
    hovered_ = view;
    if (old) old->mouse({MouseEvent::Kind::exited, old->convert(p, nullptr), 0, event.modifiers});
    if (view)
        view->mouse({MouseEvent::Kind::entered, view->convert(p, nullptr), 0, event.modifiers});
}

}  // namespace orvane::ui
