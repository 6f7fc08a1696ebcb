#pragma once

#include <optional>

#include "TextSystem.h"

namespace orvane::ui {

/// The platform's text styles at the fixed sizes they get on Linux (there is no user text
/// size to follow): large title 26, title 3 15, headline 13 semibold, body 13, callout 12,
/// caption 10, caption 2 10.
enum class TextStyle { largeTitle, title3, headline, body, callout, caption, caption2 };

/// The typeface variant a view asks for. DejaVu Sans has no rounded design: `rounded` draws
/// in DejaVu Sans itself, the nearest face. Its digits already share one advance, so
/// monospaced digits need no other face.
enum class FontDesign { standard, rounded, monospaced };

/// A view's font: a text style, or a point size of the system font, with an optional weight
/// (100...900) replacing the style's.
struct TextFont {
    TextStyle style = TextStyle::body;
    std::optional<double> pointSize;
    std::optional<int> weight;
    FontDesign design = FontDesign::standard;
    bool monospacedDigits = false;

    static TextFont styled(TextStyle style, std::optional<int> weight = std::nullopt) {
        return {style, std::nullopt, weight};
    }
    static TextFont system(double size, int weight = 400,
                           FontDesign design = FontDesign::standard) {
        return {TextStyle::body, size, weight, design};
    }

    static double size(TextStyle style) {
        switch (style) {
            case TextStyle::largeTitle:
                return 26;
            case TextStyle::title3:
                return 15;
            case TextStyle::headline:
            case TextStyle::body:
                return 13;
            case TextStyle::callout:
                return 12;
            case TextStyle::caption:
            case TextStyle::caption2:
                return 10;
        }
        return 13;
    }

    Font resolve() const {
        Font font;
        font.family = design == FontDesign::monospaced ? "DejaVu Sans Mono" : "DejaVu Sans";
        font.pointSize = pointSize.value_or(size(style));
        font.weight = weight.value_or(style == TextStyle::headline ? 600 : 400);
        return font;
    }
    bool operator==(const TextFont&) const = default;
};

/// Weights by name.
namespace FontWeight {
inline constexpr int light = 300, regular = 400, medium = 500, semibold = 600, bold = 700;
}

}  // namespace orvane::ui
