/*
 * Measures the wrapped text once to size the view, then draws with the same font and wrapping, so
 * the lines fit the frame. Colours are looked up at each draw, so the theme must outlive the view.
 */
#include "ToolTipView.h"

#include <cmath>

#include "Canvas.h"

namespace orvane::ui {

ToolTipView::ToolTipView(std::string text, TextSystem& text_system, const Theme& theme)
    : text_(std::move(text)), system_(text_system), theme_(theme) {
    setIgnoresHits(true);
    const TextSize size = system_.measureWrapped(text_, font(), wrapping());
    // Rounded up so the text is not squeezed: a width of 100.3 plus padding is 112.3, giving 113.
    setFrame({0, 0, std::ceil(size.width + 2 * padding), std::ceil(size.height + 2 * padding)});
}

void ToolTipView::draw(Canvas& canvas) {
    const ViewRect all{0, 0, frame().width, frame().height};
    canvas.fillRoundedRect(all, 4, theme_.color("windowBackgroundColor").value_or(Color::white()));
    canvas.strokeRoundedRect(all, 4, 1, theme_.color("separatorColor").value_or(Color::black(0.1)));
    system_.drawWrapped(canvas, text_, font(), theme_.color("labelColor").value_or(Color::black()),
                        {padding, padding, all.width - 2 * padding, all.height - 2 * padding},
                        wrapping());
}

}  // namespace orvane::ui
