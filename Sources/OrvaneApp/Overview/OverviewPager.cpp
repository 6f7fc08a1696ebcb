/*
 * Slides the Overview from one workspace's pages to another's, led by finger travel or played at
 * once for a switch that has already happened. `beginPaging` builds the incoming pages next to the
 * shown ones, `followPaging` moves both, `endPaging` decides between going on and going back, and
 * `finish` animates the remaining way. `settle` then adopts the incoming pages or removes them.
 * All steps share the `OverviewPaging` in `paging_`; once it is finishing, finger input is
 * ignored, and a completion whose paging is no longer there does nothing.
 */
#include <cmath>

#include "Gestures/SwipePhysics.h"
#include "Overview/OverviewController.h"
#include "Overview/OverviewLayout.h"
#include "Overview/OverviewPageView.h"

namespace orvane {

namespace {

constexpr const char* pageKey = "page";

void shift(ui::View& view, double x) {
    if (view.layer().transform.translateX == x) return;
    view.updateLayer([x](ui::Layer& layer) { layer.transform.translateX = x; });
}

void freeze(const OverviewStage& stage, double scale) {
    // A stage with any other kind of view is left as it is and slides with its live content.
    if (auto* page = dynamic_cast<OverviewPageView*>(stage.view.get())) page->freeze(scale);
}

void thaw(const OverviewStage& stage) {
    if (auto* page = dynamic_cast<OverviewPageView*>(stage.view.get())) page->thaw();
}

}  // namespace

void OverviewController::beginPaging(bool towardsLeft, const OrvaneState& state) {
    if (!isVisible_ || drag_) return;
    if (paging_) {
        // A slide already finishing is settled with the outcome it had chosen, so the new one
        // starts from its end. One that was still following the fingers is taken back to the shown
        // pages.
        if (paging_->finishing)
            complete(paging_);
        else
            cancelPaging();
    }
    std::optional<std::string> target;
    const auto& list = state.workspaces;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].id != state.activeWorkspaceID) continue;
        // At i = 0 the subtraction wraps to the largest `size_t`; the next line leaves before it
        // is used. At the other end, i = 2 of 3 gives j = 3, which fails the size check and leaves
        // no target.
        const std::size_t j = towardsLeft ? i + 1 : i - 1;
        if (!towardsLeft && i == 0) break;
        if (j < list.size()) target = list[j].id;
        break;
    }
    paging_ = makePaging(towardsLeft, std::move(target), false, state);
    // The fingers move pictures of the pages, each drawn once.
    for (const auto& [uuid, in] : paging_->incoming) {
        auto shown = stages_.find(uuid);
        // Only displays that have both a shown and an incoming page are frozen; the others do not
        // move.
        if (shown == stages_.end()) continue;
        const double scale = panelScale(uuid);
        freeze(shown->second, scale);
        freeze(in, scale);
    }
}

double OverviewController::panelScale(const std::string& displayUUID) const {
    auto panel = panels_.find(displayUUID);
    if (panel == panels_.end()) return 1;
    const platform::ScreenRect frame = panel->second->window()->frame();
    // The panel is matched to its screen by an exactly equal frame. Without a match the pictures
    // are taken at scale 1.
    for (const auto& screen : services_.displays.screens())
        if (screen.frame == frame) return screen.backingScaleFactor;
    return 1;
}

void OverviewController::followPaging(float travel) {
    if (!paging_ || paging_->finishing) return;
    paging_->progress =
        SwipePhysics::progress(travel, paging_->towardsLeft, paging_->targetID.has_value());
    place(*paging_);
}

