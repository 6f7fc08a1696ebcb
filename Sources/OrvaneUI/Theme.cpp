#include "Theme.h"

namespace orvane::ui {

Theme::Theme() : accent_(Color::systemBlue()) {
    auto both = [&](const std::string& name, Color light, Color dark) {
        colors_[{name, Appearance::light}] = light;
        colors_[{name, Appearance::dark}] = dark;
    };
    both("labelColor", Color::black(0.85), Color::white(0.85));
    both("secondaryLabelColor", Color::black(0.5), Color::white(0.55));
    both("separatorColor", Color::black(0.1), Color::white(0.1));
    both("windowBackgroundColor", {0.93, 0.93, 0.93, 1}, {0.16, 0.16, 0.16, 1});
    both("controlBackgroundColor", Color::white(), {0.12, 0.12, 0.12, 1});
    both("selectedContentBackgroundColor", {0.0, 0.39, 0.88, 1}, {0.0, 0.35, 0.82, 1});
    both("systemRedColor", {1.0, 0.23, 0.19, 1}, {1.0, 0.27, 0.23, 1});
    both("systemGreenColor", {0.20, 0.78, 0.35, 1}, {0.19, 0.82, 0.35, 1});
    both("systemYellowColor", {1.0, 0.80, 0.0, 1}, {1.0, 0.84, 0.04, 1});
    both("clearColor", Color::clear(), Color::clear());
}

std::optional<Color> Theme::color(const std::string& name) const {
    auto it = colors_.find({name, appearance_});
    if (it == colors_.end()) return std::nullopt;
    return it->second;
}

void Theme::setColor(const std::string& name, Appearance appearance, Color color) {
    colors_[{name, appearance}] = color;
}

std::optional<Color> Theme::accent() const {
    return accent_;
}

}  // namespace orvane::ui
