#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "Concurrency/PendingValue.h"
#include "Concurrency/Scheduler.h"
#include "Model/OrvaneState.h"
#include "Persistence/SavedWorkspaceSnapshot.h"
#include "Persistence/SavedWorkspaceStore.h"
#include "Support/Clock.h"

namespace orvane {

/// Keeps the saved layout "Autosave" up to date with the live desktop, a moment after each
/// burst of changes, and keeps the previous run's copy as "Autosave - Previous Session".
/// A desktop without windows never replaces the autosave, and an unchanged layout is not
/// written again. Every failure is silent: the next change tries again.
///
/// Always owned by a `std::shared_ptr` (see `create`): an armed write holds the autosave
/// only weakly.
class LayoutAutosave : public std::enable_shared_from_this<LayoutAutosave> {
  public:
    static constexpr const char* queueLabel = "com.kelvora.orvane.autosave";
    static constexpr const char* name = "Autosave";
    static constexpr const char* previousSessionName = "Autosave - Previous Session";
    /// The two automatic layouts, which the menus keep out of the named ones.
    static const std::set<std::string>& names();
    /// Whether a layout saved under `name` would replace one of them: the name that picks
    /// the file counts (" Autosave" writes Autosave.json too), in any case.
    static bool isReservedName(std::string_view name);

    /// An autosave on its own serial queue `queueLabel`, stamping with the system clock.
    static std::shared_ptr<LayoutAutosave> create(std::shared_ptr<SavedWorkspaceStore> store,
                                                  double delay);
    /// An autosave on the given queue and clock (tests pass a `ManualScheduler` and its clock).
    static std::shared_ptr<LayoutAutosave> create(std::shared_ptr<SavedWorkspaceStore> store,
                                                  double delay, std::shared_ptr<Scheduler> queue,
                                                  const Clock& clock);

    LayoutAutosave(const LayoutAutosave&) = delete;
    LayoutAutosave& operator=(const LayoutAutosave&) = delete;

    /// Hands in the newest state; returns at once. The first state of a burst arms one write
    /// `delay` seconds later, later ones only replace the pending state. The shared state is
    /// only read.
    void schedule(std::shared_ptr<const OrvaneState> state);
    void schedule(OrvaneState state);
    /// Handles any pending state now, after a write already running on the queue.
    void flush();
    /// Copies the previous run's "Autosave" to "Autosave - Previous Session" when it holds
    /// windows; an unusable one leaves the previous-session layout as it is.
    void rotateSession();
    /// Stops autosaving for the rest of the process; returns at once.
    void suspend();

  private:
    struct Token {};

  public:
    LayoutAutosave(Token, std::shared_ptr<SavedWorkspaceStore> store, double delay,
                   std::shared_ptr<Scheduler> queue, const Clock& clock);

  private:
    void writePending();
    /// Runs `work` on the queue and waits for it; on the queue itself it runs it in place.
    void runOnQueue(const std::function<void()>& work);

    std::shared_ptr<SavedWorkspaceStore> store_;
    std::shared_ptr<Scheduler> queue_;
    const Clock& clock_;
    double delay_;
    PendingValue<std::shared_ptr<const OrvaneState>> pending_;  ///< closed once suspended
    std::optional<SavedWorkspaceSnapshot> lastWritten_;         ///< only touched on the queue
};

}  // namespace orvane
