#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "Model/OrvaneState.h"
#include "Overlays/OverlayContext.h"
#include "Pointer.h"
#include "Stage/CentredPane.h"
#include "Stage/StageOrder.h"
#include "WindowServer.h"

namespace orvane {

class TabBarOverlayManager;
class DimClickView;

/// Makes the desktop look staged: a dim over each staged display directly below the centred
/// window, the other panes' bars lowered under it, the staged pane's tray lifted above it,
/// and clicks on the dim turned into focusing the centred window or putting the stage back.
/// Also checks whether the stacking on screen is still right. Main thread only.
class CenterStage {
  public:
    using Centred = CentredPane;
    using Order = StageOrder;

    static constexpr double fadeDuration = 0.2;
    /// Bars are lowered to this level, the dim's; they go back to the floating level.
    static constexpr std::int32_t stagedLevel = platform::WindowLevel::normal;

    /// `ownPID` is this program's process, whose windows above the dim break the order.
    CenterStage(OverlayContext context, platform::WindowServer& server, platform::Pointer& pointer,
                std::int32_t ownPID);
    ~CenterStage();
    CenterStage(const CenterStage&) = delete;
    CenterStage& operator=(const CenterStage&) = delete;

    /// What should be on stage in a state, by display UUID.
    static std::map<std::string, Centred> centred(const OrvaneState& state);

    /// Brings the screen in line with `centred(state)`; idempotent, cheap when nothing
    /// changed. `tabBars` may be null (its steps are then skipped).
    void update(const OrvaneState& state, TabBarOverlayManager* tabBars);

    /// The stacking check of one staged display: `tray` is the staged pane's tray panel,
    /// `tabs` the pane's tab windows, `display` the display's frame (y down).
    Order order(const Centred& centred, std::int32_t ownerPID, std::optional<std::uint32_t> tray,
                const std::set<std::uint32_t>& tabs, const Rect& display) const;

    const std::map<std::string, Centred>& staged() const { return staged_; }
    const std::map<std::string, std::set<std::string>>& lowered() const { return lowered_; }
    std::shared_ptr<platform::Window> dim(const std::string& displayUUID) const;
    /// Every dim made so far, shown or not, by display UUID.
    const std::map<std::string, std::shared_ptr<platform::Window>>& dims() const { return dims_; }

    /// A click on the dim outside the centred container.
    std::function<void(const std::string& displayUUID)> onDismiss;
    /// A click on the dim inside the centred container's frame, edges included.
    std::function<void(const std::string& displayUUID)> onContainerClick;

  private:
    void stage(const Centred& centred, const OrvaneState& state, TabBarOverlayManager* tabBars);
    void unstage(const std::string& displayUUID, TabBarOverlayManager* tabBars);
    std::shared_ptr<platform::Window> makeDim(const std::string& displayUUID);
    void dimClicked(const std::string& displayUUID);
    void fadeIn(const std::shared_ptr<platform::Window>& dim);

    OverlayContext context_;
    platform::WindowServer& server_;
    platform::Pointer& pointer_;
    std::int32_t ownPID_;
    std::map<std::string, std::shared_ptr<platform::Window>> dims_;
    std::map<std::string, std::shared_ptr<DimClickView>> dimViews_;
    std::map<std::string, Centred> staged_;
    std::map<std::string, std::set<std::string>> lowered_;
    /// Cleared in the destructor: fades and clicks that outlive the stage do nothing.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace orvane
