#include "Persistence/CheckpointWriter.h"

#include <cstdio>

#include "Concurrency/SerialQueue.h"

namespace orvane {

std::shared_ptr<CheckpointWriter> CheckpointWriter::create(std::shared_ptr<CheckpointStore> store,
                                                           double delay) {
    return create(std::move(store), delay,
                  std::make_shared<SerialQueue>(queueLabel, QualityOfService::utility));
}

std::shared_ptr<CheckpointWriter> CheckpointWriter::create(std::shared_ptr<CheckpointStore> store,
                                                           double delay,
                                                           std::shared_ptr<Scheduler> queue) {
    return std::make_shared<CheckpointWriter>(Token{}, std::move(store), delay, std::move(queue));
}

CheckpointWriter::CheckpointWriter(Token, std::shared_ptr<CheckpointStore> store, double delay,
                                   std::shared_ptr<Scheduler> queue)
    : store_(std::move(store)), queue_(std::move(queue)), delay_(delay) {}

void CheckpointWriter::schedule(OrvaneState state) {
    schedule(std::make_shared<const OrvaneState>(std::move(state)));
}

void CheckpointWriter::schedule(std::shared_ptr<const OrvaneState> state) {
    if (!state || !pending_.offer(std::move(state))) return;
    queue_->asyncAfter(delayFromSeconds(delay_), [weak = weak_from_this()] {
        if (auto self = weak.lock()) self->writePending();
    });
}

void CheckpointWriter::writePending() {
    auto state = pending_.take();
    if (!state) return;
    auto saved = store_->save(**state);
    // Other failures are the store's ordinary refusals; a state that cannot be encoded
    // would silently stop every later checkpoint, so it is said once.
    if (!saved && std::holds_alternative<EncodeError>(saved.error().cause) &&
        !reportedEncodingFailure_.exchange(true)) {
        std::fprintf(stderr, "Tindra: %s (reported once)\n", saved.error().message().c_str());
    }
    // A file that cannot be written (a full disk) leaves the checkpoint behind the model
    // until a later write lands: said once when that begins and once when it ends.
    const bool writeFailed = !saved && std::holds_alternative<FileError>(saved.error().cause);
    if (writeFailed && !stale_.exchange(true)) {
        std::fprintf(stderr, "Tindra: %s; the checkpoint stays behind until a write succeeds\n",
                     saved.error().message().c_str());
    } else if (saved && stale_.exchange(false)) {
        std::fprintf(stderr, "Tindra: the checkpoint is written again\n");
    }
}

bool CheckpointWriter::isStale() const {
    return stale_.load();
}

void CheckpointWriter::runOnQueue(const std::function<void()>& work) {
    // Already on the queue, nothing else can run there meanwhile: run in place.
    if (!queue_->sync(work)) work();
}

void CheckpointWriter::flush() {
    runOnQueue([this] { writePending(); });
}

Result<void, CheckpointSealError> CheckpointWriter::sealForPause(const OrvaneState& state) {
    if (state.checkpointFrozen)
        return Failure{CheckpointSealError{CheckpointSealError::DisplaysChanging{}}};
    if (state.displays.empty())
        return Failure{CheckpointSealError{CheckpointSealError::NoDisplays{}}};
    Result<void, CheckpointSaveError> saved;
    // Sealed in the same turn of the queue as the save: a delayed write due meanwhile runs
    // after it and finds the writer closed, so no older state lands over the sealed one.
    runOnQueue([&] {
        saved = store_->save(state);
        if (saved) pending_.close();
    });
    if (!saved) return Failure{CheckpointSealError{saved.error()}};
    return {};
}

bool CheckpointWriter::isSealed() const {
    return pending_.isClosed();
}

}  // namespace orvane
