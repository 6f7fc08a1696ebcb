/*
 * Breaks text into lines greedily by measured width, and uses the same breaking for sizing and for
 * drawing. Nothing is cached: lines are worked out anew on each call, so the setters only store a
 * changed value and ask for display.
 */
#include "WrappingLabel.h"

#include <algorithm>
#include <sstream>

namespace orvane::ui {

void WrappingLabel::setText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    setNeedsDisplay();
}

void WrappingLabel::setFont(const Font& font) {
    if (font == font_) return;
    font_ = font;
    setNeedsDisplay();
}

void WrappingLabel::setTextColor(const Color& color) {
    if (color == color_) return;
    color_ = color;
    setNeedsDisplay();
}

void WrappingLabel::setPreferredMaxWidth(double width) {
    if (width == maxWidth_) return;
    maxWidth_ = width;
    setNeedsDisplay();
}

double WrappingLabel::lineHeight() const {
    return system_.measure("Xg", font_).height;
}

std::vector<std::string> WrappingLabel::lines() const {
    return lines(maxWidth_);
}

std::vector<std::string> WrappingLabel::lines(double width) const {
    std::vector<std::string> result;
    std::istringstream paragraphs(text_);
    std::string paragraph;
    while (std::getline(paragraphs, paragraph)) {
        std::istringstream words(paragraph);
        std::string word, line;
        while (words >> word) {
            const std::string candidate = line.empty() ? word : line + " " + word;
            // The first word of a line is taken whatever its width, so only a line of one word can
            // end up too wide; the pass at the end cuts it.
            if (line.empty() || system_.measure(candidate, font_).width <= width) {
                line = candidate;
                continue;
            }
            result.push_back(std::move(line));
            line = word;
        }
        // A paragraph without words still adds an empty line, which keeps blank lines in the text.
        // Empty text has no paragraphs and gives no lines.
        result.push_back(std::move(line));
    }
    for (auto& line : result)
        if (system_.measure(line, font_).width > width)
            line = system_.truncatedTail(line, font_, width);
    return result;
}

TextSize WrappingLabel::fittingSize(double maxWidth, double maxHeight) const {
    const double width = std::min(maxWidth, maxWidth_);
    double widest = 0;
    const auto broken = lines(width);
    for (const auto& line : broken) widest = std::max(widest, system_.measure(line, font_).width);
    return {std::min(widest, width),
            std::min(maxHeight, lineHeight() * static_cast<double>(broken.size()))};
}

void WrappingLabel::draw(Canvas& canvas) {
    const double h = lineHeight();
    double y = 0;
    for (const auto& line : lines(std::min(maxWidth_, frame().width))) {
        // A line that starts inside the frame is drawn even if it runs past the bottom: with
        // height 40 and lines of 16, those at 0, 16 and 32 are drawn.
        if (y >= frame().height) break;
        system_.draw(canvas, line, font_, color_, {0, y, frame().width, h});
        y += h;
    }
}

}  // namespace orvane::ui
