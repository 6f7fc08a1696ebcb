/*
 * Keeps a tree of views, records what has changed in it and paints it through cairo. Setters store
 * a value and mark the view, and the marks run up the superview links to the root, whose display
 * request is then called. A gathering pass walks down from the root, turns marks and moved
 * pictures into damage in the root's drawing space, and refreshes the extent stored in the views
 * it visits. Rendering walks the same tree from back to front and can skip subviews whose extent
 * misses a given region, so a gathering has to come before such a partial render. Geometry passes
 * through one conversion from y-up or flipped frames to a top-left drawing space, which gathering,
 * cover tests and painting share.
 */
#include "View.h"

#include <algorithm>
#include <cmath>

namespace orvane::ui {

View::View(ViewRect frame) : frame_(frame) {}

// Subviews are shared and may outlive this view; with the link cleared they become roots of their
// own instead of pointing at freed memory.
View::~View() {
    for (auto& child : subviews_) child->superview_ = nullptr;
}

void View::setFrame(const ViewRect& frame) {
    if (frame == frame_) return;
    const double oldWidth = frame_.width, oldHeight = frame_.height;
    // Taken before `frame_` changes. In a y-up superview the place also depends on the height: in
    // one 100 high, a view at y 10 growing from 20 to 30 high moves its top from 70 to 60.
    const ViewRect oldPlace = superview_ ? superview_->frameInDrawingSpace(*this) : ViewRect{};
    frame_ = frame;
    // Runs after `frame_` is replaced, because the shares are worked out from the new size less
    // the old one passed in.
    if (oldWidth != frame.width || oldHeight != frame.height) resizeSubviews(oldWidth, oldHeight);
    // A holder of subviews that keeps its top-left shows nothing new itself: the subviews
    // that moved marked their own places (its extent is gathered again all the same).
    const ViewRect place = superview_ ? superview_->frameInDrawingSpace(*this) : ViewRect{};
    const bool layerShowsNothing = !layer_.backgroundColor && layer_.borderWidth <= 0 &&
                                   !layer_.contents && !layer_.masksToBounds && !layer_.mask &&
                                   layer_.transform.isIdentity();
    // `flipped_` matters here: in a y-up view the subviews' places are measured from the height,
    // so a height change would shift them without any `setFrame` of their own to mark them.
    if (drawsNothingItself_ && flipped_ && superview_ && layerShowsNothing &&
        place.x == oldPlace.x && place.y == oldPlace.y) {
        markSubtreeDirty();
        return;
    }
    // The old and the new place are redrawn; the superview's own picture did not change.
    setNeedsDisplay();
}

// The origin is subtracted from every subview's place, so a change shifts the whole content and
// the whole view is marked.
void View::setBoundsOrigin(ViewPoint origin) {
    if (origin == boundsOrigin_) return;
    boundsOrigin_ = origin;
    setNeedsDisplay();
}

void View::setFlipped(bool flipped) {
    if (flipped == flipped_) return;
    flipped_ = flipped;
    setNeedsDisplay();
}

void View::setHidden(bool hidden) {
    if (hidden == hidden_) return;
    hidden_ = hidden;
    setNeedsDisplay();
}

void View::setAlpha(double alpha) {
    // Clamped before the comparison, so setting 1.5 on a view at alpha 1 counts as no change and
    // asks for no redraw.
    alpha = std::clamp(alpha, 0.0, 1.0);
    if (alpha == alpha_) return;
    alpha_ = alpha;
    setNeedsDisplay();
}

// The layer is not compared before and after: a `change` that alters nothing still costs a full
// redraw of the view.
void View::updateLayer(const std::function<void(Layer&)>& change) {
    change(layer_);
    setNeedsDisplay();
}

// A null view or the view itself is ignored. Adding a view that is already a subview here takes it
// out first, which moves it to the front.
void View::addSubview(std::shared_ptr<View> view) {
    if (!view || view.get() == this) return;
    auto keep = view;  // the old superview may hold the last reference
    view->removeFromSuperview();
    view->superview_ = this;
    subviews_.push_back(std::move(keep));
    // Marked after the link is set, so that the request reaches the new root and the view's first
    // gathering measures its whole subtree afresh.
    view->setNeedsDisplay();
}

void View::removeFromSuperview() {
    View* parent = superview_;
    if (!parent) return;
    superview_ = nullptr;
    auto& list = parent->subviews_;
    std::shared_ptr<View> self;
    auto it =
        std::find_if(list.begin(), list.end(), [&](const auto& v) { return v.get() == this; });
    if (it != list.end()) {
        self = std::move(*it);  // keep this view alive until the list no longer names it
        list.erase(it);
    }
    // What it covered is redrawn without it; its extent means nothing in another tree.
    parent->root().damage_.add(drawnExtent_);
    drawnExtent_ = {};
    parent->markSubtreeDirty();
}

View& View::root() {
    View* v = this;
    while (v->superview_) v = v->superview_;
    return *v;
}

ViewWindowContent* View::windowContent() const {
    const View* v = this;
    while (v->superview_) v = v->superview_;
    return v->windowContent_;
}

// Intersects the bounds with what the direct superview reports. When the two do not meet, the
// result has zero width or height rather than a negative one.
ViewRect View::visibleRect() const {
    const ViewRect b = bounds();
    if (!superview_) return b;
    auto shown = superview_->visibleRectOf(*this);
    if (!shown) return b;
    const double x0 = std::max(b.x, shown->x), y0 = std::max(b.y, shown->y);
    const double x1 = std::min(b.maxX(), shown->maxX()), y1 = std::min(b.maxY(), shown->maxY());
    return {x0, y0, std::max(0.0, x1 - x0), std::max(0.0, y1 - y0)};
}

// Depth first, this view before its subviews and those from back to front; the first match wins
// when identifiers repeat.
View* View::findByIdentifier(const std::string& identifier) {
    if (identifier_ == identifier) return this;
    for (auto& child : subviews_)
        if (View* found = child->findByIdentifier(identifier)) return found;
    return nullptr;
}

// When the flips differ, y is measured back from the frame's far edge. For a y-up view at y 10, 50
// high, in a flipped superview, the point y 20 becomes 60 - 20 = 40. A root counts as lying in a
// y-up space.
ViewPoint View::toSuperview(ViewPoint p) const {
    const bool superFlipped = superview_ ? superview_->flipped_ : false;
    const double x = frame_.x + (p.x - boundsOrigin_.x);
    const double dy = p.y - boundsOrigin_.y;
    return {x, flipped_ == superFlipped ? frame_.y + dy : frame_.maxY() - dy};
}

// The inverse of `toSuperview`: in the same example, 40 gives 60 - 40 = 20 again. The two must be
// changed together, or `convert` and `hitTest` drift apart.
ViewPoint View::fromSuperview(ViewPoint p) const {
    const bool superFlipped = superview_ ? superview_->flipped_ : false;
    const double x = p.x - frame_.x + boundsOrigin_.x;
    const double dy = flipped_ == superFlipped ? p.y - frame_.y : frame_.maxY() - p.y;
    return {x, dy + boundsOrigin_.y};
}

ViewPoint View::convert(ViewPoint p, const View* other) const {
    // Up from `other` to the window's content space, then down to this view.
    for (const View* v = other; v; v = v->superview_) p = v->toSuperview(p);
    // The links lead upwards but the way down starts at the root, so the chain is gathered first
    // and walked in reverse.
    std::vector<const View*> chain;
    for (const View* v = this; v; v = v->superview_) chain.push_back(v);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) p = (*it)->fromSuperview(p);
    return p;
}

