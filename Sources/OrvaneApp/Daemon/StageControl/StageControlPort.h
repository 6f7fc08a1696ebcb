#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include "Daemon/Requests/RequestPort.h"
#include "Model/OrvaneState.h"
#include "Protocol/SideEffect.h"

namespace orvane {

class CenterAnimator;
class CenterResizeHandles;
class CenterStage;
class OverlayServices;
class TabBarOverlayManager;

/// What the centre stage's control reaches of the daemon. The controller fills it holding
/// itself weakly: once it is gone the reads answer the default model, the interface's
/// services are null and the actions do nothing. Main thread unless a member says otherwise.
struct StageControlPort {
    /// The published copy, never waiting for the model lock; any thread.
    std::function<OrvaneState()> publishedState;
    /// A copy taken under the model lock; any thread.
    std::function<OrvaneState()> lockedState;
    /// The one road into the model; any thread.
    RequestPort requests;
    /// Carries out a reduction's effects under the model lock.
    std::function<void(const std::vector<SideEffect>& effects)> execute;
    /// The single four-finger tap's action.
    std::function<void()> newTabUnderPointer;
    /// Whether focus reports are put off now, after the daemon's own moves.
    std::function<bool()> focusTransitionActive;
    std::function<bool()> hasShutDown;

    // The interface's services, which its start-up makes; null when headless or without them.
    std::function<CenterStage*()> centerStage;
    std::function<CenterResizeHandles*()> resizeHandles;
    std::function<CenterAnimator*()> animator;
    std::function<TabBarOverlayManager*()> tabBars;
    std::function<OverlayServices*()> overlays;
    /// The swipe's covers, which stay out of every picture.
    std::function<std::set<uint32_t>()> swipeCoverIDs;
};

}  // namespace orvane
