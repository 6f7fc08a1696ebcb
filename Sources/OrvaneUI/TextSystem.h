#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "Canvas.h"
#include "Color.h"

namespace orvane::ui {

struct Font {
    std::string family = "DejaVu Sans";
    double pointSize = 13;
    /// 100...900, 400 regular, 700 bold.
    int weight = 400;
    bool operator==(const Font&) const = default;
};

struct TextSize {
    double width = 0;
    double height = 0;
};

/// Measures and draws single-line text. Sizes are in points at the canvas's current units.
class TextSystem {
  public:
    virtual ~TextSystem() = default;
    virtual TextSize measure(std::string_view text, const Font& font) = 0;
    /// Draws `text` left-aligned and vertically centred in `rect`; when it is wider than the
    /// rectangle, its tail is cut and ends in "…".
    virtual void draw(Canvas& canvas, std::string_view text, const Font& font, const Color& color,
                      const ViewRect& rect) = 0;
    /// The text as `draw` would show it in `width`: whole, or cut with "…" at its tail.
    virtual std::string truncatedTail(std::string_view text, const Font& font, double width) = 0;
};

/// Pango with fontconfig; DejaVu Sans unless the font names another family.
std::unique_ptr<TextSystem> makePangoTextSystem();

/// Every character `advance` × point size wide and 1.2 × point size tall, drawn as boxes:
/// for tests that need exact widths whatever fonts the machine has.
std::unique_ptr<TextSystem> makeFixedAdvanceTextSystem(double advance = 0.5);

}  // namespace orvane::ui