// The frame is tested before the subviews, so a part of a subview that sticks out of this frame
// takes no hits. A view that ignores hits shuts out its whole subtree too.
View* View::hitTest(ViewPoint p) {
    if (hidden_ || ignoresHits_ || !frame_.contains(p.x, p.y)) return nullptr;
    const ViewPoint local = fromSuperview(p);
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it)
        if (View* hit = (*it)->hitTest(local)) return hit;
    return this;
}

// Cursor rects win over tracking areas, and later entries win within both lists. An area without a
// cursor is passed over, so it does not hide the cursor of an earlier area.
std::optional<std::string> View::cursorAt(ViewPoint p) const {
    for (auto it = cursorRects_.rbegin(); it != cursorRects_.rend(); ++it)
        if (it->first.contains(p.x, p.y)) return it->second;
    for (auto it = trackingAreas_.rbegin(); it != trackingAreas_.rend(); ++it)
        if (!it->cursor.empty() && it->rect.contains(p.x, p.y)) return it->cursor;
    return std::nullopt;
}

void View::draw(Canvas&) {}

void View::setNeedsDisplay() {
    needsDisplay_ = true;
    // The whole view now covers them; rectangles are kept just while `needsDisplay_` is false.
    dirtyRects_.clear();
    markSubtreeDirty();
}

