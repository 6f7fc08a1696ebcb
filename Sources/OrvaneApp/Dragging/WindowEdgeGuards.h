#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Cursors.h"
#include "Geometry/EdgeGuardGeometry.h"
#include "Model/OrvaneState.h"
#include "Overlays/OverlayContext.h"
#include "Overlays/PanelPool.h"

namespace orvane {

/// Invisible bands over the edges of every visible tiled window, so people can't resize a
/// tiled window by its own edges; left out where a divider handle takes the pointer. Panels
/// are reused by band and pooled. Main thread only; the chrome pass refreshes it.
class WindowEdgeGuards {
  public:
    static constexpr std::size_t spareLimit = 64;

    WindowEdgeGuards(OverlayContext context, platform::Cursors& cursors);
    ~WindowEdgeGuards();
    WindowEdgeGuards(const WindowEdgeGuards&) = delete;
    WindowEdgeGuards& operator=(const WindowEdgeGuards&) = delete;

    /// Returns at once when the bands did not change.
    void render(const OrvaneState& state, const std::set<std::string>& excludedDisplays);
    /// The bands wanted: every shown tiled, unstaged display's visible windows (minimised
    /// and full-screen ones left out), less the divider areas of unzoomed layouts.
    static std::vector<EdgeGuardGeometry::Band> bands(const OrvaneState& state,
                                                      const std::set<std::string>& excluded);

    const std::map<std::string, PanelPool::Panel>& panels() const { return panels_; }
    const PanelPool& pool() const { return pool_; }

  private:
    OverlayContext context_;
    platform::Cursors& cursors_;
    std::map<std::string, PanelPool::Panel> panels_;
    std::vector<EdgeGuardGeometry::Band> lastBands_;
    PanelPool pool_;
};

}  // namespace orvane
