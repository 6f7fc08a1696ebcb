/*
 * Holds the model as an immutable shared object that is replaced as a whole, with a version that
 * grows at each install. `install` swaps the object, publishes it and offers it to the autosave;
 * `commit` adds the effects. The caches and marks for autosave, settling and rendering compare
 * their own version with the current one.
 */
#include "Daemon/Model/ModelStore.h"

#include "Persistence/CheckpointWriter.h"
#include "Persistence/LayoutAutosave.h"
#include "Protocol/RenderedState.h"
#include "Settings/Store/LayoutAutosaveSettings.h"

namespace orvane {

ModelStore::ModelStore(Services services, OrvaneState initial)
    : services_(std::move(services)),
      state_(std::make_shared<const OrvaneState>(std::move(initial))) {
    published_.replace(state_);
}

ModelStore::~ModelStore() = default;

OrvaneState ModelStore::copy() const {
    std::lock_guard guard(lock_);
    return *state_;
}

void ModelStore::install(OrvaneState state) {
    std::lock_guard guard(lock_);
    state_ = std::make_shared<const OrvaneState>(std::move(state));
    ++version_;
    published_.replace(state_);
    autosaveInstalled();
}

std::optional<std::string> ModelStore::commit(Reduction reduction,
                                              const std::optional<WorkspaceLanding>& landing) {
    std::lock_guard guard(lock_);
    // `install` takes the lock again, which the recursive mutex allows; the effects then run
    // against the state just installed.
    install(std::move(reduction.state));
    if (!runEffects_) return std::nullopt;
    return runEffects_(reduction.effects, landing);
}

void ModelStore::autosaveInstalled() {
    // The version is marked only after it was really scheduled, so one skipped while the setting
    // was off can still be handed over by a later call.
    if (autosavedVersion_ == version_) return;
    if (!handingOff_ && !state_->checkpointFrozen &&
        LayoutAutosaveSettings::isOn(services_.preferences)) {
        services_.autosave->schedule(state_);
        autosavedVersion_ = version_;
    }
}

void ModelStore::scheduleCheckpoint() {
    services_.checkpoints->schedule(state_);
}

void ModelStore::flush() {
    if (LayoutAutosaveSettings::isOn(services_.preferences)) services_.autosave->flush();
    services_.checkpoints->flush();
}

bool ModelStore::beginHandingOff() {
    std::lock_guard guard(lock_);
    if (handingOff_) return false;
    handingOff_ = true;
    return true;
}

bool ModelStore::handingOff() const {
    std::lock_guard guard(lock_);
    return handingOff_;
}

std::optional<std::string> ModelStore::refusal() const {
    if (handingOff()) return pausingError;
    return std::nullopt;
}

int64_t ModelStore::moveEpoch() const {
    std::lock_guard guard(lock_);
    return moveEpoch_;
}

void ModelStore::advanceMoveEpoch() {
    std::lock_guard guard(lock_);
    ++moveEpoch_;
}

std::shared_ptr<RenderedState> ModelStore::rendered() {
    // The null test matters at the start, when both versions are 0 and nothing has been rendered
    // yet.
    if (!rendered_ || renderedVersion_ != version_) {
        rendered_ = std::make_shared<RenderedState>();
        renderedVersion_ = version_;
    }
    return rendered_;
}

}  // namespace orvane