// An empty rectangle is ignored and raises no display request. On a view already marked whole
// nothing is stored, but the request still goes out.
void View::setNeedsDisplay(const ViewRect& rect) {
    if (rect.width <= 0 || rect.height <= 0) return;
    if (!needsDisplay_) {
        // Converted at once to the drawing space: in a y-up view 100 high, a rectangle at y 10, 20
        // high, is stored at 100 - 10 - 20 = 70. It stays right until gathered, because a change
        // of origin, flip or y-up height marks the whole view and drops it.
        const double x = rect.x - boundsOrigin_.x, dy = rect.y - boundsOrigin_.y;
        dirtyRects_.push_back(
            {x, flipped_ ? dy : frame_.height - dy - rect.height, rect.width, rect.height});
        // Many small marks between two redraws: the whole view is as cheap.
        if (dirtyRects_.size() > DamageRegion::maxRects) {
            needsDisplay_ = true;
            dirtyRects_.clear();
        }
    }
    markSubtreeDirty();
}

// A negative scale swaps the edges, hence the minimum and the absolute size: with scale -1 and
// offset 100, a span from 10 to 30 maps to 90 and 70, giving x 70 and width 20.
ViewRect View::Placement::map(const ViewRect& r) const {
    const double x0 = scaleX * r.x + offsetX, x1 = scaleX * r.maxX() + offsetX;
    const double y0 = scaleY * r.y + offsetY, y1 = scaleY * r.maxY() + offsetY;
    return {std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0)};
}

View::Placement View::placementOf(const View& child, const Placement& mine) const {
    // As `renderTree` draws it: moved to its frame, then its layer transform about its centre.
    const ViewRect at = frameInDrawingSpace(child);
    const LayerTransform& t = child.layer_.transform;
    const double cx = at.width / 2, cy = at.height / 2;
    // The centre stays put while the size scales: a child at x 20, 100 wide, at scale 0.5 starts
    // at 20 + 50 - 25 = 45 and ends at 95, around the same centre 70. This must match the matrix
    // calls in `renderTree`, or the damage misses the picture.
    return {mine.scaleX * t.scaleX, mine.scaleY * t.scaleY,
            mine.offsetX + mine.scaleX * (at.x + cx + t.translateX - t.scaleX * cx),
            mine.offsetY + mine.scaleY * (at.y + cy + t.translateY - t.scaleY * cy)};
}

// The same test that makes `renderTree` skip a subtree, so a view that paints nothing also has an
// empty extent.
bool View::shows() const {
    return !hidden_ && alpha_ * layer_.opacity > 0;
}

ViewRect View::ownPaint() const {
    // Antialiased edges and text reach a little past the bounds.
    constexpr double margin = 2;
    ViewRect paint{-margin, -margin, frame_.width + 2 * margin, frame_.height + 2 * margin};
    const Shadow& s = layer_.shadow;
    if (s.opacity > 0)
        paint = unionRect(paint, {s.offsetX - s.radius - margin, -s.offsetY - s.radius - margin,
                                  frame_.width + 2 * (s.radius + margin),
                                  frame_.height + 2 * (s.radius + margin)});
    return paint;
}

// The marks are cleared even when the view does not show. Its subviews are then left as they are;
// showing it again marks it whole, and this walk reaches them.
ViewRect View::measure(const Placement& placement) {
    needsDisplay_ = false;
    subtreeDirty_ = false;
    dirtyRects_.clear();
    if (!shows()) return drawnExtent_ = {};
    ViewRect extent = placement.map(ownPaint());
    for (auto& child : subviews_)
        extent = unionRect(extent, child->measure(placementOf(*child, placement)));
    return drawnExtent_ = extent;
}

