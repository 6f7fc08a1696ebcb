/*
 * Stacks a dark material and a black veil over the whole panel and decides which clicks belong to
 * the background. Hit testing runs first: it claims points on the material or on plain direct
 * children for this view and passes other views through, and the mouse handler then turns a press
 * that reached this view into a dismissal.
 */
#include "Overview/OverviewBackdropView.h"

#include "Overview/FreezeSwitchView.h"
#include "Overview/OverviewCardView.h"
#include "Overview/OverviewPageView.h"
#include "Overview/WorkspaceStripView.h"
#include "VisualEffectView.h"

namespace orvane {

OverviewBackdropView::OverviewBackdropView(ui::ViewRect frame, std::function<void()> dismiss)
    : View(frame), onDismiss(std::move(dismiss)) {
    setAcceptsFirstMouse(true);
    const ui::ViewRect all{0, 0, frame.width, frame.height};
    const unsigned sizes = ui::Autoresizing::width | ui::Autoresizing::height;
    material_ =
        std::make_shared<ui::VisualEffectView>(all, ui::VisualEffectView::Material::fullScreenUI,
                                               ui::VisualEffectView::Blending::behindWindow);
    material_->setAutoresizingMask(sizes);
    addSubview(material_);
    veil_ = std::make_shared<ui::View>(all);
    veil_->updateLayer([](ui::Layer& layer) { layer.backgroundColor = ui::Color::black(0.28); });
    veil_->setAutoresizingMask(sizes);
    addSubview(veil_);
    trackingAreas().push_back({visibleRect(), true, {}});
}

ui::View* OverviewBackdropView::hitTest(ui::ViewPoint p) {
    View* v = View::hitTest(p);
    if (!v) return nullptr;
    // An effect view counts as background at any depth, where the direct-child test below would
    // let a nested one keep the click.
    if (dynamic_cast<ui::VisualEffectView*>(v)) return this;
    if (!v->superview()) return v;
    // A sliding page takes the presses on it: they end nowhere rather than close.
    if (auto* page = dynamic_cast<OverviewPageView*>(v); page && page->isFrozen()) return v;
    // Views deeper than a direct child keep their clicks, as do the named kinds; a label laid
    // straight on the backdrop falls through and dismisses.
    if (v->superview() != this || dynamic_cast<OverviewCardView*>(v) ||
        dynamic_cast<WorkspaceStripView*>(v) || dynamic_cast<FreezeSwitchView*>(v))
        return v;
    return this;
}

bool OverviewBackdropView::mouse(const ui::MouseEvent& event) {
    using K = ui::MouseEvent::Kind;
    if (event.kind == K::entered) {
        if (onPointerEntered) onPointerEntered();
        return true;
    }
    // The press itself dismisses; the release is only swallowed.
    if (event.kind == K::down) {
        if (onDismiss) onDismiss();
        return true;
    }
    return event.kind == K::up || event.kind == K::exited;
}

}  // namespace orvane
