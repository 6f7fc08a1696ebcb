#pragma once

#include <memory>
#include <vector>

#include "Daemon/WindowMoveQueue.h"
#include "Windows/WindowMover.h"

namespace orvane {

/// The controller's move queue over the per-application-lane window mover. Holds on to
/// whatever the mover refers to (`keepAlive`), since lanes the mover started may still run
/// after the controller let go of its services.
class LaneWindowMoveQueue final : public WindowMoveQueue {
  public:
    LaneWindowMoveQueue(std::unique_ptr<WindowMover> mover,
                        std::vector<std::shared_ptr<const void>> keepAlive)
        : keepAlive_(std::move(keepAlive)), mover_(std::move(mover)) {}

    void enqueue(std::vector<WindowMove> moves, const WindowTable& known,
                 Scheduler& axQueue) override {
        mover_->enqueue(moves, known, axQueue);
    }

  private:
    // Declared first, destroyed last: the mover goes before what it refers to.
    std::vector<std::shared_ptr<const void>> keepAlive_;
    std::unique_ptr<WindowMover> mover_;
};

}  // namespace orvane