void View::collect(const Placement& placement, DamageRegion& region) {
    // A view that was a root earlier may bring damage of its own into this tree. On the current
    // root this empties the store as well, and `collectDamage` puts the result back.
    if (!damage_.empty()) {
        region.add(damage_);
        damage_.clear();
    }
    if (needsDisplay_) {
        // The old extent must be added first, because `measure` overwrites it. Together they cover
        // where the picture was and where it is now.
        region.add(drawnExtent_);
        region.add(measure(placement));
        return;
    }
    // Clean subtrees cost nothing here. This relies on `markSubtreeDirty` marking every ancestor:
    // one left unmarked would hide the changes below it.
    if (!subtreeDirty_) return;
    subtreeDirty_ = false;
    if (!shows()) {
        dirtyRects_.clear();
        return;
    }
    for (const ViewRect& r : dirtyRects_) region.add(placement.map(r));
    dirtyRects_.clear();
    // Gathered again even if this view did not change, since a subview may have moved or grown and
    // `renderTree` skips views by this extent.
    ViewRect extent = placement.map(ownPaint());
    for (auto& child : subviews_) {
        child->collect(placementOf(*child, placement), region);
        // A clean subview returned at once, and its stored extent still holds: a change to this
        // view's own placement would have taken the `measure` path above.
        extent = unionRect(extent, child->drawnExtent_);
    }
    drawnExtent_ = extent;
}

void View::collectDamage() {
    DamageRegion region;
    const LayerTransform& t = layer_.transform;
    const double cx = frame_.width / 2, cy = frame_.height / 2;
    // A root is placed by its layer transform alone; its frame's origin plays no part, just as in
    // `renderTree`.
    collect(
        {t.scaleX, t.scaleY, cx + t.translateX - t.scaleX * cx, cy + t.translateY - t.scaleY * cy},
        region);
    // Added rather than assigned, so that damage not yet taken adds up over several gatherings.
    damage_.add(region);
}

DamageRegion View::takeDamage() {
    collectDamage();
    DamageRegion taken = std::move(damage_);
    // A moved-from region has no state to rely on, so it is emptied explicitly before the next
    // gathering.
    damage_.clear();
    return taken;
}

void View::markSubtreeDirty() {
    // A view already marked may have clean ancestors (a subtree moved in): all are marked.
    View* top = this;
    top->subtreeDirty_ = true;
    while (top->superview_) {
        top = top->superview_;
        top->subtreeDirty_ = true;
    }
    // Asked of the topmost view alone; a request set on a view that has since gained a superview
    // is not called.
    if (top->displayRequest_) top->displayRequest_();
}

void View::resizeSubviews(double oldWidth, double oldHeight) {
    const double dw = frame_.width - oldWidth, dh = frame_.height - oldHeight;
    // Shares `delta` among the flexible parts in proportion to their sizes (equally when all
    // are zero); returns the new (leading margin, size).
    auto share = [](double lead, double size, double trail, bool fLead, bool fSize, bool fTrail,
                    double delta) {
        // Margins 10 and 10 around a size of 30, with size and trailing margin flexible and 20 to
        // share: the total is 40, the size gains 15 and the trailing margin 5. The new trailing
        // margin is not returned, as it follows from the other two.
        const double total = (fLead ? lead : 0) + (fSize ? size : 0) + (fTrail ? trail : 0);
        const int count = int(fLead) + int(fSize) + int(fTrail);
        // With no flexible part on this axis the leading margin and size stay, and the far side
        // takes up the change.
        if (count == 0) return std::pair{lead, size};
        auto part = [&](bool flexible, double value) {
            if (!flexible) return 0.0;
            return total > 0 ? delta * value / total : delta / count;
        };
        return std::pair{lead + part(fLead, lead), std::max(0.0, size + part(fSize, size))};
    };
    for (auto& child : subviews_) {
        const unsigned m = child->autoresizing_;
        if (m == Autoresizing::none) continue;
        ViewRect f = child->frame_;
        // The trailing margin comes from the old width, because `frame_` already holds the new
        // one.
        auto [x, w] = share(f.x, f.width, oldWidth - f.maxX(), m & Autoresizing::minXMargin,
                            m & Autoresizing::width, m & Autoresizing::maxXMargin, dw);
        // The margins' names follow the y-up space; in a flipped superview min-y is the top.
        auto [y, h] = share(f.y, f.height, oldHeight - f.maxY(), m & Autoresizing::minYMargin,
                            m & Autoresizing::height, m & Autoresizing::maxYMargin, dh);
        // Goes through `setFrame`, so the change passes on down the tree by the same rules, and a
        // frame that stays equal ends it there.
        child->setFrame({x, y, w, h});
    }
}

