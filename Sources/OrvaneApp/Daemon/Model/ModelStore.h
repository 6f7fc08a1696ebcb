#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Daemon/Effects/WorkspaceLanding.h"
#include "Daemon/PublishedState.h"
#include "Model/OrvaneState.h"
#include "Protocol/SideEffect.h"
#include "Reducer/Reduction.h"

namespace orvane {

class CheckpointWriter;
class LayoutAutosave;
class RenderedState;

namespace platform {
class Preferences;
}

/// The one owner of the model: its lock, the installed state with its version, the copy
/// published to readers that never wait, the hand-off that seals it, the move epoch, and
/// the autosave and checkpoint that follow its changes.
///
/// Lock order: the model lock may be held while the published copy's lock is taken, never
/// the other way round. The lock is recursive, so a step inside a transaction may take it
/// again.
class ModelStore {
  public:
    /// Carries out one step's effects; called with the model lock held. The text of the
    /// first failure, if any.
    using EffectRunner = std::function<std::optional<std::string>(
        const std::vector<SideEffect>&, const std::optional<WorkspaceLanding>&)>;

    struct Services {
        /// Where the "layoutAutosave" setting is read.
        platform::Preferences& preferences;
        std::shared_ptr<LayoutAutosave> autosave;
        std::shared_ptr<CheckpointWriter> checkpoints;
    };

    /// The text every model command is refused with once a hand-off began.
    static constexpr const char* pausingError = "Tindra is pausing.";

    /// Publishes the starting model at once, so that readers outside the lock never see the
    /// default workspaces of a daemon that started from a checkpoint; it is not autosaved,
    /// since nothing changed.
    ModelStore(Services services, OrvaneState initial);
    ~ModelStore();
    ModelStore(const ModelStore&) = delete;
    ModelStore& operator=(const ModelStore&) = delete;

    /// Where `commit` sends the effects of the reductions it installs.
    void runEffectsWith(EffectRunner runner) { runEffects_ = std::move(runner); }

    std::recursive_mutex& lock() const { return lock_; }
    /// The installed model. Model lock held; the reference lasts until the next install.
    const OrvaneState& state() const { return *state_; }
    /// The installed model itself, shared: it never changes once installed, so a holder may
    /// read it on any thread after the lock is released. Model lock held.
    std::shared_ptr<const OrvaneState> shared() const { return state_; }
    /// Counts installed models, so that an unchanged one is told apart without comparing.
    /// Model lock held.
    uint64_t version() const { return version_; }
    /// Whether the installed version is known to be in the reducer's normal form: a command
    /// that passes through left it as it was, and would again. Model lock held.
    bool settled() const { return settledVersion_ == version_; }
    /// A pass left the installed version as it was. Model lock held.
    void noteSettled() { settledVersion_ = version_; }
    /// A copy taken under the model lock.
    OrvaneState copy() const;
    /// The published copy; never waits for the model lock.
    OrvaneState published() const { return *published_.read(); }
    /// The published model itself, shared; never waits for the model lock.
    std::shared_ptr<const OrvaneState> publishedShared() const { return published_.read(); }

    /// Installs a new model: publishes it and, unless handing off, frozen or switched off,
    /// schedules the autosave. Takes the model lock.
    void install(OrvaneState state);
    /// Installs the reduction's state and carries out its effects, in one hold of the lock;
    /// the text of the first failing effect (the others still run).
    std::optional<std::string> commit(
        Reduction reduction, const std::optional<WorkspaceLanding>& landing = std::nullopt);
    /// Runs `fn(*this)` in one hold of the model lock: whatever it checks stays true while
    /// it installs.
    template <class Fn>
    decltype(auto) transaction(Fn&& fn) {
        std::lock_guard guard(lock_);
        return std::forward<Fn>(fn)(*this);
    }

    /// Hands the installed model to the autosave, once per version and only while it may.
    /// Model lock held.
    void autosaveInstalled();
    /// Hands the installed model to the checkpoint writer. Model lock held.
    void scheduleCheckpoint();
    /// Writes what the autosave (when on) and the checkpoint writer still hold.
    void flush();

    /// A pause or an access loss is under way: every model command is refused. Whether this
    /// call began it. Takes the model lock.
    bool beginHandingOff();
    bool handingOff() const;
    /// `pausingError` while handing off.
    std::optional<std::string> refusal() const;

    /// Grows by one with every batch of moves handed to the mover (and at a hand-off), so
    /// that work planned against the desktop can tell that windows moved since.
    int64_t moveEpoch() const;
    void advanceMoveEpoch();

    /// The text of the installed version, shared by every answer of that version. Model
    /// lock held.
    std::shared_ptr<RenderedState> rendered();

    CheckpointWriter& checkpoints() { return *services_.checkpoints; }
    LayoutAutosave& autosave() { return *services_.autosave; }

  private:
    Services services_;
    EffectRunner runEffects_;
    PublishedState published_;

    mutable std::recursive_mutex lock_;
    // Under the model lock.
    std::shared_ptr<const OrvaneState> state_;
    uint64_t version_ = 0;
    bool handingOff_ = false;
    int64_t moveEpoch_ = 0;
    std::optional<uint64_t> autosavedVersion_;
    std::optional<uint64_t> settledVersion_;
    std::shared_ptr<RenderedState> rendered_;
    uint64_t renderedVersion_ = 0;
};

}  // namespace orvane
