/*
 * Lays out the two screens once per canvas and converts positions on them to canvas units; the
 * canvas needs a non-zero width and height.
 */
#include "Desk.h"

#include <algorithm>

namespace orvane::showcase {

Desk::Desk(Size canvas) : size(canvas) {
    const double w = canvas.width, h = canvas.height;
    const double gap = 0.05 * w;
    // Display plus stand take 1.12 dh, hence the divisor. On 1000 × 600 the height would allow
    // 788.6, so the width cap gives dw = 560 and dh = 350.
    const double dw = std::min((h - 36 - 12) / 1.12 * 1.6, 0.56 * w), dh = dw / 1.6;
    standHeight = 0.12 * dh;
    const double lw = 0.52 * dw, lh = lw / 1.6;
    monitor = {(w - (gap + dw + lw)) / 2, (h - dh - standHeight - 36) / 2, dw, dh};
    laptop = {monitor.maxX() + gap, monitor.maxY() + standHeight - lh - 4, lw, lh};
}

Point Desk::pillCentre() const {
    return {monitor.centre().x, monitor.maxY() + standHeight + 14};
}

UnitRect Desk::inside(const PointRect& r, double a, double b, double c, double d) const {
    return {(r.x + a * r.width) / size.width, (r.y + b * r.height) / size.height,
            c * r.width / size.width, d * r.height / size.height};
}

}  // namespace orvane::showcase
