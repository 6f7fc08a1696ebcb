/*
 * Resolves the colours that showcase views ask for. The theme is asked first, and a built-in
 * colour answers where it has none. Named tints go through a table holding the theme's name and a
 * fallback for both appearances; the accent falls back to blue, and the secondary colour to a
 * half-transparent primary. Nothing is cached, so a change of theme shows at the next call.
 */
#include "ShowcaseDrawing.h"

namespace orvane::showcase {

namespace {

struct NamedTint {
    const char* name;
    ui::Color light;
    ui::Color dark;
};

const NamedTint& named(SystemTint tint) {
    // The theme's names; the colours are what a theme without the name falls back to.
    static const NamedTint tints[] = {
        {"systemBlueColor", {0.0, 0.48, 1.0, 1}, {0.04, 0.52, 1.0, 1}},
        {"systemPurpleColor", {0.69, 0.32, 0.87, 1}, {0.75, 0.35, 0.95, 1}},
        {"systemOrangeColor", {1.0, 0.58, 0.0, 1}, {1.0, 0.62, 0.04, 1}},
        {"systemGreenColor", {0.20, 0.78, 0.35, 1}, {0.19, 0.82, 0.35, 1}},
        {"systemPinkColor", {1.0, 0.18, 0.33, 1}, {1.0, 0.22, 0.37, 1}},
        {"systemGrayColor", {0.56, 0.56, 0.58, 1}, {0.56, 0.56, 0.58, 1}},
        {"systemTealColor", {0.35, 0.68, 0.76, 1}, {0.42, 0.74, 0.82, 1}},
        {"systemRedColor", {1.0, 0.23, 0.19, 1}, {1.0, 0.27, 0.23, 1}},
        {"systemYellowColor", {1.0, 0.80, 0.0, 1}, {1.0, 0.84, 0.04, 1}},
        {"systemIndigoColor", {0.35, 0.34, 0.84, 1}, {0.37, 0.36, 0.90, 1}},
        {"systemMintColor", {0.0, 0.78, 0.75, 1}, {0.39, 0.90, 0.86, 1}},
    };
    // The tint's enum value is the row number, so the rows must stay in SystemTint's order and a
    // new tint needs its row at the matching place.
    return tints[static_cast<int>(tint)];
}

}  // namespace

ui::Color ShowcaseDrawing::tint(SystemTint tint) const {
    const NamedTint& n = named(tint);
    // A colour from the theme is used as it comes; the appearance is consulted here only to choose
    // between the two fallbacks.
    if (auto c = theme.color(n.name)) return *c;
    return dark() ? n.dark : n.light;
}

ui::Color ShowcaseDrawing::primary(double opacity) const {
    return dark() ? ui::Color::white(opacity) : ui::Color::black(opacity);
}

ui::Color ShowcaseDrawing::accent(double opacity) const {
    return theme.accent().value_or(ui::Color::systemBlue()).withAlpha(opacity);
}

ui::Color ShowcaseDrawing::secondary() const {
    if (auto c = theme.color("secondaryLabelColor")) return *c;
    return primary(0.5);
}

}  // namespace orvane::showcase
