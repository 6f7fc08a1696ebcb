#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Canvas.h"
#include "DamageRegion.h"
#include "KeyEvent.h"
#include "Layer.h"

namespace orvane::ui {

/// How a view follows its superview's size changes (the flexible parts share the change in
/// proportion to their sizes).
namespace Autoresizing {
inline constexpr unsigned none = 0, minXMargin = 1, width = 2, maxXMargin = 4, minYMargin = 8,
                          height = 16, maxYMargin = 32;
}

class ViewWindowContent;

struct MouseEvent {
    enum class Kind { down, up, dragged, moved, entered, exited };
    Kind kind = Kind::down;
    /// In the receiving view's coordinates.
    ViewPoint location;
    int clickCount = 1;
    std::uint32_t modifiers = 0;
    /// 0 left, 1 right, 2 any other.
    int button = 0;
    /// Wheel steps (given to `scrollWheel` only): positive up and left.
    double deltaX = 0, deltaY = 0;
};

/// A region of a view that reports the pointer entering, moving in and leaving it.
struct TrackingArea {
    ViewRect rect;
    /// Active even while the application is not (overlays never are).
    bool alwaysActive = true;
    /// The cursor to show inside ("arrow", "resizeLeftRight"...); empty: none.
    std::string cursor;
};

/// A node of the retained view tree. Coordinates: a view's frame is in its superview's
/// space; its own space has the origin at the bottom-left (y up) unless `flipped`. `draw`
/// always receives a canvas over the bounds with the origin at the top-left, y down, in
/// points, whatever the flip (text and pictures come out upright either way).
///
/// Each view counts its builds (owners call `noteBuilt` when they make or refill it) and its
/// redraws (every `draw`), so tests can assert that a second render rebuilt nothing. Main
/// thread only.
class View {
  public:
    explicit View(ViewRect frame = {});
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // Geometry
    const ViewRect& frame() const { return frame_; }
    /// A size change resizes the subviews by their autoresizing masks.
    void setFrame(const ViewRect& frame);
    ViewRect bounds() const {
        return {boundsOrigin_.x, boundsOrigin_.y, frame_.width, frame_.height};
    }
    void setBoundsOrigin(ViewPoint origin);
    bool isFlipped() const { return flipped_; }
    void setFlipped(bool flipped);
    unsigned autoresizingMask() const { return autoresizing_; }
    void setAutoresizingMask(unsigned mask) { autoresizing_ = mask; }

    // Appearance
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    double alpha() const { return alpha_; }
    void setAlpha(double alpha);
    const Layer& layer() const { return layer_; }
    /// Changes the layer through `change` and marks the view for redraw.
    void updateLayer(const std::function<void(Layer&)>& change);

    // Tree
    View* superview() const { return superview_; }
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    /// Adds at the front (last) of the subviews, leaving any previous superview.
    void addSubview(std::shared_ptr<View> view);
    void removeFromSuperview();
    View& root();
    /// The view with this accessibility identifier in the subtree (this one included).
    View* findByIdentifier(const std::string& identifier);

    // Points
    /// A point of this view's space in its superview's space, and back.
    ViewPoint toSuperview(ViewPoint p) const;
    ViewPoint fromSuperview(ViewPoint p) const;
    /// `p` in `other`'s space into this view's space; `other` null: the root's superview
    /// (the window's content space, y up).
    ViewPoint convert(ViewPoint p, const View* other) const;
    /// The deepest visible view under `p` (in the superview's space), front to back; null
    /// outside the frame or when hidden or not taking hits.
    virtual View* hitTest(ViewPoint p);
    bool ignoresHits() const { return ignoresHits_; }
    void setIgnoresHits(bool ignores) { ignoresHits_ = ignores; }

    // Input
    virtual bool mouse(const MouseEvent&) { return false; }
    /// A wheel step over the view, handed up the superviews until one takes it.
    virtual bool scrollWheel(const MouseEvent&) { return false; }
    bool acceptsFirstMouse() const { return acceptsFirstMouse_; }
    void setAcceptsFirstMouse(bool accepts) { acceptsFirstMouse_ = accepts; }
    bool acceptsFirstResponder() const { return acceptsFirstResponder_; }
    void setAcceptsFirstResponder(bool accepts) { acceptsFirstResponder_ = accepts; }
    /// A key event that reached this view on its way from the first responder up the
    /// superviews; true stops it there.
    virtual bool key(const KeyEvent&) { return false; }
    /// Called when the window makes this view its first responder; false refuses.
    virtual bool becomeFirstResponder() { return acceptsFirstResponder_; }
    /// Called when the view stops being the first responder.
    virtual void resignFirstResponder() {}
    /// The window content showing this view's tree, or null while it is in none.
    ViewWindowContent* windowContent() const;
    /// Set on a tree's root by the window content that shows it.
    void setWindowContent(ViewWindowContent* content) { windowContent_ = content; }
    /// The part of the bounds that the clip views above let show; the bounds when none.
    ViewRect visibleRect() const;
    /// The visible part of a subview in the subview's own space; none: no clipping here.
    virtual std::optional<ViewRect> visibleRectOf(const View& child) const {
        (void)child;
        return std::nullopt;
    }
    std::vector<TrackingArea>& trackingAreas() { return trackingAreas_; }
    /// Cursor rectangles, later ones over earlier ones.
    void addCursorRect(const ViewRect& rect, std::string cursor) {
        cursorRects_.push_back({rect, std::move(cursor)});
    }
    void clearCursorRects() { cursorRects_.clear(); }
    /// The cursor for a point of this view's space from its cursor rects and tracking areas.
    std::optional<std::string> cursorAt(ViewPoint p) const;
    const std::optional<std::string>& toolTip() const { return toolTip_; }
    void setToolTip(std::optional<std::string> tip) { toolTip_ = std::move(tip); }

