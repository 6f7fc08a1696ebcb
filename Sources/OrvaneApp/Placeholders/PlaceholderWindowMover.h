#pragma once

#include <memory>

#include "Daemon/WindowMoveQueue.h"
#include "Windows/WindowParkingStrategy.h"
#include "Windows/WindowSystem.h"

namespace orvane {

/// PLACEHOLDER until the window mover with its per-application lanes joins the tree: runs
/// each batch on the ax queue in one pass, places first and parks after.
class PlaceholderWindowMover final : public WindowMoveQueue {
  public:
    PlaceholderWindowMover(std::shared_ptr<WindowSystem> windowSystem,
                           std::shared_ptr<WindowParkingStrategy> parking)
        : windowSystem_(std::move(windowSystem)), parking_(std::move(parking)) {}
    void enqueue(std::vector<WindowMove> moves, const WindowTable& known,
                 Scheduler& axQueue) override;

  private:
    std::shared_ptr<WindowSystem> windowSystem_;
    std::shared_ptr<WindowParkingStrategy> parking_;
};

}  // namespace orvane
