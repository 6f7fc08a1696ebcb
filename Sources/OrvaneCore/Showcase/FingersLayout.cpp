/*
 * Sizes and places the finger discs of a hand; the minimum diameter takes over below a width of
 * 218.75.
 */
#include "FingersLayout.h"

#include <algorithm>

namespace orvane::showcase {

double FingersLayout::diameter(double screenWidth) {
    return std::max(0.032 * screenWidth, 7.0);
}

std::vector<Point> FingersLayout::offsets(int count, double diameter) {
    std::vector<Point> out;
    const double spacing = 1.35 * diameter;
    for (int i = 0; i < count; ++i) {
        const bool outer = i == 0 || i == count - 1;
        // Three fingers of diameter 10 sit at x = -13.5, 0 and 13.5, with y = 3.5, 0 and 3.5.
        out.push_back({spacing * (i - (count - 1) / 2.0), outer ? 0.35 * diameter : 0});
    }
    return out;
}

}  // namespace orvane::showcase
