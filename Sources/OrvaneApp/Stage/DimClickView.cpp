/*
 * Paints the dim as two stacked coats and turns each mouse-down into onClick. Both coats ignore
 * hits, so the press lands on this view and not on them.
 */
#include "Stage/DimClickView.h"

namespace orvane {

DimClickView::DimClickView(ui::ViewRect frame) : ui::View(frame) {
    setAcceptsFirstMouse(true);
    setAutoresizingMask(ui::Autoresizing::width | ui::Autoresizing::height);
    // No blur here: a grey coat at the veil's alpha stands in for the dark material.
    auto veil = std::make_shared<ui::View>(bounds());
    // The view may be built with an empty frame; the coats stretch with it when the panel gets its
    // size.
    veil->setAutoresizingMask(ui::Autoresizing::width | ui::Autoresizing::height);
    veil->updateLayer([](ui::Layer& l) { l.backgroundColor = ui::Color{0.12, 0.12, 0.13, 1}; });
    veil->setAlpha(veilAlpha);
    veil->setIgnoresHits(true);
    addSubview(veil);
    auto black = std::make_shared<ui::View>(bounds());
    black->setAutoresizingMask(ui::Autoresizing::width | ui::Autoresizing::height);
    // Here the alpha sits in the colour, not on the view. Together the coats let (1 - 0.6) × (1 -
    // 0.34) = 0.264 of what lies beneath show through.
    black->updateLayer([](ui::Layer& l) { l.backgroundColor = ui::Color::black(blackAlpha); });
    black->setIgnoresHits(true);
    addSubview(black);
}

bool DimClickView::mouse(const ui::MouseEvent& event) {
    // Other mouse events are reported as not handled.
    if (event.kind != ui::MouseEvent::Kind::down) return false;
    if (onClick) onClick();
    return true;
}

}  // namespace orvane
