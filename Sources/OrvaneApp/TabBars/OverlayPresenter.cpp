/*
 * Keeps the newest overlay frame and replays it through the renderers, drawing up one plan per
 * pass from that frame, the full-screen displays and the workspace drawn last. A call without a
 * frame redraws the kept one, which is how a Space change gets its two passes.
 */
#include "TabBars/OverlayPresenter.h"

#include "Diagnostics/Perf.h"
#include "Geometry/PaneLayoutEngine.h"

namespace orvane {

void OverlayPresenter::present(std::optional<OverlayFrame> frame) {
    // Stored before the swipe check, so a frame that arrives while the swipe holds the screen is
    // drawn by the next call that gets through.
    if (frame) lastOverlayFrame_ = std::move(frame);
    if (swipeHoldsScreen && swipeHoldsScreen()) return;
    if (!lastOverlayFrame_) return;
    const OverlayFrame& kept = *lastOverlayFrame_;
    const OrvaneState& state = kept.state;
    auto interval = Perf::begin("Chrome");

    const std::set<std::string> fullScreen =
        fullScreenDisplays ? fullScreenDisplays() : std::set<std::string>{};
    ChromePlan plan = ChromePlan::make(kept, fullScreen, lastChromeWorkspaceID_);
    if (tabBars_) tabBars_->evictShelved(PaneLayoutEngine::allLeafIDs(state));
    // Overwritten only after the plan is made, because the plan takes the previous pass's ID.
    lastChromeWorkspaceID_ = state.activeWorkspaceID;
    if (tabBars_) {
        tabBars_->fadesChrome = !plan.workspaceChanged && !(swipeHasStage && swipeHasStage());
        tabBars_->render(plan.bars, state.windows, plan.singlePanes, plan.displays);
    }
    if (updateCenterStage) updateCenterStage(state, tabBars_.get());
    if (updateCenterResizeHandles) updateCenterResizeHandles();
    if (updateStageWatch) updateStageWatch();
    if (awayPlaceholders_) awayPlaceholders_->render(plan.placeholders, state.windows);
    if (renderDividers) renderDividers(state, fullScreen);
    if (renderEdgeGuards) renderEdgeGuards(state, fullScreen);
    ++passes_;
    Perf::end("Chrome", interval);
}

void OverlayPresenter::representAfterSpaceChange() {
    present(std::nullopt);
    // The delayed repeat holds no ownership: if the presenter is gone by then, nothing is drawn.
    std::weak_ptr<OverlayPresenter> weak = weak_from_this();
    services_.runtime.mainQueue().asyncAfter(delayFromSeconds(spaceChangeRepeat), [weak] {
        if (auto self = weak.lock()) self->present(std::nullopt);
    });
}

}  // namespace orvane