// The one place where frames become top-left positions. In a y-up view 200 high with origin y 50,
// a child at y 80, 30 high, lands at 200 - 30 - 30 = 140.
ViewRect View::frameInDrawingSpace(const View& child) const {
    const ViewRect f = child.frame_;
    const double x = f.x - boundsOrigin_.x;
    const double y =
        flipped_ ? f.y - boundsOrigin_.y : frame_.height - (f.y - boundsOrigin_.y) - f.height;
    return {x, y, f.width, f.height};
}

namespace {

void cornerPath(cairo_t* cr, const ViewRect& r, double radius, unsigned corners, bool flipped) {
    // Besides limiting the radius to half the shorter side, this turns a negative one into square
    // corners, which a border on a layer without rounding passes in.
    radius = std::clamp(radius, 0.0, std::min(r.width, r.height) / 2);
    // In the drawing space the top is min-y only for flipped views; map the corner bits.
    auto has = [&](bool top, bool left) {
        const bool minY = flipped ? top : !top;
        const unsigned bit = left ? (minY ? Corner::minXMinY : Corner::minXMaxY)
                                  : (minY ? Corner::maxXMinY : Corner::maxXMaxY);
        return (corners & bit) != 0 && radius > 0;
    };
    // Without a new sub-path, the first arc would be joined by a line to any current point left in
    // the path.
    cairo_new_sub_path(cr);
    const double pi = M_PI;
    if (has(true, false))
        cairo_arc(cr, r.maxX() - radius, r.y + radius, radius, -pi / 2, 0);
    else
        cairo_move_to(cr, r.maxX(), r.y);
    if (has(false, false))
        cairo_arc(cr, r.maxX() - radius, r.maxY() - radius, radius, 0, pi / 2);
    else
        cairo_line_to(cr, r.maxX(), r.maxY());
    if (has(false, true))
        cairo_arc(cr, r.x + radius, r.maxY() - radius, radius, pi / 2, pi);
    else
        cairo_line_to(cr, r.x, r.maxY());
    if (has(true, true))
        cairo_arc(cr, r.x + radius, r.y + radius, radius, pi, 3 * pi / 2);
    else
        cairo_line_to(cr, r.x, r.y);
    cairo_close_path(cr);
}

// Picture of 200 by 100 in a 100 by 100 view: the scales are 0.5 and 1. Aspect takes 0.5 and gives
// 100 by 50 at y 25; aspect fill takes 1 and gives 200 by 100 at x -50. Contents without a size
// fall back to the full box.
ViewRect gravityRect(const Layer& layer, double width, double height) {
    const ViewRect full{0, 0, width, height};
    if (!layer.contents) return full;
    const double iw = layer.contents->width() * layer.contentsRect.width;
    const double ih = layer.contents->height() * layer.contentsRect.height;
    if (iw <= 0 || ih <= 0) return full;
    switch (layer.contentsGravity) {
        case ContentsGravity::resize:
            return full;
        case ContentsGravity::center:
            return {(width - iw) / 2, (height - ih) / 2, iw, ih};
        case ContentsGravity::resizeAspect:
        case ContentsGravity::resizeAspectFill: {
            const double sx = width / iw, sy = height / ih;
            const double s = layer.contentsGravity == ContentsGravity::resizeAspect
                                 ? std::min(sx, sy)
                                 : std::max(sx, sy);
            return {(width - iw * s) / 2, (height - ih * s) / 2, iw * s, ih * s};
        }
    }
    return full;
}

/// Adds the whole device pixels inside `r`, given in the user space of `m` (which neither
/// rotates nor shears).
void addInnerPixels(const cairo_matrix_t& m, const ViewRect& r, cairo_region_t* into) {
    if (r.width <= 0 || r.height <= 0) return;
    double x0 = m.xx * r.x + m.x0, x1 = m.xx * r.maxX() + m.x0;
    double y0 = m.yy * r.y + m.y0, y1 = m.yy * r.maxY() + m.y0;
    // A mirrored matrix swaps the edges, so they are put in order before rounding inwards.
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    // Cairo rounds coordinates to 1/256 of a pixel: an edge just past a pixel's border
    // leaves that pixel partly uncovered.
    constexpr double slack = 1.0 / 64, limit = 1 << 30;
    x0 = std::ceil(std::max(x0 + slack, -limit)), x1 = std::floor(std::min(x1 - slack, limit));
    y0 = std::ceil(std::max(y0 + slack, -limit)), y1 = std::floor(std::min(y1 - slack, limit));
    if (x1 <= x0 || y1 <= y0) return;
    const cairo_rectangle_int_t pixels{static_cast<int>(x0), static_cast<int>(y0),
                                       static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
    cairo_region_union_rectangle(into, &pixels);
}

/// Adds the part of a box rounded by `radius` that no corner cuts: its two cross bars.
void addCross(const cairo_matrix_t& m, const ViewRect& box, double radius, cairo_region_t* into) {
    radius = std::clamp(radius, 0.0, std::min(box.width, box.height) / 2);
    addInnerPixels(m, {box.x + radius, box.y, box.width - 2 * radius, box.height}, into);
    if (radius > 0)
        addInnerPixels(m, {box.x, box.y + radius, box.width, box.height - 2 * radius}, into);
}

/// Clips to the current clip less `covered` (device pixels); false when nothing is left.
bool clipOutside(cairo_t* cr, const cairo_region_t* covered) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    // The region is in device pixels, so the clip is built under the identity matrix. Restoring
    // the matrix later does not move a clip already set.
    cairo_identity_matrix(cr);
    double x0, y0, x1, y1;
    cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
    const cairo_rectangle_int_t all{static_cast<int>(std::floor(x0)),
                                    static_cast<int>(std::floor(y0)),
                                    static_cast<int>(std::ceil(x1) - std::floor(x0)),
                                    static_cast<int>(std::ceil(y1) - std::floor(y0))};
    cairo_region_t* left = cairo_region_create_rectangle(&all);
    cairo_region_subtract(left, covered);
    const int count = cairo_region_num_rectangles(left);
    cairo_new_path(cr);
    for (int i = 0; i < count; ++i) {
        cairo_rectangle_int_t r;
        cairo_region_get_rectangle(left, i, &r);
        cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    }
    cairo_region_destroy(left);
    if (count > 0) cairo_clip(cr);
    cairo_set_matrix(cr, &m);
    return count > 0;
}

}  // namespace

