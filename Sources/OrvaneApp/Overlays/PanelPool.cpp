#include "Overlays/PanelPool.h"

namespace orvane {

PanelPool::Panel PanelPool::take() {
    if (spare_.empty()) return make_();
    Panel panel = std::move(spare_.back());
    spare_.pop_back();
    if (reset_) reset_(panel);
    return panel;
}

void PanelPool::recycle(Panel panel, bool hide) {
    if (!panel) return;
    if (hide) panel->orderOut();
    if (spare_.size() < limit_) spare_.push_back(std::move(panel));
    // Otherwise the last reference goes here and the panel closes.
}

}  // namespace orvane
