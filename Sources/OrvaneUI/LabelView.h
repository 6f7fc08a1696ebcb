#pragma once

#include <string>

#include "TextSystem.h"
#include "View.h"

namespace orvane::ui {

/// One line of text, left-aligned and vertically centred in the view, its tail cut with "…"
/// when wider than the view. The text system outlives the view. Main thread only.
class LabelView : public View {
  public:
    LabelView(TextSystem& text, Font font, Color color, ViewRect frame = {});

    const std::string& text() const { return text_; }
    void setText(std::string text);
    const Font& font() const { return font_; }
    void setColor(const Color& color);

    /// The whole text's size in the label's font.
    TextSize measure() const { return textSystem_.measure(text_, font_); }
    /// Keeps the origin and takes the whole text's size.
    void sizeToFit();
    /// What is shown at the current width: the text, or its cut form.
    std::string shownText() const { return textSystem_.truncatedTail(text_, font_, frame().width); }

    void draw(Canvas& canvas) override;

  private:
    TextSystem& textSystem_;
    Font font_;
    Color color_;
    std::string text_;
};

}  // namespace orvane::ui
