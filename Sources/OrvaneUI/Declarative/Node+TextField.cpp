/*
 * Builds a text field node whose setter forwards strings to the same callback as the field.
 */
#include "Declarative/Node.h"

namespace orvane::ui {

Node Node::textField(std::string prompt, std::string text,
                     std::function<void(const std::string&)> onChange,
                     std::function<void()> onSubmit) {
    // Captures `onChange` by copy, since the original is moved into the `TextField` below.
    auto setter = [onChange](const NodeValue& value) {
        if (const auto* edited = std::get_if<std::string>(&value); edited && onChange)
            onChange(*edited);
    };
    return Node(TextField{std::move(text), std::move(prompt), std::move(onChange),
                          std::move(onSubmit)})
        .onSet(std::move(setter));
}

}  // namespace orvane::ui
