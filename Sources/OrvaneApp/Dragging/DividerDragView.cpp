/*
 * Handles the mouse over one divider and turns a drag into a single new ratio for its split.
 * Entering and leaving fade the grip, while a press starts the guide, each drag step moves it, and
 * the release hides it and calls `onResize_`. The `dragging_` flag ties these together: it keeps
 * the grip and cursor during a drag that leaves the strip, and lets a release without a press
 * pass. The guide, animator, cursors and theme are held by reference and must outlive the view.
 */
#include "DividerDragView.h"

#include <algorithm>

#include "Geometry/DragDropGeometry.h"

namespace orvane {

namespace {
constexpr double gripFade = 0.12;
}  // namespace

DividerDragView::DividerDragView(ui::ViewRect frame, DividerHandle handle, DividerGuide& guide,
                                 Environment environment, OnResize onResize)
    : View(frame),
      handle_(std::move(handle)),
      guide_(guide),
      env_(std::move(environment)),
      onResize_(std::move(onResize)) {
    // Nearly clear, so the strip takes the mouse without showing.
    updateLayer([](ui::Layer& layer) { layer.backgroundColor = ui::Color::white(0.001); });
    setAcceptsFirstMouse(true);
    grip_ = std::make_shared<ui::View>();
    // Mouse events over the grip go to the strip beneath it, which does the dragging.
    grip_->setIgnoresHits(true);
    grip_->updateLayer([](ui::Layer& layer) { layer.cornerRadius = 1.5; });
    paintGrip(false);
    grip_->setAlpha(0);
    addSubview(grip_);
    layoutGrip();
    noteBuilt();
}

void DividerDragView::place(const ui::ViewRect& frame, DividerHandle handle) {
    setFrame(frame);
    handle_ = std::move(handle);
    // Must follow both assignments, since it reads the new frame and the new axis.
    layoutGrip();
}

std::string DividerDragView::resizeCursor() const {
    // A vertical split stacks its panes, so its divider lies flat and moves up and down.
    return handle_.axis == SplitAxis::vertical ? "resizeUpDown" : "resizeLeftRight";
}

double DividerDragView::ratioAt(const platform::Point& pointer, const DividerHandle& handle) {
    return DragDropGeometry::ratioForDrag(pointer.x, pointer.y, handle);
}

ui::ViewRect DividerDragView::gripFrame(SplitAxis axis, double width, double height) {
    if (axis == SplitAxis::vertical) {
        // A strip 200 wide and 8 high gives 28, placed at x 86 and y 2.5. A width of 100 gives 14,
        // raised to 20; 400 gives 56, cut to 44.
        const double length = std::min(std::max(0.14 * width, 20.0), 44.0);
        return {(width - length) / 2, (height - 3) / 2, length, 3};
    }
    const double length = std::min(std::max(0.14 * height, 20.0), 44.0);
    return {(width - 3) / 2, (height - length) / 2, 3, length};
}

void DividerDragView::layoutGrip() {
    grip_->setFrame(gripFrame(handle_.axis, frame().width, frame().height));
    // Without this, rectangles from earlier sizes or axes would stay beside the new one.
    clearCursorRects();
    addCursorRect(bounds(), resizeCursor());
    trackingAreas() = {{bounds(), true, resizeCursor()}};
}

void DividerDragView::paintGrip(bool dragging) {
    const ui::Color label = env_.theme.color("labelColor").value_or(ui::Color::black(0.85));
    const ui::Color accent = env_.theme.accent().value_or(ui::Color::systemBlue());
    grip_->updateLayer([&](ui::Layer& layer) {
        layer.backgroundColor = dragging ? accent.withAlpha(0.95) : label.withAlpha(0.32);
    });
}

void DividerDragView::fadeGrip(double to) {
    std::weak_ptr<ui::View> grip = grip_;
    env_.animator.animateValue("grip:" + handle_.splitID, grip_->alpha(), to, gripFade,
                               ui::TimingCurve::defaultCurve(), [grip](double value) {
                                   if (auto g = grip.lock()) g->setAlpha(value);
                               });
}

bool DividerDragView::mouse(const ui::MouseEvent& event) {
    using Kind = ui::MouseEvent::Kind;
    switch (event.kind) {
        case Kind::entered:
            env_.cursors.set(resizeCursor());
            fadeGrip(1);
            return true;
        case Kind::exited:
            if (dragging_) return true;
            env_.cursors.set("arrow");
            fadeGrip(0);
            return true;
        case Kind::moved:
            env_.cursors.set(resizeCursor());
            return true;
        case Kind::down:
            dragging_ = true;
            env_.cursors.push(resizeCursor());
            // A fade still running would overwrite the full alpha set below. The key must match
            // the one in `fadeGrip`.
            env_.animator.cancel("grip:" + handle_.splitID);
            paintGrip(true);
            grip_->setAlpha(1);
            ratio_ = ratioAt(env_.pointer(), handle_);
            guide_.show(handle_, ratio_);
            return true;
        case Kind::dragged:
            env_.cursors.set(resizeCursor());
            if (dragging_) {
                ratio_ = ratioAt(env_.pointer(), handle_);
                guide_.update(ratio_);
            }
            return true;
        case Kind::up:
            // Without a press there is no pushed cursor to pop and no ratio to report.
            if (!dragging_) return true;
            dragging_ = false;
            // Read again at the release, so the reported ratio fits the final pointer position
            // even if no drag event came before it.
            ratio_ = ratioAt(env_.pointer(), handle_);
            guide_.hide();
            if (onResize_) onResize_(handle_.splitID, ratio_);
            paintGrip(false);
            fadeGrip(0);
            env_.cursors.pop();
            return true;
    }
    return false;
}

}  // namespace orvane
