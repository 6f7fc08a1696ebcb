#pragma once

#include <optional>

#include "Canvas.h"
#include "Declarative/Node.h"
#include "TextSystem.h"
#include "Theme.h"

namespace orvane::ui {

/// How the host measures, draws and moves a slider node: a thin track across the node's
/// rectangle, filled in the accent colour up to a round knob whose centre travels between
/// one knob radius from either end. Pure geometry beside the drawing; main thread for that.
struct SliderControl {
    static constexpr double idealWidth = 160;
    static constexpr double height = 20;
    static constexpr double knobDiameter = 18;
    static constexpr double trackThickness = 4;

    /// The node's size for an offered width (none or unbounded: the ideal width).
    static TextSize size(std::optional<double> offeredWidth);
    /// `value` held to the range as a fraction 0...1 of it; 0 for an empty or reversed range
    /// and for a value that is not a number.
    static double fraction(const Node::Slider& slider, double value);
    /// The knob's centre along x in `frame` for the slider's value.
    static double knobCentre(const Node::Slider& slider, const ViewRect& frame);
    /// The value under a pointer at `x` in `frame`, held to the range.
    static double valueAt(const Node::Slider& slider, const ViewRect& frame, double x);
    /// `value` held to the slider's range; a value that is not a number gives the lower end.
    static double held(const Node::Slider& slider, double value);

    static void draw(Canvas& canvas, const Node::Slider& slider, const ViewRect& frame,
                     const Theme& theme, Appearance appearance);
};

}  // namespace orvane::ui
