#pragma once

#include <memory>
#include <mutex>
#include <utility>

#include "Daemon/CheckpointRecovery.h"
#include "Model/OrvaneState.h"

namespace orvane {

/// The controller's copy of the model for readers on any thread, which never wait for the
/// model lock. Only the model store writes it; nothing else is ever locked while its lock is
/// held. The installed state is shared, never copied: it is immutable once installed.
class PublishedState {
  public:
    std::shared_ptr<const OrvaneState> read() const {
        std::lock_guard guard(lock_);
        return current_;
    }
    void replace(std::shared_ptr<const OrvaneState> state) {
        // The state this replaces is released outside the lock: a reader never waits for it.
        std::shared_ptr<const OrvaneState> released;
        {
            std::lock_guard guard(lock_);
            released = std::exchange(current_, std::move(state));
        }
    }

  private:
    mutable std::mutex lock_;
    std::shared_ptr<const OrvaneState> current_ =
        std::make_shared<const OrvaneState>(CheckpointRecovery::defaultState());
};

}  // namespace orvane
