/*
 * Casts black blurred shadows for three shapes by handing the canvas a mask name, the shape's box
 * moved by the shadow's offset, the blur radius and a function that traces the outline. A shadow
 * with an opacity of zero or less is skipped before the canvas is touched.
 */
#include "ShowcaseShadows.h"

#include <string>

namespace orvane::showcase {

namespace {

ui::ViewRect moved(const ui::ViewRect& r, const ShowcaseShadow& s) {
    return {r.x + s.offsetX, r.y + s.offsetY, r.width, r.height};
}

}  // namespace

void ShowcaseShadows::roundedRect(ShowcaseDrawing& d, const ui::ViewRect& rect, double radius,
                                  const ShowcaseShadow& shadow) {
    if (shadow.opacity <= 0) return;
    // The name carries the corner radius in device pixels, so masks of different corners stay
    // apart: radius 5 at scale 2 gives "continuous 10.000000".
    d.canvas.drawShadow(
        "continuous " + std::to_string(radius * d.canvas.currentScale()), moved(rect, shadow),
        shadow.radius, ui::Color::black(shadow.opacity),
        [radius](ui::Canvas& c, const ui::ViewRect& r) { c.continuousRoundedRectPath(r, radius); });
}

void ShowcaseShadows::ellipse(ShowcaseDrawing& d, const ui::ViewRect& rect,
                              const ShowcaseShadow& shadow) {
    if (shadow.opacity <= 0) return;
    d.canvas.drawShadow("ellipse", moved(rect, shadow), shadow.radius,
                        ui::Color::black(shadow.opacity),
                        [](ui::Canvas& c, const ui::ViewRect& r) { c.ellipsePath(r); });
}

void ShowcaseShadows::capsule(ShowcaseDrawing& d, const ui::ViewRect& rect,
                              const ShowcaseShadow& shadow) {
    if (shadow.opacity <= 0) return;
    // No radius is needed in the name, because the corners follow from the box's height.
    d.canvas.drawShadow(
        "capsule", moved(rect, shadow), shadow.radius, ui::Color::black(shadow.opacity),
        [](ui::Canvas& c, const ui::ViewRect& r) { c.roundedRectPath(r, r.height / 2); });
}

}  // namespace orvane::showcase