// Adds nothing in doubtful cases, since views below are not painted where this claims cover.
// Contents, borders and what `draw` paints are not counted, just opaque backgrounds whose view
// made the promise.
void View::addOpaqueCover(const cairo_matrix_t& at, cairo_region_t* into) const {
    if (hidden_ || alpha_ * layer_.opacity < 1 || layer_.mask) return;
    const ViewRect box{0, 0, frame_.width, frame_.height};
    cairo_matrix_t m = at;
    if (!layer_.transform.isIdentity()) {
        const auto& t = layer_.transform;
        cairo_matrix_translate(&m, box.width / 2 + t.translateX, box.height / 2 + t.translateY);
        cairo_matrix_scale(&m, t.scaleX, t.scaleY);
        cairo_matrix_translate(&m, -box.width / 2, -box.height / 2);
    }
    // Under rotation or shear a box no longer maps to a rectangle of pixels; the subviews inherit
    // the matrix, so they are left out too.
    if (m.xy != 0 || m.yx != 0) return;
    if (coversBelow_ && layer_.backgroundColor && layer_.backgroundColor->alpha >= 1)
        addCross(m, box, layer_.cornerRadius, into);
    if (subviews_.empty()) return;
    // What the subviews cover counts only inside this view's clip.
    cairo_region_t* below = layer_.masksToBounds ? cairo_region_create() : into;
    for (const auto& child : subviews_) {
        const ViewRect f = frameInDrawingSpace(*child);
        cairo_matrix_t c = m;
        cairo_matrix_translate(&c, f.x, f.y);
        child->addOpaqueCover(c, below);
    }
    if (below != into) {
        cairo_region_t* clip = cairo_region_create();
        addCross(m, box, layer_.cornerRadius, clip);
        cairo_region_intersect(below, clip);
        cairo_region_union(into, below);
        cairo_region_destroy(clip);
        cairo_region_destroy(below);
    }
}

