#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Daemon/DaemonConfiguration.h"
#include "Daemon/DaemonServices.h"
#include "Daemon/Desktop/DesktopPort.h"
#include "Daemon/DesktopHooks.h"
#include "Daemon/LiveWindowSnapshot.h"
#include "Daemon/Requests/RequestPort.h"
#include "Model/OrvaneState.h"
#include "Reconcile/ReconcileAttemptLedger.h"
#include "Reducer/DisplayTransitionGuard.h"
#include "Subscription.h"
#include "Windows/WindowEventObserver.h"

namespace orvane {

class FocusTransitionGuard;
class ModelStore;
class Scheduler;
class WorkItem;
struct ReconcilePlan;

/// Keeps the model true to the desktop: the live sync and the window-event intake that asks
/// for it, the reconcile pass that puts drifted windows back, the display watch, and the
/// adoption of the focused window. One for the daemon, made by it and living as long.
class DesktopFollower {
  public:
    /// What the follower works with; the daemon's own, which outlive it.
    struct Parts {
        DaemonServices& services;
        const DaemonConfiguration& configuration;
        ModelStore& model;
        FocusTransitionGuard& focusGuard;
        std::shared_ptr<Scheduler> axQueue;
        std::shared_ptr<Scheduler> modelQueue;
        RequestPort requests;
    };

    /// Its queued work holds `owner` weakly (the follower's lifetime is its owner's), so a
    /// late block finds nothing to do once the owner is gone.
    DesktopFollower(DesktopPort port, Parts parts, const std::shared_ptr<void>& owner);
    ~DesktopFollower();
    DesktopFollower(const DesktopFollower&) = delete;
    DesktopFollower& operator=(const DesktopFollower&) = delete;

    /// Each hook has its own slot: a call replaces the hooks it carries and leaves the slots
    /// of its empty ones as they were. Main thread, before the first window event.
    void connect(DesktopHooks hooks);
    /// Fills only the slots still empty: a front end connected before stays.
    void offer(DesktopHooks hooks);

    // Keeping the model true to the desktop (+LiveSync.cpp).

    /// Reads the displays and windows and lets the reducer absorb them; dropped and asked
    /// again 0.25 s later when a move batch was handed to the mover meanwhile. The model
    /// queue or a request's thread; never with the model lock held.
    void refreshLiveSnapshot();
    /// Absorbs one observation. Model lock held.
    void applyLiveSnapshot(const std::vector<DisplayInfo>& displays,
                           const std::vector<WindowRecord>& windows);
    /// Every window held by a pane tree (tiled or floating) of any layout of any workspace.
    std::set<uint32_t> allPaneTrackedWindowIDs() const;
    /// Unhides the hidden applications that own managed windows. Main thread, at start-up.
    void unhideAppsAtLaunch();

    // Window-event intake and debounced work (+Intake.cpp).

    /// Turns one desktop event into work. Main thread.
    void handleWindowEvent(const WindowEventObserver::Event& event);
    /// A live sync `seconds` after the model queue takes the request, replacing the one
    /// pending. Any thread.
    void scheduleLiveSync(double seconds);
    /// The same for a reconcile pass; nothing when headless. Any thread.
    void scheduleReconcile(double seconds);

    // Reconcile (+Reconcile.cpp).

    /// Compares the windows on screen with the model and corrects what drifted, with
    /// bounded retries. Model queue only.
    void runReconcile();
    /// One reconcile pass over every display once the first snapshot's moves have landed,
    /// headless too: the shown workspaces' windows placed, the others parked, whatever a
    /// previous process left half done; `then` runs on the model queue after the pass
    /// queued its own moves. No follow-up pass. Start-up only.
    void reconcileAtStart(std::function<void()> then = {});
    /// Whether every difference between screen and model is one the pass gave up on. Any
    /// thread.
    bool liveMatchesModel();
    /// `liveMatchesModel` once the moves queued on the ax queue before the call have run;
    /// `done` runs off the main thread.
    void isLayoutSettled(std::function<void(bool)> done);
    /// The window list as the reconcile pass compares it.
    LiveWindowSnapshot captureLiveWindows();
    /// Bounds the reconcile pass's retries of one correction; the audit reads which windows
    /// used up theirs.
    ReconcileAttemptLedger& attemptLedger() { return attemptLedger_; }

