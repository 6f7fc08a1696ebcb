#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Daemon/Effects/WorkspaceLanding.h"
#include "Model/OrvaneState.h"
#include "Protocol/SideEffect.h"

namespace orvane {

/// What keeping the model true to the desktop asks of the rest of the daemon. The controller
/// fills every member; the follower never outlives it.
struct DesktopPort {
    /// Whether the program may act on windows now; a first loss starts the hand-off. Any
    /// thread; takes no model lock.
    std::function<bool()> canManageDesktop;
    /// Whether shutdown has not begun: no live sync or reconcile pass starts after it.
    std::function<bool()> keepsModelTrue;
    /// Carries out one reducer step's effects; the text of the first failure. Model lock
    /// held.
    std::function<std::optional<std::string>(const std::vector<SideEffect>&,
                                             const std::optional<WorkspaceLanding>&)>
        execute;
    /// Whether a window arriving in the floating container flies there, carrying out the
    /// effects itself (the caller then must not). Model lock held.
    std::function<bool(const OrvaneState& before, const OrvaneState& after,
                       const std::vector<WindowRecord>& live,
                       const std::vector<SideEffect>& effects)>
        playsArrival;
    /// The display whose staged pane loses focus to the window. Pure.
    std::function<std::optional<std::string>(uint32_t losingFocusTo, const OrvaneState& state)>
        centredDisplay;
    // Main thread.
    /// Whether the stage's animation is moving windows itself now.
    std::function<bool()> stageAnimating;
    /// Brings the floating container forward, selecting the window.
    std::function<void(uint32_t window)> showFloating;
    /// Puts back what is staged on the display; `then` once the command has been applied.
    std::function<void(const std::string& displayUUID, std::function<void()> then)> uncenter;
    /// Readies the workspace swipe's pictures for a new set of screens.
    std::function<void()> warmUpSwipe;
};

}  // namespace orvane