std::shared_ptr<OverviewPaging> OverviewController::makePaging(bool towardsLeft,
                                                               std::optional<std::string> targetID,
                                                               bool alreadySwitched,
                                                               const OrvaneState& state) {
    auto paging = std::make_shared<OverviewPaging>(towardsLeft, targetID, alreadySwitched);
    for (const auto& [id, window] : state.windows) paging->existing.insert(id);
    if (!targetID) return paging;
    // The layout follows the active workspace, so a copy of the state with the target made active
    // yields the target's pages, and the caller's state stays as it was.
    OrvaneState target = state;
    target.activeWorkspaceID = *targetID;
    const std::vector<OverviewDisplay> displays = OverviewLayout::layout(target);
    paging->tileSizes = tilePixelSizes(displays, services_.displays.screens());
    for (const auto& display : displays) {
        const std::string& uuid = display.displayUUID;
        // A frozen display keeps its page.
        if (state.pinnedDisplayUUIDs.contains(uuid)) continue;
        auto strip = strips_.find(uuid);
        // The strip's superview is the content that the page goes into, so a display without a
        // panel or an installed strip gets no incoming page.
        if (!panels_.contains(uuid) || strip == strips_.end() || !strip->second->superview())
            continue;
        ui::View& content = *strip->second->superview();
        const ui::ViewRect bounds = content.bounds();
        OverviewStage stage = makeStage(display, target, {bounds.width, bounds.height});
        content.addSubview(stage.view);
        keepChromeInFront(content);
        // A content 1440 wide gives a distance of 1488, so the gap shows between the two pages
        // during the slide.
        paging->widths[uuid] = bounds.width + OverviewPaging::gap;
        paging->incoming.emplace(uuid, std::move(stage));
    }
    // Progress is still 0, which puts each incoming page a full distance off to its side before
    // the first step.
    place(*paging);
    return paging;
}

void OverviewController::place(const OverviewPaging& paging) {
    const double s = paging.towardsLeft ? -1 : 1;
    const double p = paging.progress;
    for (const auto& [uuid, stage] : stages_) {
        auto in = paging.incoming.find(uuid);
        if (in == paging.incoming.end()) continue;
        auto width = paging.widths.find(uuid);
        const double w = width != paging.widths.end()
                             ? width->second
                             : stage.view->frame().width + OverviewPaging::gap;
        // Both pages keep one distance apart. With w = 1488, moving left and p = 0.25, the shown
        // page is at -372 and the incoming one at 1116; at p = 1 they are at -1488 and 0.
        shift(*stage.view, w * s * p);
        shift(*in->second.view, w * s * (p - 1));
    }
}

void OverviewController::endPaging(float travel, float velocity) {
    if (!paging_ || paging_->finishing) return;
    OverviewPaging& paging = *paging_;
    const bool hasTarget = paging.targetID.has_value();
    // The last travel is applied first, so that the decision and the start of the animation use
    // where the fingers really let go.
    paging.progress = SwipePhysics::progress(travel, paging.towardsLeft, hasTarget);
    place(paging);
    const bool commit =
        SwipePhysics::commits(paging.progress, velocity, paging.towardsLeft, hasTarget);
    // The direction has already counted in `commits`; the duration needs only the speed.
    finish(paging_, commit, std::abs(velocity));
}

void OverviewController::finish(std::shared_ptr<OverviewPaging> paging, bool commit, double speed) {
    paging->finishing = true;
    paging->committed = commit;
    // Where each page shows now, before the model values jump to the end.
    std::vector<std::pair<std::shared_ptr<ui::View>, double>> moving;
    for (const auto& [uuid, stage] : stages_) {
        auto in = paging->incoming.find(uuid);
        if (in == paging->incoming.end()) continue;
        moving.emplace_back(stage.view, stage.offset());
        moving.emplace_back(in->second.view, in->second.offset());
    }
    // Kept before the progress jumps to its end value, as the duration depends on the way still to
    // go.
    const double from = paging->progress;
    paging->progress = commit ? 1 : 0;
    place(*paging);
    const double duration = SwipePhysics::finishDuration(from, paging->progress, speed);
    paging->finishDuration = duration;

    ui::Animator& animator = services_.overlays.animator;
    animator.beginTransaction();
    const auto curve = SwipePhysics::finishCurve;
    for (const auto& [view, start] : moving) {
        ui::LayerAnimation slide;
        slide.property = ui::LayerProperty::transform;
        // `place` has already set the layer to its final transform, so that is the end of the
        // animation. Only the x shift of the start is put back to where the page was showing.
        ui::LayerTransform a = view->layer().transform, b = a;
        a.translateX = start;
        slide.from = a;
        slide.to = b;
        slide.duration = duration;
        slide.timing = ui::TimingCurve(curve.x1, curve.y1, curve.x2, curve.y2);
        services_.overlays.layers.add(view, pageKey, slide);
    }
    // Held weakly, so a pending animation does not keep the controller alive.
    std::weak_ptr<OverviewController> weak = weak_from_this();
    animator.commitTransaction([weak, paging, commit] {
        if (auto self = weak.lock()) self->settle(paging, commit);
    });

    if (!commit || !paging->targetID) return;
    // The pill lights with the start of the slide, not its end.
    for (const auto& [uuid, strip] : strips_) strip->setActive(*paging->targetID);
    // For a switch made elsewhere the strips are updated, but asking for the same switch again is
    // skipped.
    if (paging->alreadySwitched) return;
    // Set before the callback, so that whatever the callback sets off already finds the adopted
    // workspace.
    adoptedWorkspaceID = paging->targetID;
    if (callbacks_.onSwitchWorkspace) callbacks_.onSwitchWorkspace(*paging->targetID);
}

