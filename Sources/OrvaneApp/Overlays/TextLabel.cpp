/*
 * A single line of text that is shortened when it is wider than its frame. The setters store a
 * value and ask for a redraw when it really changed; they leave the frame alone, so an owner that
 * wants a fitting label measures and resizes it. Drawing asks shownText for the string that fits,
 * then places it by the alignment.
 */
#include "Overlays/TextLabel.h"

#include "Support/UnicodeText.h"

namespace orvane {

void TextLabel::setText(std::string text) {
    if (text == string_) return;
    string_ = std::move(text);
    setNeedsDisplay();
}

void TextLabel::setFont(const ui::Font& font) {
    if (font == font_) return;
    font_ = font;
    setNeedsDisplay();
}

void TextLabel::setTextColor(const ui::Color& color) {
    if (color == color_) return;
    color_ = color;
    setNeedsDisplay();
}

std::string TextLabel::shownText() const {
    const double width = frame().width;
    if (text_.measure(string_, font_).width <= width) return string_;
    if (truncation_ == Truncation::tail) return text_.truncatedTail(string_, font_, width);
    // Middle: drop characters from the middle outwards until it fits.
    auto characters = UnicodeText::characters(string_);
    // An odd count gives the tail the extra character, and the longer side shrinks first. Seven
    // characters "abcdefg" start as 3 and 4, so the first try is "abc…efg" and the next "ab…efg".
    std::size_t head = characters.size() / 2, tail = characters.size() - head;
    while (head + tail > 0) {
        if (head >= tail && head > 0)
            --head;
        else
            --tail;
        std::string candidate;
        for (std::size_t i = 0; i < head; ++i) candidate += characters[i];
        candidate += "\u2026";
        for (std::size_t i = characters.size() - tail; i < characters.size(); ++i)
            candidate += characters[i];
        if (text_.measure(candidate, font_).width <= width) return candidate;
    }
    // Reached when even the ellipsis alone is wider than the label; it is returned all the same.
    return "\u2026";
}

void TextLabel::draw(ui::Canvas& canvas) {
    std::string shown = shownText();
    ui::ViewRect rect{0, 0, frame().width, frame().height};
    if (alignment_ == Alignment::centre) {
        const double w = text_.measure(shown, font_).width;
        // Text as wide as the label or wider starts at the left edge, so x never turns negative.
        if (w < rect.width) rect.x = (rect.width - w) * 0.5;
    }
    text_.draw(canvas, shown, font_, color_, rect);
}

}  // namespace orvane
