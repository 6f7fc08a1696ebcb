/*
 * Keeps a line of text as styled runs and measures and draws them one after another, each run
 * starting where the widths before it end.
 */
#include "AttributedText.h"

namespace orvane::ui {

void AttributedText::append(std::string_view text, const Font& font, const Color& color) {
    if (text.empty()) return;
    if (!runs_.empty() && runs_.back().font == font && runs_.back().color == color) {
        runs_.back().text.append(text);
        return;
    }
    runs_.push_back({std::string(text), font, color});
}

std::string AttributedText::string() const {
    std::string out;
    for (const auto& run : runs_) out += run.text;
    return out;
}

double AttributedText::width(TextSystem& text) const {
    double w = 0;
    for (const auto& run : runs_) w += text.measure(run.text, run.font).width;
    return w;
}

double AttributedText::caretX(TextSystem& text, std::size_t offset) const {
    double x = 0;
    for (const auto& run : runs_) {
        // An offset on a boundary stays in the earlier run. With runs "ab" and "cd", offset 3
        // leaves 1 in the second run and gives the width of "ab" plus that of "c"; an offset past
        // the end gives the full width.
        if (offset <= run.text.size())
            return x + text.measure(std::string_view(run.text).substr(0, offset), run.font).width;
        offset -= run.text.size();
        x += text.measure(run.text, run.font).width;
    }
    return x;
}

void AttributedText::draw(TextSystem& text, Canvas& canvas, const ViewRect& rect) const {
    double x = rect.x;
    for (const auto& run : runs_) {
        if (x >= rect.maxX()) return;
        const double w = text.measure(run.text, run.font).width;
        // A run that fits gets room to spare, so the text system never cuts it.
        const bool fits = x + w <= rect.maxX();
        text.draw(canvas, run.text, run.font, run.color,
                  {x, rect.y, fits ? w + 1 : rect.maxX() - x, rect.height});
        if (!fits) return;
        x += w;
    }
}

}  // namespace orvane::ui
