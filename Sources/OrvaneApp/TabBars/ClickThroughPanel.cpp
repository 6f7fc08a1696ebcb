/*
 * Asks the host for a window at the given frame and level, then removes its shadow and lets it
 * join all Spaces before returning it.
 */
#include "TabBars/ClickThroughPanel.h"

namespace orvane {

std::shared_ptr<platform::Window> ClickThroughPanel::make(platform::WindowHost& host,
                                                          const platform::ScreenRect& frame,
                                                          std::int32_t level) {
    auto panel = host.makeWindow(frame, level);
    panel->setHasShadow(false);
    panel->setCollectionBehavior(platform::WindowCollection::canJoinAllSpaces);
    return panel;
}

}  // namespace orvane
