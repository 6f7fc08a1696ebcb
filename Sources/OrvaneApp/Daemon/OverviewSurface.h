#pragma once

#include "Model/OrvaneState.h"

namespace orvane {

/// What the controller asks of the Overview after sending commands on its behalf (a drop, a
/// freeze switch, a new workspace): show the model again. The Overview's controller
/// implements it; main thread only.
class OverviewSurface {
  public:
    virtual ~OverviewSurface() = default;
    /// Rebuilds the Overview from `state`; `afterSwitch` tells it the active workspace has
    /// just changed under it.
    virtual void reload(const OrvaneState& state, bool afterSwitch) = 0;
};

}  // namespace orvane
