#pragma once

#include <atomic>
#include <memory>
#include <optional>

#include "Concurrency/PendingValue.h"
#include "Concurrency/Scheduler.h"
#include "Model/OrvaneState.h"
#include "Persistence/CheckpointSealError.h"
#include "Persistence/CheckpointStore.h"
#include "Support/Result.h"

namespace orvane {

/// Writes the checkpoint in the background, once per burst of changes: the first state of a
/// burst arms one write `delay` seconds later on the writer's queue, later states only
/// replace the pending one, and the write saves the newest. Background failures are dropped
/// (the next change tries again), except that the first state that cannot be encoded is
/// reported once on standard error, and a streak of writes the file system fails is reported
/// when it begins and when it ends.
///
/// Always owned by a `std::shared_ptr` (see `create`): an armed write holds the writer only
/// weakly, and a writer released before it runs causes no write.
class CheckpointWriter : public std::enable_shared_from_this<CheckpointWriter> {
  public:
    static constexpr const char* queueLabel = "com.kelvora.orvane.checkpoint";

    /// A writer with its own serial queue `queueLabel`.
    static std::shared_ptr<CheckpointWriter> create(std::shared_ptr<CheckpointStore> store,
                                                    double delay);
    /// A writer on the given queue (tests pass a `ManualScheduler`).
    static std::shared_ptr<CheckpointWriter> create(std::shared_ptr<CheckpointStore> store,
                                                    double delay, std::shared_ptr<Scheduler> queue);

    CheckpointWriter(const CheckpointWriter&) = delete;
    CheckpointWriter& operator=(const CheckpointWriter&) = delete;

    /// Hands in the newest state; returns at once. Ignored once sealed. The writer only
    /// reads the shared state, so a caller hands in the very state it installed.
    void schedule(std::shared_ptr<const OrvaneState> state);
    void schedule(OrvaneState state);
    /// Writes any pending state now, after a write already running on the queue.
    void flush();
    /// One last synchronous save of `state`; afterwards the writer accepts nothing more. A
    /// checkpoint-frozen state or one without displays is refused and nothing is saved.
    Result<void, CheckpointSealError> sealForPause(const OrvaneState& state);

    bool isSealed() const;
    /// Whether the last background write failed in the file system, so that the checkpoint
    /// on disk is older than the model.
    bool isStale() const;

  private:
    struct Token {};

  public:
    CheckpointWriter(Token, std::shared_ptr<CheckpointStore> store, double delay,
                     std::shared_ptr<Scheduler> queue);

  private:
    void writePending();
    /// Runs `work` on the queue and waits for it; on the queue itself it runs it in place.
    void runOnQueue(const std::function<void()>& work);

    std::shared_ptr<CheckpointStore> store_;
    std::shared_ptr<Scheduler> queue_;
    double delay_;
    PendingValue<std::shared_ptr<const OrvaneState>> pending_;  ///< closed once sealed
    std::atomic<bool> reportedEncodingFailure_{false};
    std::atomic<bool> stale_{false};
};

}  // namespace orvane
