/*
 * Builds a picker's button and its pop-up menu from one list of tagged choices. The button makes
 * its menu when asked for it and also takes a tag set on it directly; both paths end in choose(),
 * which decides whether onChange runs. Nothing here stores a new selection, so until a body is
 * built with it, tags are still compared with the old one.
 */
#include "Declarative/PopUpPicker.h"

#include <algorithm>

namespace orvane::ui {

namespace {

/// Calls `onChange` with `tag` when it names a choice other than the selection.
void choose(const PopUpPicker& picker, const std::string& tag) {
    if (tag == picker.selection || !picker.onChange) return;
    // A tag set on the control can be any string, so it must match a choice before onChange sees
    // it.
    const bool known = std::any_of(picker.choices.begin(), picker.choices.end(),
                                   [&](const PopUpPicker::Choice& c) { return c.tag == tag; });
    if (known) picker.onChange(tag);
}

}  // namespace

std::shared_ptr<platform::Menu> PopUpPicker::menu() const {
    auto menu = std::make_shared<platform::Menu>();
    for (const Choice& choice : choices) {
        platform::MenuItem item;
        item.title = choice.title;
        item.state = choice.tag == selection ? platform::MenuItem::State::on
                                             : platform::MenuItem::State::off;
        item.representedObject = choice.tag;
        // The copy lets the item outlive this picker.
        item.action = [picker = *this](const platform::MenuItem& sender) {
            if (const std::string* tag = sender.representedString()) choose(picker, *tag);
        };
        menu->add(std::move(item));
    }
    return menu;
}

Node PopUpPicker::body() const {
    std::string title;
    // With duplicate tags the last title is shown, while menu() checks each of those items.
    for (const Choice& choice : choices)
        if (choice.tag == selection) title = choice.title;
    const PopUpPicker picker = *this;
    Node control =
        Node::button(
            Node::hstack(
                {Node::text(std::move(title)).lineLimit(1), Node::spacer(4),
                 Node::symbol("chevron.up.chevron.down", 10, 600).foreground(Paint::secondary())},
                VerticalAlignment::centre, 4),
            {}, ButtonStyle::standard)
            .popUpMenu([picker] { return picker.menu(); })
            .onSet([picker](const NodeValue& value) {
                if (const auto* tag = std::get_if<std::string>(&value)) choose(picker, *tag);
            })
            .identifier(identifier)
            .disabled(disabled)
            .frame(width, std::nullopt);
    if (label.empty()) return control;
    return Node::hstack({Node::text(label), std::move(control)}, VerticalAlignment::centre, 8);
}

}  // namespace orvane::ui
