#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "Concurrency/Scheduler.h"
#include "DisplayServer.h"
#include "LayerAnimator.h"
#include "Overview/OverviewDrop.h"
#include "Overview/WorkspaceStripView.h"
#include "View.h"

namespace orvane {

/// A window tile being dragged in the Overview: the translucent ghost under the pointer, the
/// plate that outlines the card or page it would land on, the strip whose pill lights up,
/// and the dwell that switches to a pill's workspace after the pointer rests on it. The
/// controller holds the one in progress; `finish` takes every trace of it off the screen.
/// The scheduler and the layer animator outlive it. Main thread only.
class OverviewDrag : public std::enable_shared_from_this<OverviewDrag> {
  public:
    /// Where a release would put the window.
    struct NewWorkspace {
        bool operator==(const NewWorkspace&) const = default;
    };
    using Destination = std::variant<OverviewDrop, NewWorkspace>;

    static constexpr double ghostWidth = 164, ghostHeight = 104;
    static constexpr double ghostAlpha = 0.85;
    static constexpr double dwellSeconds = 0.45;
    static constexpr double plateFade = 0.12;

    OverviewDrag(uint32_t windowID, std::shared_ptr<ui::View> ghost, std::string displayUUID,
                 Scheduler& main, ui::LayerAnimator& layers, ui::Color accent);
    ~OverviewDrag();
    OverviewDrag(const OverviewDrag&) = delete;
    OverviewDrag& operator=(const OverviewDrag&) = delete;

    const uint32_t windowID;
    const std::shared_ptr<ui::View> ghost;
    /// The display whose stage the drag started on.
    const std::string displayUUID;
    platform::ScreenPoint screenPoint{0, 0};
    /// The strip of the display the pointer is over.
    std::weak_ptr<WorkspaceStripView> strip;
    const std::optional<std::string>& pendingWorkspace() const { return pendingWorkspace_; }
    /// The view the plate outlines; null when none.
    ui::View* target() const { return target_.lock().get(); }
    const std::shared_ptr<ui::View>& plate() const { return plate_; }

    /// Starts, keeps or stops the dwell: the same workspace keeps a running timer; another
    /// restarts it; none stops it. When it fires `open` runs with the workspace, if this
    /// drag still dwells there.
    void hover(std::optional<std::string> workspaceID,
               std::function<void(const std::string&)> open);
    /// Moves the plate onto `view` (fading it in) or takes it off (null).
    void highlight(const std::shared_ptr<ui::View>& view, double radius);
    /// Takes the ghost, the plate, the dwell and the strip's lit pill away.
    void finish();

  private:
    Scheduler& main_;
    ui::LayerAnimator& layers_;
    std::shared_ptr<ui::View> plate_;
    std::weak_ptr<ui::View> target_;
    std::optional<std::string> pendingWorkspace_;
    std::shared_ptr<WorkItem> dwell_;
};

}  // namespace orvane
