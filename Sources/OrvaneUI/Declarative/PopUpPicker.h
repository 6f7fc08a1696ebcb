#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Declarative/Node.h"
#include "Menu.h"

namespace orvane::ui {

/// A pop-up picker for a declarative body: a bordered control of a fixed width showing the
/// current choice's title with up-and-down chevrons, after an optional label. Pressed, it
/// pops its choices up below itself through the host's menu host, the current one checked;
/// choosing another calls `onChange` with its tag. The control carries `identifier`, so a
/// test finds it (its text is the current title), presses it (the menu opens) and sets it
/// (`DeclarativeHost::set` with a choice's tag as a string; an unknown tag or the current
/// one changes nothing). Like a button's action, `onChange` must stay valid as long as the
/// body it was built into.
struct PopUpPicker {
    struct Choice {
        std::string tag;
        std::string title;
        bool operator==(const Choice&) const = default;
    };

    std::string identifier;
    /// Shown before the control; empty: no label.
    std::string label;
    std::vector<Choice> choices;
    /// The current choice's tag; one that matches no choice shows an empty control.
    std::string selection;
    std::function<void(const std::string& tag)> onChange;
    double width = 160;
    bool disabled = false;

    Node body() const;
    /// What the control pops up: one item per choice titled as it, the selection checked.
    std::shared_ptr<platform::Menu> menu() const;
};

}  // namespace orvane::ui
