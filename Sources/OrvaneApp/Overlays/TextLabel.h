#pragma once

#include <string>

#include "TextSystem.h"
#include "View.h"

namespace orvane {

/// A non-editable line of text. Tail truncation comes from the text system; middle
/// truncation keeps both ends of the text around one "…".
class TextLabel : public ui::View {
  public:
    enum class Truncation { tail, middle };
    enum class Alignment { left, centre };

    TextLabel(ui::ViewRect frame, ui::TextSystem& text) : View(frame), text_(text) {
        setIgnoresHits(true);
    }

    const std::string& text() const { return string_; }
    void setText(std::string text);
    const ui::Font& font() const { return font_; }
    void setFont(const ui::Font& font);
    const ui::Color& textColor() const { return color_; }
    void setTextColor(const ui::Color& color);
    void setTruncation(Truncation t) { truncation_ = t; }
    void setAlignment(Alignment a) { alignment_ = a; }
    /// The text's natural width and height.
    ui::TextSize naturalSize() const { return text_.measure(string_, font_); }
    /// The text as drawn in the label's width.
    std::string shownText() const;

    void draw(ui::Canvas& canvas) override;

  private:
    ui::TextSystem& text_;
    std::string string_;
    ui::Font font_;
    ui::Color color_ = ui::Color::black();
    Truncation truncation_ = Truncation::tail;
    Alignment alignment_ = Alignment::left;
};

}  // namespace orvane
