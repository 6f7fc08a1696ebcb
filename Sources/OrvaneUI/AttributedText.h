#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Canvas.h"
#include "Color.h"
#include "TextSystem.h"

namespace orvane::ui {

/// One stretch of an attributed text in a single font and colour.
struct TextRun {
    std::string text;
    Font font;
    Color color;
    bool operator==(const TextRun&) const = default;
};

/// A single line of text in runs of font and colour (a title with its matched characters
/// in bold, a typed text followed by its faded completion). Appending text in the font and
/// colour of the last run extends that run, so equal styling always gives one run.
class AttributedText {
  public:
    AttributedText() = default;
    AttributedText(std::string_view text, const Font& font, const Color& color) {
        append(text, font, color);
    }

    void append(std::string_view text, const Font& font, const Color& color);
    const std::vector<TextRun>& runs() const { return runs_; }
    /// The runs' texts joined.
    std::string string() const;
    bool empty() const { return runs_.empty(); }

    /// The width of the runs side by side.
    double width(TextSystem& text) const;
    /// The x of the caret before the byte `offset` of `string()`.
    double caretX(TextSystem& text, std::size_t offset) const;
    /// Draws the runs side by side from the rectangle's left edge, each vertically centred;
    /// the run that crosses the right edge is cut there with "…" and the rest is not drawn.
    void draw(TextSystem& text, Canvas& canvas, const ViewRect& rect) const;

    bool operator==(const AttributedText&) const = default;

  private:
    std::vector<TextRun> runs_;
};

}  // namespace orvane::ui
