#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "Chrome/ChromePass.h"
#include "Chrome/ChromePlan.h"
#include "TabBars/AwayPlaceholderManager.h"
#include "TabBars/OverlayServices.h"
#include "TabBars/TabBarOverlayManager.h"

namespace orvane {

/// The chrome pass: one main-thread pass that hands the kept overlay frame to every
/// renderer in a fixed order, leaving out whatever lies on a display that shows a
/// full-screen Space. It never reads the live model, so a frame may be presented after the
/// model has moved on. Renderers that do not exist are skipped; the ones built later
/// (centre stage, its handles and watch, dividers, edge guards) plug into the hooks.
class OverlayPresenter : public ChromePass, public std::enable_shared_from_this<OverlayPresenter> {
  public:
    static constexpr double spaceChangeRepeat = 0.8;

    /// `services` must outlive the presenter.
    OverlayPresenter(OverlayServices& services, std::shared_ptr<TabBarOverlayManager> tabBars,
                     std::shared_ptr<AwayPlaceholderManager> awayPlaceholders)
        : services_(services),
          tabBars_(std::move(tabBars)),
          awayPlaceholders_(std::move(awayPlaceholders)) {}

    void present(std::optional<OverlayFrame> frame) override;
    void representAfterSpaceChange() override;

    /// The UUIDs of the displays whose current Space is a full-screen one.
    std::function<std::set<std::string>()> fullScreenDisplays;
    /// The workspace swipe: whether it has a stage on screen and is not finishing (the pass
    /// then waits for the fingers to lift), and whether it has a stage at all.
    std::function<bool()> swipeHoldsScreen;
    std::function<bool()> swipeHasStage;
    // The renderers that follow the tab bars, in pass order.
    std::function<void(const OrvaneState&, TabBarOverlayManager*)> updateCenterStage;
    std::function<void()> updateCenterResizeHandles;
    std::function<void()> updateStageWatch;
    std::function<void(const OrvaneState&, const std::set<std::string>&)> renderDividers;
    std::function<void(const OrvaneState&, const std::set<std::string>&)> renderEdgeGuards;

    const std::optional<OverlayFrame>& lastOverlayFrame() const { return lastOverlayFrame_; }
    const std::optional<std::string>& lastChromeWorkspaceID() const {
        return lastChromeWorkspaceID_;
    }
    /// Passes that drew.
    int passes() const { return passes_; }
    TabBarOverlayManager* tabBars() const { return tabBars_.get(); }
    AwayPlaceholderManager* awayPlaceholders() const { return awayPlaceholders_.get(); }

  private:
    OverlayServices& services_;
    std::shared_ptr<TabBarOverlayManager> tabBars_;
    std::shared_ptr<AwayPlaceholderManager> awayPlaceholders_;
    std::optional<OverlayFrame> lastOverlayFrame_;
    std::optional<std::string> lastChromeWorkspaceID_;
    int passes_ = 0;
};

}  // namespace orvane
