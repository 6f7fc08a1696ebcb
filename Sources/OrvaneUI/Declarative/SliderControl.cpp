/*
 * Maps a slider's value to a knob position and back, and draws the result. knobCentre() and
 * valueAt() are inverses over the same travel, the frame's width less one knob, so a change to one
 * needs the matching change in the other.
 */
#include "Declarative/SliderControl.h"

#include <algorithm>
#include <cmath>

#include "Declarative/Paint.h"

namespace orvane::ui {

TextSize SliderControl::size(std::optional<double> offeredWidth) {
    const bool bounded = offeredWidth && std::isfinite(*offeredWidth);
    return {bounded ? std::max(0.0, *offeredWidth) : idealWidth, height};
}

double SliderControl::held(const Node::Slider& slider, double value) {
    if (std::isnan(value)) return slider.lower;
    // std::clamp needs ordered bounds: a reversed range such as 10...5 is treated as 10...10 and
    // gives 10.
    return std::clamp(value, slider.lower, std::max(slider.lower, slider.upper));
}

double SliderControl::fraction(const Node::Slider& slider, double value) {
    const double span = slider.upper - slider.lower;
    // The negated test also catches a span that is NaN.
    if (!(span > 0) || std::isnan(value)) return 0;
    return std::clamp((value - slider.lower) / span, 0.0, 1.0);
}

double SliderControl::knobCentre(const Node::Slider& slider, const ViewRect& frame) {
    const double radius = knobDiameter / 2;
    const double travel = std::max(0.0, frame.width - knobDiameter);
    // In a frame 160 wide at x 0 the travel is 142, so a half-way value puts the centre at 9 + 71
    // = 80.
    return frame.x + radius + fraction(slider, slider.value) * travel;
}

double SliderControl::valueAt(const Node::Slider& slider, const ViewRect& frame, double x) {
    const double travel = frame.width - knobDiameter;
    // A frame no wider than the knob has no travel to divide by, so the current value stays.
    if (!(travel > 0)) return held(slider, slider.value);
    // In that 160-wide frame a pointer at 80 gives (80 - 9) / 142 = 0.5; one beyond either end is
    // held to that end.
    const double along = std::clamp((x - frame.x - knobDiameter / 2) / travel, 0.0, 1.0);
    return held(slider, slider.lower + along * (slider.upper - slider.lower));
}

void SliderControl::draw(Canvas& canvas, const Node::Slider& slider, const ViewRect& frame,
                         const Theme& theme, Appearance appearance) {
    const double middle = frame.y + frame.height / 2;
    const double centre = knobCentre(slider, frame);
    const ViewRect track{frame.x + 1, middle - trackThickness / 2, std::max(0.0, frame.width - 2),
                         trackThickness};
    canvas.roundedRectPath(track, trackThickness / 2);
    canvas.fillPath(
        Paint::primary(appearance == Appearance::dark ? 0.22 : 0.12).resolve(theme, appearance));
    // The fill stops at the knob's centre, where the knob drawn later covers its rounded end.
    if (centre > track.x) {
        canvas.roundedRectPath({track.x, track.y, centre - track.x, track.height},
                               trackThickness / 2);
        canvas.fillPath(theme.accent().value_or(Color::systemBlue()));
    }
    const double radius = knobDiameter / 2;
    const ViewRect knob{centre - radius, middle - radius, knobDiameter, knobDiameter};
    canvas.ellipsePath(knob);
    canvas.fillPath(appearance == Appearance::dark ? Color{0.8, 0.8, 0.8, 1} : Color::white());
    // Inset by half the line width, which keeps the rim inside the knob's circle.
    canvas.ellipsePath({knob.x + 0.5, knob.y + 0.5, knob.width - 1, knob.height - 1});
    canvas.setColor(Paint::primary(0.22).resolve(theme, appearance));
    cairo_set_line_width(canvas.cairo(), 1);
    cairo_stroke(canvas.cairo());
}

}  // namespace orvane::ui
