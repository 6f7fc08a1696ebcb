/*
 * Stacks the parts of a miniature window downwards with one running y, which each part present
 * moves on by its own height. Tabs and title bar are optional, so the text sketch moves up when
 * they are absent. Only the width of the size is read; the height never limits the rows.
 */
#include "MiniWindowLayout.h"

#include <algorithm>

namespace orvane::showcase {

double MiniWindowLayout::barUnitFor(double width) {
    return std::min(std::max(0.07 * width, 6.0), 10.0);
}

MiniWindowLayout MiniWindowLayout::make(Size size, int tabCount, bool showsTitleBar) {
    MiniWindowLayout layout;
    const double w = size.width, b = barUnitFor(w);
    layout.barUnit = b;
    double y = 0;
    if (tabCount > 0) {
        constexpr double padding = 3, spacing = 2;
        // Takes the outer padding and the gaps between pills off before sharing out the rest: 100
        // wide with 3 tabs gives (100 - 6 - 4) / 3 = 30, so pills start at 3, 35 and 67 and the
        // last ends at 97.
        const double pillWidth = (w - 2 * padding - spacing * (tabCount - 1)) / tabCount;
        for (int i = 0; i < tabCount; ++i)
            layout.tabPills.push_back(
                {padding + i * (pillWidth + spacing), padding, pillWidth, 0.75 * b});
        y = padding + 0.75 * b;
    }
    if (showsTitleBar) {
        const double diameter = 0.38 * b, spacing = std::max(0.22 * b, 1.5);
        for (int i = 0; i < 3; ++i)
            layout.dots.push_back(
                {0.45 * b + i * (diameter + spacing), y + (b - diameter) / 2, diameter, diameter});
        y += b;
    }
    const double left = 0.6 * b, spacing = std::max(0.35 * b, 2.0);
    y += 0.3 * b;
    layout.heading = {left, y, 0.45 * w, std::max(0.4 * b, 2.0)};
    y += layout.heading.height;
    const double lineHeight = std::max(0.25 * b, 1.5);
    const double widths[] = {0.78, 0.62, 0.70, 0.50};
    for (int i = 0; i < 4; ++i) {
        // Added before each line, so the same gap also parts the heading from the first line.
        y += spacing;
        layout.lines[i] = {left, y, widths[i] * w, lineHeight};
        y += lineHeight;
    }
    return layout;
}

}  // namespace orvane::showcase
