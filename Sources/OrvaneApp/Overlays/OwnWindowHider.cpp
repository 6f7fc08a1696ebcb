/*
 * Gathers the matching visible windows, orders them out, and books their return on the given
 * scheduler.
 */
#include "Overlays/OwnWindowHider.h"

#include <vector>

namespace orvane {

std::size_t OwnWindowHider::hide(platform::WindowHost& host, Scheduler& main,
                                 const HideLevelRequest& request) {
    std::vector<platform::WindowNumber> hidden;
    for (platform::WindowNumber number : host.ownWindows()) {
        platform::Window* window = host.ownWindow(number);
        if (window && window->isVisible() && request.matches(window->level()))
            hidden.push_back(number);
    }
    for (platform::WindowNumber number : hidden) host.ownWindow(number)->orderOut();
    // The task keeps window numbers, not pointers, and looks each one up again, so a window closed
    // during the wait is skipped.
    if (!hidden.empty())
        main.asyncAfter(delayFromSeconds(request.seconds), [&host, hidden] {
            for (platform::WindowNumber number : hidden)
                if (platform::Window* window = host.ownWindow(number)) window->orderFront();
        });
    return hidden.size();
}

}  // namespace orvane
