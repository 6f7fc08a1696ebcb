#pragma once

#include <vector>

#include "Concurrency/Scheduler.h"
#include "Model/WindowTable.h"
#include "Windows/WindowMove.h"

namespace orvane {

/// Carries out batches of window moves on the controller's ax queue. Work the caller posts
/// to that queue after `enqueue` runs only once the batch's run has returned, so it is the
/// batch's completion.
class WindowMoveQueue {
  public:
    virtual ~WindowMoveQueue() = default;
    /// `known` holds the model's records of the windows (their last frames).
    virtual void enqueue(std::vector<WindowMove> moves, const WindowTable& known,
                         Scheduler& axQueue) = 0;
};

/// What shutdown needs of a parking strategy besides `WindowParkingStrategy`: refuse new
/// parking from now on, then put every parked window back where it was before.
class ParkingShutdown {
  public:
    virtual ~ParkingShutdown() = default;
    virtual void beginStopping() = 0;
    virtual void restoreAll() = 0;
};

}  // namespace orvane
