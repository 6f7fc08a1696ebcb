/*
 * Estimates coverage by testing the centre of each grid cell against the covers, so overlapping
 * covers count once and the result moves in steps of one cell.
 */
#include "Geometry/Occlusion.h"

#include <algorithm>

namespace orvane {

double Occlusion::coveredFraction(const Rect& rect, const std::vector<Rect>& covers,
                                  int64_t samples) {
    // Without a sample there is nothing measured, hence nothing covered.
    if (!(rect.width > 0) || !(rect.height > 0) || covers.empty() || samples <= 0) return 0;
    const auto n = static_cast<double>(samples);
    int64_t covered = 0;
    for (int64_t row = 0; row < samples; ++row) {
        // The half step puts the point in the middle of its cell: with two samples over a height
        // of 100, the rows lie at 25 and 75.
        const double py = rect.y + rect.height * (static_cast<double>(row) + 0.5) / n;
        for (int64_t column = 0; column < samples; ++column) {
            const double px = rect.x + rect.width * (static_cast<double>(column) + 0.5) / n;
            const bool inside = std::any_of(covers.begin(), covers.end(), [&](const Rect& cover) {
                return cover.x <= px && px < cover.maxX() && cover.y <= py && py < cover.maxY();
            });
            if (inside) ++covered;
        }
    }
    return static_cast<double>(covered) / (n * n);
}

}  // namespace orvane
