#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "Window.h"

namespace orvane {

/// A bounded stock of hidden panels, so that overlay managers reuse panels instead of
/// making new ones. A taken panel is not shown: its owner sets its frame and orders it
/// front. Main thread only.
class PanelPool {
  public:
    using Panel = std::shared_ptr<platform::Window>;

    PanelPool(std::size_t limit, std::function<Panel()> make,
              std::function<void(const Panel&)> reset = {})
        : limit_(limit), make_(std::move(make)), reset_(std::move(reset)) {}

    /// The most recently recycled panel, passed through `reset`; a new one from `make`
    /// when none is spare.
    Panel take();
    /// Orders the panel out first when `hide`; keeps it while fewer than `limit` are spare,
    /// else lets it go.
    void recycle(Panel panel, bool hide);

    std::size_t spareCount() const { return spare_.size(); }
    std::size_t limit() const { return limit_; }

  private:
    std::vector<Panel> spare_;
    std::size_t limit_;
    std::function<Panel()> make_;
    std::function<void(const Panel&)> reset_;
};

}  // namespace orvane
