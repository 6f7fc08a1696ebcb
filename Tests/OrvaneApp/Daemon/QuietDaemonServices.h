#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "Daemon/DaemonServices.h"
#include "Daemon/OrvaneDaemonController.h"
#include "Daemon/WindowMoveQueue.h"
#include "Windows/DisplayProvider.h"
#include "Windows/WindowSystem.h"

namespace orvane::testing {

/// Drops every move: the desktop's windows stay where the test put them.
class IgnoringMover final : public WindowMoveQueue {
  public:
    void enqueue(std::vector<WindowMove>, const WindowTable&, Scheduler&) override {}
};

/// The controller's services over a given window system and displays, with nothing
/// parked, no cover or chrome pass, a mover that moves nothing and every output dropped.
inline DaemonServices quietDaemonServices(platform::Platform& platform,
                                          std::shared_ptr<WindowSystem> windowSystem,
                                          std::shared_ptr<DisplayProvider> displays) {
    return DaemonServices{platform,
                          std::move(windowSystem),
                          std::move(displays),
                          nullptr,
                          std::make_shared<IgnoringMover>(),
                          nullptr,
                          nullptr,
                          nullptr,
                          [](std::string_view) {},
                          [](std::string_view) {}};
}

}  // namespace orvane::testing
