/*
 * Turns pointer events on one resize handle into container sizes. The owner calls place with the
 * current container; a press stores that container and the pointer's position, and drags and the
 * release compute a size from the stored pair and the pointer's new position. The size goes out
 * through callbacks, and the view does not resize the container itself.
 */
#include "Stage/CenterResizeHandleView.h"

#include "Stage/ResizeHandleGeometry.h"

namespace orvane {

CenterResizeHandleView::CenterResizeHandleView(int32_t edges, platform::Cursors& cursors,
                                               platform::Pointer& pointer)
    : edges_(edges), cursors_(cursors), pointer_(pointer) {
    // An alpha of 0.001 is too faint to see, yet the layer is not left without a background.
    updateLayer([](ui::Layer& layer) { layer.backgroundColor = ui::Color::white(0.001); });
    setAutoresizingMask(ui::Autoresizing::width | ui::Autoresizing::height);
    setAcceptsFirstMouse(true);
    noteBuilt();
}

// Replaces the container used by the next press. A drag under way keeps the one stored in its
// start. Tracking area and cursor rectangle are renewed because both are tied to the old bounds.
void CenterResizeHandleView::place(double width, double height, const Rect& container) {
    setFrame({0, 0, width, height});
    container_ = container;
    trackingAreas() = {{bounds(), true, cursorName(edges_)}};
    clearCursorRects();
    addCursorRect(bounds(), cursorName(edges_));
}

// The edges are combined bits, so a corner is two sides joined. Bottom right is the default and
// therefore also answers for a combination not listed.
std::string CenterResizeHandleView::cursorName(int32_t edges) {
    using G = ResizeHandleGeometry;
    switch (edges) {
        case G::left:
            return "frameResize:left";
        case G::right:
            return "frameResize:right";
        case G::top:
            return "frameResize:top";
        case G::bottom:
            return "frameResize:bottom";
        case G::left | G::top:
            return "frameResize:topLeft";
        case G::right | G::top:
            return "frameResize:topRight";
        case G::left | G::bottom:
            return "frameResize:bottomLeft";
        default:
            return "frameResize:bottomRight";
    }
}

bool CenterResizeHandleView::mouse(const ui::MouseEvent& event) {
    using Kind = ui::MouseEvent::Kind;
    // Read from the pointer rather than from the event, in the same terms as the stored start, so
    // the handle moving along with the container does not alter the distance dragged.
    const platform::ScreenPoint at = pointer_.location();
    // Reads start_ without a check; the drag and release cases return early when it is empty.
    auto size = [&] {
        return ResizeHandleGeometry::resized(edges_, start_->container, start_->pointer.x,
                                             start_->pointer.y, at.x, at.y);
    };
    switch (event.kind) {
        case Kind::entered:
        case Kind::moved:
            cursors_.set(cursorName(edges_));
            return true;
        case Kind::exited:
            return true;
        case Kind::down:
            // A snapshot: sizes are worked out from the container at the press, so place calls
            // during the drag do not add up.
            start_ = Start{at, container_};
            cursors_.set(cursorName(edges_));
            if (onBegin) onBegin();
            return true;
        case Kind::dragged: {
            if (!start_) return true;
            const auto s = size();
            cursors_.set(cursorName(edges_));
            if (onChange) onChange(s.width, s.height);
            return true;
        }
        case Kind::up: {
            if (!start_) return true;
            const auto s = size();
            // The size is computed before the start is cleared, and the start is cleared before
            // the callback, so onEnd finds the drag already over.
            start_.reset();
            if (onEnd) onEnd(s.width, s.height);
            return true;
        }
    }
    return true;
}

}  // namespace orvane
