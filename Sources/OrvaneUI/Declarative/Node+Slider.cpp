/*
 * Builds a slider node whose shown value and setter input both pass through `SliderControl::held`.
 */
#include "Declarative/Node.h"
#include "Declarative/SliderControl.h"

namespace orvane::ui {

Node Node::slider(double value, double lower, double upper, std::function<void(double)> onChange) {
    Slider slider{value, lower, upper, std::move(onChange)};
    slider.value = SliderControl::held(slider, value);
    // Copied before `slider` is moved into the node below, because the setter needs the callback
    // too.
    auto change = slider.onChange;
    const Slider range{0, lower, upper, {}};
    return Node(std::move(slider)).onSet([change, range](const NodeValue& given) {
        const double* number = std::get_if<double>(&given);
        if (number && change) change(SliderControl::held(range, *number));
    });
}

}  // namespace orvane::ui
