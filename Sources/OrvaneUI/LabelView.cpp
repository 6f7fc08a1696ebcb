/*
 * Keeps a text, font and colour and leaves measuring, cutting and painting to the text system.
 * Setters request a redraw only on a real change, and a new text leaves the frame alone until
 * sizeToFit is called.
 */
#include "LabelView.h"

namespace orvane::ui {

LabelView::LabelView(TextSystem& text, Font font, Color color, ViewRect frame)
    : View(frame), textSystem_(text), font_(std::move(font)), color_(color) {
    setIgnoresHits(true);
}

void LabelView::setText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    setNeedsDisplay();
}

void LabelView::setColor(const Color& color) {
    if (color == color_) return;
    color_ = color;
    setNeedsDisplay();
}

void LabelView::sizeToFit() {
    const TextSize size = measure();
    setFrame({frame().x, frame().y, size.width, size.height});
}

void LabelView::draw(Canvas& canvas) {
    View::draw(canvas);
    if (text_.empty()) return;
    // The rectangle starts at 0, 0 because drawing happens in the view's own coordinates.
    textSystem_.draw(canvas, text_, font_, color_, {0, 0, frame().width, frame().height});
}

}  // namespace orvane::ui
