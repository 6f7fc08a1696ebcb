#include "SpinnerView.h"

#include <cairo.h>

#include <cmath>
#include <numbers>

namespace orvane::ui {

SpinnerView::SpinnerView(Animator& animator, Style style, ViewRect frame)
    : View(frame), animator_(animator), style_(style) {
    setIgnoresHits(true);
}

void SpinnerView::setStyle(const Style& style) {
    style_ = style;
    setNeedsDisplay();
}

void SpinnerView::startSpinning() {
    if (ticks_.isActive()) return;
    startedAt_.reset();
    // Twelve steps a turn: the owner presents a whole window for each, and a full-screen
    // cover redrawn at the display's frame rate would cost more than the ring is worth.
    ticks_ = animator_.onFrame(style_.period / 12, [this](double now) {
        if (!startedAt_) startedAt_ = now;
        const double period = style_.period > 0 ? style_.period : 1;
        angle_ = 2 * std::numbers::pi * std::fmod(now - *startedAt_, period) / period;
        setNeedsDisplay();
        if (onTick) onTick();
    });
}

void SpinnerView::stopSpinning() {
    ticks_ = {};
    startedAt_.reset();
    angle_ = 0;
    setNeedsDisplay();
}

void SpinnerView::draw(Canvas& canvas) {
    View::draw(canvas);
    const double side = std::min(frame().width, frame().height);
    const double radius = side / 2 - style_.inset;
    if (radius <= 0) return;
    cairo_t* cr = canvas.cairo();
    cairo_save(cr);
    canvas.setColor(style_.color);
    cairo_set_line_width(cr, style_.lineWidth);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // The drawing space is y down, so a growing angle turns clockwise on screen.
    const double start = -std::numbers::pi / 2 + angle_;
    cairo_new_path(cr);
    cairo_arc(cr, frame().width / 2, frame().height / 2, radius, start,
              start + 1.5 * std::numbers::pi);
    cairo_stroke(cr);
    cairo_restore(cr);
}

}  // namespace orvane::ui
