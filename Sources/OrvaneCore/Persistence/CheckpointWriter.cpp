#include "Persistence/CheckpointWriter.h"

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
    if (!pending_.offer(std::move(state))) return;
    queue_->asyncAfter(delayFromSeconds(delay_), [weak = weak_from_this()] {
        if (auto self = weak.lock()) self->writePending();
    });
}

void CheckpointWriter::writePending() {
    if (auto state = pending_.take()) (void)store_->save(*state);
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
    runOnQueue([&] { saved = store_->save(state); });
    if (!saved) return Failure{CheckpointSealError{saved.error()}};
    pending_.close();
    return {};
}

bool CheckpointWriter::isSealed() const {
    return pending_.isClosed();
}

}  // namespace orvane
