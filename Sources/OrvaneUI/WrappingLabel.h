#pragma once

#include <string>
#include <vector>

#include "TextSystem.h"
#include "View.h"

namespace orvane::ui {

/// Non-editable text broken into lines at word boundaries so that no line is wider than
/// the preferred maximum width (a word wider than that is cut with "…"). Lines are drawn
/// left-aligned from the top, one line height apart. Takes no hits. Main thread.
class WrappingLabel : public View {
  public:
    WrappingLabel(ViewRect frame, TextSystem& text) : View(frame), system_(text) {
        setIgnoresHits(true);
    }

    const std::string& text() const { return text_; }
    void setText(std::string text);
    const Font& font() const { return font_; }
    void setFont(const Font& font);
    const Color& textColor() const { return color_; }
    void setTextColor(const Color& color);
    double preferredMaxWidth() const { return maxWidth_; }
    void setPreferredMaxWidth(double width);

    /// The lines the text breaks into at the preferred width.
    std::vector<std::string> lines() const;
    /// The size the wrapped text takes, each side at most `maxWidth` × `maxHeight`.
    TextSize fittingSize(double maxWidth, double maxHeight) const;
    /// The height of one line.
    double lineHeight() const;

    void draw(Canvas& canvas) override;

  private:
    std::vector<std::string> lines(double width) const;

    TextSystem& system_;
    std::string text_;
    Font font_;
    Color color_ = Color::black();
    double maxWidth_ = 240;
};

}  // namespace orvane::ui
