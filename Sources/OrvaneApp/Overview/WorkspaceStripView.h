#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Model/Workspace.h"
#include "Overview/WorkspaceStripTarget.h"
#include "TabBars/OverlayServices.h"
#include "View.h"

namespace orvane {

/// The row of workspace pills at the top of an Overview panel: one pill per workspace in
/// model order, then "+" for a new workspace. A click selects, the shown workspace's pill is
/// marked active, and during a window drag the pill under the pointer lights up as a drop
/// target. Pills take no events themselves: the strip hit-tests them with a generous slop.
/// `services` outlives it. Main thread only.
class WorkspaceStripView : public ui::View {
  public:
    struct Pill {
        WorkspaceStripTarget target;
        std::shared_ptr<ui::View> view;
        /// What the pill shows while it is not a drop target.
        ui::Color restingBackground;
    };

    static constexpr double height = 30;

    WorkspaceStripView(const std::vector<Workspace>& workspaces, const std::string& activeID,
                       std::function<void(WorkspaceStripTarget)> onSelect,
                       OverlayServices& services);

    const std::vector<Pill>& pills() const { return pills_; }
    std::function<void(WorkspaceStripTarget)> onSelect;

    ui::TextSize fittingSize() const { return {frame().width, frame().height}; }
    /// The target of the pill under a strip point: pills grow by 4 pt sideways, 14 pt up and
    /// down.
    std::optional<WorkspaceStripTarget> target(ui::ViewPoint p) const;
    /// Lights the pill under `p` as a drop target and rests every other; no point: all rest.
    void highlightDropTarget(std::optional<ui::ViewPoint> p);
    /// Marks the pill of workspace `id` active (the others inactive) in 0.18 s.
    void setActive(const std::string& id);
    /// Runs the accessibility press of the pill at `index`; false when it has no action.
    bool accessibilityPress(std::size_t index);

    ui::View* hitTest(ui::ViewPoint p) override;
    bool mouse(const ui::MouseEvent& event) override;

  private:
    void addPill(const std::string& title, WorkspaceStripTarget target, bool active);
    /// Sizes every pill to its label as it is drawn now and sets the strip's width, keeping
    /// its centre.
    void layoutPills();

    OverlayServices& services_;
    std::vector<Pill> pills_;
    double x_ = 0;
};

}  // namespace orvane
