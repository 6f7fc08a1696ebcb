/*
 * Carries the visible state and the dwell timer of one tile drag. `hover` and `highlight` return
 * early when their argument is unchanged, so both can be called on each pointer move without
 * restarting the timer or the fade. One plate view is reused and moved from target to target, and
 * `finish` undoes what both set up, along with the ghost.
 */
#include "Overview/OverviewDrag.h"

namespace orvane {

OverviewDrag::OverviewDrag(uint32_t windowID, std::shared_ptr<ui::View> ghost,
                           std::string displayUUID, Scheduler& main, ui::LayerAnimator& layers,
                           ui::Color accent)
    : windowID(windowID),
      ghost(std::move(ghost)),
      displayUUID(std::move(displayUUID)),
      main_(main),
      layers_(layers),
      plate_(std::make_shared<ui::View>()) {
    plate_->setIgnoresHits(true);
    plate_->updateLayer([&](ui::Layer& layer) {
        layer.backgroundColor = accent.withAlpha(0.16);
        layer.borderColor = accent.withAlpha(0.9);
        layer.borderWidth = 2;
        layer.zPosition = 50;
    });
}

OverviewDrag::~OverviewDrag() {
    if (dwell_) dwell_->cancel();
}

void OverviewDrag::hover(std::optional<std::string> workspaceID,
                         std::function<void(const std::string&)> open) {
    // After the timer fires `pendingWorkspace_` stays set, so a pointer resting on the same pill
    // opens it once; it must leave and return to dwell again.
    if (workspaceID == pendingWorkspace_) return;
    if (dwell_) dwell_->cancel();
    dwell_.reset();
    pendingWorkspace_ = std::move(workspaceID);
    if (!pendingWorkspace_) return;
    // The queued item holds the drag weakly, so a waiting timer doesn't prolong its life.
    std::weak_ptr<OverviewDrag> weak = weak_from_this();
    // The main loop keeps turning while the button is held: the queue is the tracking mode.
    dwell_ = main_.asyncAfter(delayFromSeconds(dwellSeconds),
                              [weak, id = *pendingWorkspace_, open = std::move(open)] {
                                  auto self = weak.lock();
                                  if (!self || self->pendingWorkspace_ != id) return;
                                  self->dwell_.reset();
                                  open(id);
                              });
}

void OverviewDrag::highlight(const std::shared_ptr<ui::View>& view, double radius) {
    if (view.get() == target_.lock().get()) return;
    target_ = view;
    layers_.remove(*plate_, "drop");
    plate_->removeFromSuperview();
    if (!view) return;
    // The plate becomes a subview of `view`, so it is laid out in that view's own bounds, not its
    // frame.
    const ui::ViewRect bounds = view->bounds();
    plate_->setFrame(bounds);
    plate_->updateLayer([&](ui::Layer& layer) {
        layer.cornerRadius = radius;
        layer.opacity = 0;
    });
    view->addSubview(plate_);
    ui::LayerAnimation fade;
    fade.property = ui::LayerProperty::opacity;
    fade.from = 0.0;
    fade.to = 1.0;
    fade.duration = plateFade;
    layers_.add(plate_, "drop", fade);
}

void OverviewDrag::finish() {
    if (dwell_) dwell_->cancel();
    dwell_.reset();
    // Clearing this also makes a timer callback that still runs return early, as its id no longer
    // matches.
    pendingWorkspace_.reset();
    if (auto lit = strip.lock()) lit->highlightDropTarget(std::nullopt);
    layers_.remove(*plate_, "drop");
    plate_->removeFromSuperview();
    target_.reset();
    ghost->removeFromSuperview();
}

}  // namespace orvane
