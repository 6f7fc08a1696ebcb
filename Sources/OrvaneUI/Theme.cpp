/*
 * Fills a table of colours keyed by name and appearance, and answers lookups from it. The short
 * lookup passes the current appearance to the full one, so switching appearance changes the
 * answers without touching the table. The accent is kept apart from the table and is the same in
 * both appearances.
 */
#include "Theme.h"

namespace orvane::ui {

Theme::Theme() : accent_(Color::systemBlue()) {
    // Enters each name for light and dark together, so none of the built-in names is missing in
    // one appearance.
    auto both = [&](const std::string& name, Color light, Color dark) {
        colors_[{name, Appearance::light}] = light;
        colors_[{name, Appearance::dark}] = dark;
    };
    both("labelColor", Color::black(0.85), Color::white(0.85));
    both("secondaryLabelColor", Color::black(0.5), Color::white(0.55));
    both("tertiaryLabelColor", Color::black(0.26), Color::white(0.25));
    both("separatorColor", Color::black(0.1), Color::white(0.1));
    both("windowBackgroundColor", {0.93, 0.93, 0.93, 1}, {0.16, 0.16, 0.16, 1});
    both("controlBackgroundColor", Color::white(), {0.12, 0.12, 0.12, 1});
    // A push button's face.
    both("controlColor", Color::white(), Color::white(0.25));
    both("selectedContentBackgroundColor", {0.0, 0.39, 0.88, 1}, {0.0, 0.35, 0.82, 1});
    both("systemRedColor", {1.0, 0.23, 0.19, 1}, {1.0, 0.27, 0.23, 1});
    both("systemGreenColor", {0.20, 0.78, 0.35, 1}, {0.19, 0.82, 0.35, 1});
    both("systemYellowColor", {1.0, 0.80, 0.0, 1}, {1.0, 0.84, 0.04, 1});
    both("clearColor", Color::clear(), Color::clear());
    // The settings sections' tints.
    both("systemGrayColor", {0.557, 0.557, 0.576, 1}, {0.557, 0.557, 0.576, 1});
    both("systemIndigoColor", {0.345, 0.337, 0.839, 1}, {0.369, 0.361, 0.902, 1});
    both("systemTealColor", {0.188, 0.690, 0.780, 1}, {0.251, 0.784, 0.878, 1});
    both("systemOrangeColor", {1.0, 0.584, 0.0, 1}, {1.0, 0.624, 0.039, 1});
    both("systemPinkColor", {1.0, 0.176, 0.333, 1}, {1.0, 0.216, 0.373, 1});
    both("systemBlueColor", {0.0, 0.478, 1.0, 1}, {0.039, 0.518, 1.0, 1});
    both("systemPurpleColor", {0.686, 0.322, 0.871, 1}, {0.749, 0.353, 0.949, 1});
}

std::optional<Color> Theme::color(const std::string& name) const {
    return color(name, appearance_);
}

std::optional<Color> Theme::color(const std::string& name, Appearance appearance) const {
    auto it = colors_.find({name, appearance});
    // `find` rather than `[]`, which would add an entry for an unknown name and cannot be used in
    // a const method.
    if (it == colors_.end()) return std::nullopt;
    return it->second;
}

void Theme::setColor(const std::string& name, Appearance appearance, Color color) {
    // Replaces or adds the entry for this appearance only: a new name set for light still gives
    // none in dark. Nothing is announced on `changes()`.
    colors_[{name, appearance}] = color;
}

std::optional<Color> Theme::accent() const {
    return accent_;
}

}  // namespace orvane::ui
