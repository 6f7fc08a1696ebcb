/*
 * Builds the switch node and draws it. The node does not change its own value: a tap or a set
 * value only calls the handler with the wanted value, and drawing shows the value the node was
 * built with.
 */
#include "Declarative/Controls.h"
#include "Declarative/Node.h"

namespace orvane::ui {

Node Node::toggle(bool isOn, std::function<void(bool)> onChange) {
    // One shared handler serves the three closures below, and copies of the node share it too.
    auto ask = std::make_shared<std::function<void(bool)>>(std::move(onChange));
    const std::string value = isOn ? "1" : "0";
    return Node(Toggle{isOn,
                       [ask](bool on) {
                           if (*ask) (*ask)(on);
                       }})
        .onTap([ask, isOn] {
            // Asks for the opposite of the value at build time, so two taps before a rebuild ask
            // for the same value.
            if (*ask) (*ask)(!isOn);
        })
        .onSet([ask](const NodeValue& given) {
            if (const bool* on = std::get_if<bool>(&given); on && *ask) (*ask)(*on);
        })
        .accessibilityValue(value);
}

namespace controls {

namespace {

constexpr double trackWidth = 38, trackHeight = 22, inset = 2;

}  // namespace

TextSize toggleSize() {
    return {trackWidth, trackHeight};
}

void drawToggle(Canvas& canvas, const Element& element, LayoutContext& context) {
    const auto& toggle = std::get<Node::Toggle>(element.node.kind());
    const Theme& theme = context.theme();
    const Appearance scheme = element.environment.colorScheme;
    // Centred in whatever rectangle it was given.
    const ViewRect track{element.frame.x + (element.frame.width - trackWidth) / 2,
                         element.frame.y + (element.frame.height - trackHeight) / 2, trackWidth,
                         trackHeight};
    const Color on = theme.accent().value_or(Color::systemBlue());
    canvas.roundedRectPath(track, trackHeight / 2);
    canvas.fillPath(toggle.isOn ? on : Paint::primary(0.12).resolve(theme, scheme));
    if (!toggle.isOn) {
        canvas.roundedRectPath(track, trackHeight / 2);
        canvas.strokePathInside(1, Paint::primary(0.10).resolve(theme, scheme));
    }
    const double side = trackHeight - 2 * inset;
    // The knob is 22 - 2 * 2 = 18 points wide: off, it starts 2 points into the track; on, at 38 -
    // 2 - 18 = 18.
    const ViewRect knob{toggle.isOn ? track.maxX() - inset - side : track.x + inset,
                        track.y + inset, side, side};
    canvas.ellipsePath({knob.x, knob.y + 0.5, knob.width, knob.height});
    canvas.fillPath(Color::black().withAlpha(0.12));
    canvas.ellipsePath(knob);
    canvas.fillPath(Color::white());
}

}  // namespace controls

}  // namespace orvane::ui
