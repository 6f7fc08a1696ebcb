#pragma once

#include <mutex>

#include "Daemon/CheckpointRecovery.h"
#include "Model/OrvaneState.h"

namespace orvane {

/// The controller's copy of the model for readers on any thread, which never wait for the
/// model lock. Only the controller's state setter writes it; nothing else is ever locked
/// while its lock is held.
class PublishedState {
  public:
    OrvaneState read() const {
        std::lock_guard guard(lock_);
        return current_;
    }
    void replace(OrvaneState state) {
        std::lock_guard guard(lock_);
        current_ = std::move(state);
    }

  private:
    mutable std::mutex lock_;
    OrvaneState current_ = CheckpointRecovery::defaultState();
};

}  // namespace orvane