void View::renderTree(Canvas& canvas, const DamageRegion* only) {
    if (hidden_) return;
    const double opacity = alpha_ * layer_.opacity;
    if (opacity <= 0) return;
    cairo_t* cr = canvas.cairo();
    const ViewRect box{0, 0, frame_.width, frame_.height};
    cairo_save(cr);
    // Scales about the centre of the box; `placementOf` and `addOpaqueCover` repeat these steps
    // and must change along with them.
    if (!layer_.transform.isIdentity()) {
        const auto& t = layer_.transform;
        cairo_translate(cr, box.width / 2 + t.translateX, box.height / 2 + t.translateY);
        cairo_scale(cr, t.scaleX, t.scaleY);
        cairo_translate(cr, -box.width / 2, -box.height / 2);
    }
    // Opacity and mask apply to the finished picture of the subtree. Painting the parts
    // translucent one by one would let overlapping ones show through each other.
    const bool group = opacity < 1 || layer_.mask.has_value();
    if (group) {
        // A group is as large as the clip: without one, every translucent view would cost a
        // window-sized surface. Clip to what this view, its shadow and its subviews paint.
        double x0 = 0, y0 = 0, x1 = box.width, y1 = box.height;
        auto grow = [&](double ax, double ay, double bx, double by) {
            x0 = std::min(x0, ax), y0 = std::min(y0, ay);
            x1 = std::max(x1, bx), y1 = std::max(y1, by);
        };
        if (layer_.shadow.opacity > 0) {
            const double r = layer_.shadow.radius, dx = layer_.shadow.offsetX,
                         dy = -layer_.shadow.offsetY;
            grow(dx - r, dy - r, box.width + dx + r, box.height + dy + r);
        }
        for (const auto& child : subviews_) {
            const ViewRect f = frameInDrawingSpace(*child);
            const LayerTransform& t = child->layer_.transform;
            const double cx = f.x + f.width / 2 + t.translateX,
                         cy = f.y + f.height / 2 + t.translateY;
            // Half sizes around the moved centre: a child at x 10, 40 wide, at scale 2 has centre
            // 30 and half width 40, so it reaches from -10 to 70.
            const double hw = f.width / 2 * std::abs(t.scaleX),
                         hh = f.height / 2 * std::abs(t.scaleY);
            grow(cx - hw, cy - hh, cx + hw, cy + hh);
        }
        cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
        cairo_clip(cr);
        cairo_push_group(cr);
    }

    if (layer_.shadow.opacity > 0 && layer_.backgroundColor) {
        // A hard-edged shadow: enough for the sim's pictures; a real blur needs a compositor.
        cairo_save(cr);
        cairo_translate(cr, layer_.shadow.offsetX, -layer_.shadow.offsetY);
        cornerPath(cr, box, layer_.cornerRadius, layer_.maskedCorners, flipped_);
        canvas.setColor(
            layer_.shadow.color.withAlpha(layer_.shadow.color.alpha * layer_.shadow.opacity));
        cairo_fill(cr);
        cairo_restore(cr);
    }
    if (layer_.backgroundColor) {
        cornerPath(cr, box, layer_.cornerRadius, layer_.maskedCorners, flipped_);
        canvas.setColor(*layer_.backgroundColor);
        cairo_fill(cr);
    }
    // Paired with the restore after the subviews, so that the bounds clip holds for contents,
    // `draw` and subviews but not for the border.
    cairo_save(cr);
    if (layer_.masksToBounds) {
        cornerPath(cr, box, layer_.cornerRadius, layer_.maskedCorners, flipped_);
        cairo_clip(cr);
    }
    if (layer_.contents) {
        const ViewRect into = gravityRect(layer_, box.width, box.height);
        const ViewRect& cr01 = layer_.contentsRect;
        if (cr01 == ViewRect{0, 0, 1, 1}) {
            layer_.contents->draw(canvas, into);
        } else {
            // Show only the chosen part: scale the whole picture so that part fills `into`.
            const double w = into.width / cr01.width, h = into.height / cr01.height;
            cairo_save(cr);
            cairo_rectangle(cr, into.x, into.y, into.width, into.height);
            cairo_clip(cr);
            // With a part starting at 0.5 and 0.5 wide, shown 100 wide, the whole picture is 200
            // wide and starts 100 further left, so its right half fills `into`.
            layer_.contents->draw(canvas, {into.x - cr01.x * w, into.y - cr01.y * h, w, h});
            cairo_restore(cr);
        }
    }
    ++redraws_;
    // Clip, matrix or colour changes made by `draw` end here and do not reach the subviews.
    cairo_save(cr);
    draw(canvas);
    cairo_restore(cr);

    std::vector<View*> order;
    for (auto& child : subviews_) order.push_back(child.get());
    // Stable, so subviews with equal `zPosition` keep the order in which they were added.
    std::stable_sort(order.begin(), order.end(), [](const View* a, const View* b) {
        return a->layer_.zPosition < b->layer_.zPosition;
    });
    // The device pixels each subview's later siblings surely cover opaque: it skips them.
    std::vector<cairo_region_t*> covered(order.size(), nullptr);
    if (order.size() > 1) {
        cairo_matrix_t here;
        cairo_get_matrix(cr, &here);
        cairo_region_t* above = cairo_region_create();
        // From front to back, so `above` holds all later siblings at each step. With three
        // subviews, the middle one gets the cover of the last, the first that of both, and the
        // last none. Copies are stored because `above` keeps growing.
        for (std::size_t i = order.size() - 1; i > 0; --i) {
            const ViewRect at = frameInDrawingSpace(*order[i]);
            cairo_matrix_t m = here;
            cairo_matrix_translate(&m, at.x, at.y);
            order[i]->addOpaqueCover(m, above);
            if (!cairo_region_is_empty(above)) covered[i - 1] = cairo_region_copy(above);
        }
        cairo_region_destroy(above);
    }
    for (std::size_t i = 0; i < order.size(); ++i) {
        View* child = order[i];
        // `only` and the extents are both in the root's drawing space. Extents left over from
        // before a change would skip the wrong views, so gather first.
        if (only && !only->intersects(child->drawnExtent_)) continue;
        const ViewRect at = frameInDrawingSpace(*child);
        cairo_save(cr);
        if (!covered[i] || clipOutside(cr, covered[i])) {
            cairo_translate(cr, at.x, at.y);
            child->renderTree(canvas, only);
        }
        cairo_restore(cr);
    }
    for (cairo_region_t* region : covered)
        if (region) cairo_region_destroy(region);
    cairo_restore(cr);  // the bounds clip

    if (layer_.borderWidth > 0) {
        // A stroke spreads to both sides of its path, so the path is moved in by half: with width
        // 4 it runs at 2 and covers 0 to 4, inside the box.
        const double inset = layer_.borderWidth / 2;
        cornerPath(cr,
                   {inset, inset, box.width - layer_.borderWidth, box.height - layer_.borderWidth},
                   layer_.cornerRadius - inset, layer_.maskedCorners, flipped_);
        canvas.setColor(layer_.borderColor);
        cairo_set_line_width(cr, layer_.borderWidth);
        cairo_stroke(cr);
    }

    if (group) {
        cairo_pop_group_to_source(cr);
        if (layer_.mask) {
            const auto& m = *layer_.mask;
            cairo_pattern_t* ramp = m.horizontal ? cairo_pattern_create_linear(0, 0, box.width, 0)
                                                 : cairo_pattern_create_linear(0, 0, 0, box.height);
            // The opacity is multiplied into the stops, so a single masking pass applies both: a
            // stop of 0.5 at opacity 0.5 lets 0.25 through.
            for (const auto& [at, a] : m.stops)
                cairo_pattern_add_color_stop_rgba(ramp, at, 0, 0, 0, a * opacity);
            cairo_mask(cr, ramp);
            cairo_pattern_destroy(ramp);
        } else {
            cairo_paint_with_alpha(cr, opacity);
        }
    }
    cairo_restore(cr);
}

// Sizes round to the nearest pixel: 50.4 points at scale 2 give 101 pixels. The root's own frame
// origin is not applied, so its top-left lands at the bitmap's corner.
Bitmap renderView(View& root, double scale) {
    Bitmap bitmap(static_cast<int>(std::lround(root.frame().width * scale)),
                  static_cast<int>(std::lround(root.frame().height * scale)));
    // Clears the redraw marks, even when the bitmap turns out empty. The damage stays on the root
    // until `takeDamage`, so a window showing the same tree does not lose it.
    root.collectDamage();
    if (bitmap.empty()) return bitmap;
    {
        Canvas canvas(bitmap);
        canvas.scale(scale, scale);
        root.renderTree(canvas);
    }
    return bitmap;
}

}  // namespace orvane::ui