    // Accessibility
    const std::string& identifier() const { return identifier_; }
    void setIdentifier(std::string identifier) { identifier_ = std::move(identifier); }
    std::map<std::string, std::string>& accessibility() { return accessibility_; }

    // Drawing
    virtual void draw(Canvas& canvas);
    /// Says that `draw` paints nothing and the view only holds subviews: a size change that
    /// keeps its top-left, in a flipped view whose layer shows nothing, then redraws only
    /// the subviews that move instead of the whole view.
    void setDrawsNothingItself(bool nothing) { drawsNothingItself_ = nothing; }
    /// Promises that a fully opaque layer background stays opaque under all this view and its
    /// subviews draw (only the over operator, no clearing or copying): the views drawn before
    /// it then skip the whole device pixels it covers.
    void setCoversBelow(bool covers) { coversBelow_ = covers; }
    /// Marks the whole view, with everything below it, for redraw.
    void setNeedsDisplay();
    /// Marks only `rect` (in the bounds' space) for redraw: the window redraws what lies
    /// there, clipped to it, and leaves the rest of its picture as it was.
    void setNeedsDisplay(const ViewRect& rect);
    bool needsDisplay() const { return needsDisplay_; }
    /// True when this view or one below it waits to be drawn.
    bool subtreeNeedsDisplay() const { return subtreeDirty_; }
    /// Set on the root of a window's tree by the window that shows it: called on every
    /// change below that needs display (needs display, frame, bounds, flip, hidden, alpha,
    /// layer, subviews), however often; the window coalesces the calls into one redraw.
    void setDisplayRequest(std::function<void()> request) { displayRequest_ = std::move(request); }

    // Counters
    void noteBuilt() { ++builds_; }
    int buildCount() const { return builds_; }
    int redrawCount() const { return redraws_; }

    /// Draws the subtree with its layers into `canvas`, whose current units must be this
    /// view's drawing space (top-left origin, y down). With `only`, the views whose pictures
    /// lie outside it are skipped (the caller clips to it). Leaves the redraw marks.
    void renderTree(Canvas& canvas, const DamageRegion* only = nullptr);
    /// On a tree's root: gathers what changed since the last gathering into the damage it
    /// keeps (a view's old and new places, the marked rectangles, what removed subviews
    /// covered) and clears the redraw marks. The first gathering covers the whole tree.
    void collectDamage();
    /// On a tree's root: `collectDamage`, then hands over and forgets the damage kept.
    DamageRegion takeDamage();

  private:
    /// Where a view's drawing space lies in the root's: scale, then offset, per axis.
    struct Placement {
        double scaleX = 1, scaleY = 1, offsetX = 0, offsetY = 0;
        ViewRect map(const ViewRect& r) const;
    };

    void resizeSubviews(double oldWidth, double oldHeight);
    void markSubtreeDirty();
    ViewRect frameInDrawingSpace(const View& child) const;
    Placement placementOf(const View& child, const Placement& mine) const;
    bool shows() const;
    /// What this view draws itself (layer, shadow and a margin for antialiasing), in its
    /// drawing space.
    ViewRect ownPaint() const;
    void collect(const Placement& placement, DamageRegion& region);
    /// Adds to `into` the whole device pixels this subtree surely paints opaque when drawn
    /// with `at` as the current matrix at its frame's origin (before its layer transform).
    void addOpaqueCover(const cairo_matrix_t& at, cairo_region_t* into) const;
    /// Records the whole subtree's current pictures' extent and clears its marks.
    ViewRect measure(const Placement& placement);

    ViewRect frame_;
    ViewPoint boundsOrigin_;
    bool flipped_ = false;
    unsigned autoresizing_ = Autoresizing::none;
    bool hidden_ = false;
    double alpha_ = 1;
    Layer layer_;
    View* superview_ = nullptr;
    std::vector<std::shared_ptr<View>> subviews_;
    bool ignoresHits_ = false;
    bool acceptsFirstMouse_ = false;
    bool acceptsFirstResponder_ = false;
    std::vector<TrackingArea> trackingAreas_;
    std::vector<std::pair<ViewRect, std::string>> cursorRects_;
    std::optional<std::string> toolTip_;
    std::string identifier_;
    std::map<std::string, std::string> accessibility_;
    bool needsDisplay_ = true;
    bool subtreeDirty_ = true;
    bool drawsNothingItself_ = false;
    bool coversBelow_ = false;
    /// Rectangles marked in the drawing space while the view itself is not marked whole.
    std::vector<ViewRect> dirtyRects_;
    /// Where the subtree's picture lay at the last gathering, in the root's drawing space.
    ViewRect drawnExtent_;
    /// On a root: damage gathered and not yet taken, and what removed subviews covered.
    DamageRegion damage_;
    std::function<void()> displayRequest_;
    ViewWindowContent* windowContent_ = nullptr;
    int builds_ = 0;
    int redraws_ = 0;
};

/// Draws a view tree into a bitmap at `scale` pixels per point: the root's frame size
/// times the scale, transparent where nothing draws.
Bitmap renderView(View& root, double scale = 1);

}  // namespace orvane::ui