void OverviewController::settle(std::shared_ptr<OverviewPaging> paging, bool commit) {
    // `complete` and `cancelPaging` clear `paging_` ahead of the animation's own completion, which
    // then ends here instead of settling twice.
    if (paging_ != paging) return;
    paging_.reset();
    if (commit && paging->targetID) {
        for (auto& [uuid, stage] : paging->incoming) {
            auto shown = stages_.find(uuid);
            if (shown != stages_.end()) {
                // During a drag the old page is only hidden and held in `retiredPages_`, so its
                // views stay alive and in their superview.
                if (drag_) {
                    shown->second.view->setHidden(true);
                    retiredPages_.push_back(shown->second.view);
                } else {
                    shown->second.view->removeFromSuperview();
                }
                // The old entry has to go first: `emplace` on a map leaves an existing key as it
                // is and would not put in the new stage.
                stages_.erase(shown);
            }
            shift(*stage.view, 0);
            thaw(stage);
            stages_.emplace(uuid, std::move(stage));
        }
        shownWorkspaceID_ = paging->targetID;
        // Replaced before the two calls below, so that they work with the sizes of the page now
        // shown.
        tilePixelSizes_ = paging->tileSizes;
        live().layoutChanged(paging->existing, tilePixelSizes_);
        if (drag_) updateTarget(*drag_);
        makePanelUnderPointerKey();
    } else {
        for (auto& [uuid, stage] : paging->incoming) stage.view->removeFromSuperview();
        for (auto& [uuid, stage] : stages_) {
            shift(*stage.view, 0);
            thaw(stage);
        }
    }
    // Taken after either branch, so the protected thumbnails are those of the pages that remained.
    const std::vector<uint32_t> shown = shownWindowIDs();
    thumbnails_.protect(std::set<uint32_t>(shown.begin(), shown.end()));
}

void OverviewController::complete(std::shared_ptr<OverviewPaging> paging) {
    // The animations are removed before `settle`, which moves the incoming stages out of the
    // paging on a commit.
    for (auto& [uuid, stage] : stages_) services_.overlays.layers.remove(*stage.view, pageKey);
    for (auto& [uuid, stage] : paging->incoming)
        services_.overlays.layers.remove(*stage.view, pageKey);
    settle(paging, paging->committed);
}

void OverviewController::cancelPaging() {
    if (!paging_) return;
    // Taken out of `paging_` first, so a completion that arrives during or after the removals
    // fails the check in `settle`.
    const std::shared_ptr<OverviewPaging> paging = std::move(paging_);
    paging_.reset();
    for (auto& [uuid, stage] : paging->incoming) {
        services_.overlays.layers.remove(*stage.view, pageKey);
        stage.view->removeFromSuperview();
    }
    for (auto& [uuid, stage] : stages_) {
        services_.overlays.layers.remove(*stage.view, pageKey);
        shift(*stage.view, 0);
        thaw(stage);
    }
}

bool OverviewController::page(const OrvaneState& state) {
    if (!shownWorkspaceID_) return false;
    std::optional<std::size_t> i, j;
    for (std::size_t k = 0; k < state.workspaces.size(); ++k) {
        if (state.workspaces[k].id == *shownWorkspaceID_) i = k;
        if (state.workspaces[k].id == state.activeWorkspaceID) j = k;
    }
    if (!i || !j) return false;
    // Shown at index 0 and active at 2 slides left in one step, without passing the page between.
    auto paging = makePaging(*i < *j, state.activeWorkspaceID, true, state);
    std::set<std::string> expected, got;
    for (const auto& [uuid, stage] : stages_)
        if (!state.pinnedDisplayUUIDs.contains(uuid)) expected.insert(uuid);
    for (const auto& [uuid, stage] : paging->incoming) got.insert(uuid);
    // Each shown display that is not pinned must have an incoming page. Otherwise the pages just
    // added are taken out again, `paging_` stays untouched and false tells the caller that no
    // slide was started.
    if (expected != got) {
        for (auto& [uuid, stage] : paging->incoming) stage.view->removeFromSuperview();
        return false;
    }
    paging_ = paging;
    finish(paging, true, 0);
    return true;
}

}  // namespace orvane
