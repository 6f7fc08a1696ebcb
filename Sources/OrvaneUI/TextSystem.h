#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

enum class TextAlignment { leading, centred };

/// How a block of text is laid out in a width: broken into lines at word boundaries (a word
/// wider than the width at a character), at line breaks of its own, and, when `lineLimit` is
/// above 0, cut after that many lines, the last one ending in "…".
struct TextWrapping {
    double width = 0;
    int lineLimit = 0;
    TextAlignment alignment = TextAlignment::leading;
};

/// Measures and draws text: single lines, and blocks wrapped in a width. Sizes are in points
/// at the canvas's current units.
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

    /// The lines of the wrapped block, as `drawWrapped` shows them.
    virtual std::vector<std::string> wrappedLines(std::string_view text, const Font& font,
                                                  const TextWrapping& wrapping) = 0;
    /// The wrapped block's size: its widest line (at most the width) and all its lines.
    virtual TextSize measureWrapped(std::string_view text, const Font& font,
                                    const TextWrapping& wrapping) = 0;
    /// Draws the wrapped block from the top of `rect`, in the wrapping's width, each line
    /// at the leading edge or centred in that width.
    virtual void drawWrapped(Canvas& canvas, std::string_view text, const Font& font,
                             const Color& color, const ViewRect& rect,
                             const TextWrapping& wrapping) = 0;
};

/// Pango with fontconfig; DejaVu Sans unless the font names another family.
std::unique_ptr<TextSystem> makePangoTextSystem();

/// Every character `advance` × point size wide and 1.2 × point size tall, drawn as boxes:
/// for tests that need exact widths whatever fonts the machine has.
std::unique_ptr<TextSystem> makeFixedAdvanceTextSystem(double advance = 0.5);

}  // namespace orvane::ui
