#pragma once

#include "Model/OrvaneState.h"

namespace orvane {

/// What the controller asks of the Overview after sending commands on its behalf (a drop, a
/// freeze switch, a new workspace): show the model again; and its toggle. The Overview's
/// controller implements it; a stand-in that only reloads is never shown. Main thread only.
class OverviewSurface {
  public:
    virtual ~OverviewSurface() = default;
    virtual bool isVisible() const { return false; }
    /// Opens the Overview over a copy of the model.
    virtual void show(const OrvaneState& state) { (void)state; }
    /// Closes it with its fade.
    virtual void hide() {}
    /// Rebuilds the Overview from `state`; `afterSwitch` tells it the active workspace has
    /// just changed under it.
    virtual void reload(const OrvaneState& state, bool afterSwitch) = 0;
};

}  // namespace orvane