    // Display reconfiguration and wake (+Displays.cpp).

    /// Starts watching display changes and wakes; `stopWatchingDisplays` ends it.
    void setupDisplayCallback();
    void stopWatchingDisplays();
    /// Opens the display guard now: focus changes in the next seconds switch no workspace.
    void displaysJustChanged();
    void onDisplayReconfigBegin();
    void onDisplayReconfigEnd();
    /// "<workspace>: <display> <leaves>×[<counts>] … | …" for the trace.
    static std::string containerSummary(const OrvaneState& state);

    // Focus adoption (+Focus.cpp).

    /// Tells the model which window has focus now, unless a guard marks the change as an
    /// echo of the daemon's own work. Model queue only.
    void adoptFocus(platform::Pid pid, bool afterTransition);

  private:
    DesktopHooks hooks() const;
    double uptimeSeconds() const;
    bool keepsModelTrue() const { return port_.keepsModelTrue(); }
    /// Runs `work` on the main queue while the follower lives.
    void onMain(std::function<void(DesktopFollower&)> work);
    /// Runs `body` on the main queue after the window moves already queued on the ax queue.
    void whenMovesLand(std::function<void()> body);

    /// Asks for another live sync while some window stays without a kind, at most five
    /// times per window; whether it asked. Model lock held.
    bool askAgainAboutUnclassifiedWindows(const std::vector<WindowRecord>& windows);
    void replaceWorkItem(std::shared_ptr<WorkItem>& slot, double seconds,
                         void (DesktopFollower::*body)());
    void runLiveSyncWorkItem();
    /// Whether a placement of the window waits for a full-screen verdict. Model queue only.
    bool awaitingVerdict(uint32_t windowID, const ReconcilePlan& plan, const OrvaneState& state);
    /// Plans the corrections of the windows on screen against `state` and posts the admitted
    /// ones to the ax queue; whether any were posted. Model queue, or start-up.
    bool correct(const OrvaneState& state, int64_t epoch, bool awaitVerdicts);
    void onWake();
    void settleDisplays();
    void sendFocusChanged(uint32_t windowID);

    DesktopPort port_;
    DaemonServices& services_;
    const DaemonConfiguration& configuration_;
    ModelStore* model_;
    FocusTransitionGuard* focusGuard_;
    std::shared_ptr<Scheduler> axQueue_;
    std::shared_ptr<Scheduler> modelQueue_;
    RequestPort requests_;
    /// Shares its owner's lifetime.
    std::weak_ptr<DesktopFollower> self_;

    mutable std::mutex hooksLock_;
    DesktopHooks hooks_;

    // Under the model lock.
    DisplayTransitionGuard displayTransition_;
    std::map<uint32_t, int64_t> unclassifiedAttempts_;
    /// The last observation listed no window at all while the model tracked some.
    bool heldEmptyListing_ = false;
    /// The last observation the reducer found nothing to change in, with the model it saw.
    struct QuietObservation {
        uint64_t stateVersion = 0;
        std::vector<DisplayInfo> displays;
        std::vector<WindowRecord> windows;
        /// Nothing waited on it either: no display change, no window held back, no window
        /// to classify again. Absorbing it again would change nothing at all.
        bool settled = false;
    };
    std::optional<QuietObservation> quietObservation_;

    // Model queue only.
    std::shared_ptr<WorkItem> syncWorkItem_;
    std::shared_ptr<WorkItem> reconcileWorkItem_;
    std::map<uint32_t, std::chrono::steady_clock::time_point> verdictCandidates_;
    /// A re-check once our own focus transition is over.
    bool focusRecheckPending_ = false;
    /// A re-check once the moves handed over while the focus was read had their turn.
    bool movedFocusRecheckPending_ = false;

    ReconcileAttemptLedger attemptLedger_{2, 6.0};

    std::mutex settleLock_;
    std::shared_ptr<WorkItem> settleWorkItem_;  // under settleLock_
    std::optional<int64_t> displayCoverToken_;  // main thread
    platform::Subscription displayReconfiguration_;
    platform::Subscription wake_;
    platform::Subscription screensWake_;
};

}  // namespace orvane
