/*
 * Compares the windows on screen with the model and queues moves that put the differences right. A
 * scheduled pass first refreshes the model, copies its state and move epoch together, and plans
 * against a new window listing. The moves then go through the ax queue, which drops them if the
 * epoch has changed in the meantime. Passes that had to wait, or that queued corrections, ask for
 * another one.
 */
#include <cmath>

#include "Concurrency/Scheduler.h"
#include "Concurrency/WorkItem.h"
#include "Daemon/Desktop/DesktopFollower.h"
#include "Daemon/Model/ModelStore.h"
#include "Daemon/WindowMoveQueue.h"
#include "Diagnostics/Perf.h"
#include "Reconcile/FocusTransitionGuard.h"
#include "Reconcile/LayoutReconciler.h"
#include "WindowList.h"
#include "Windows/WindowMove.h"
#include "Windows/WindowSystem.h"

namespace orvane {

namespace {

// Shared by correct and liveMatchesModel, so a layout is called settled by the same measure that
// decides whether to correct it.
constexpr double reconcileTolerance = 3.0;

// Position and size are compared one by one and strictly: with 2.0 points, a width 1.5 off still
// matches and one 2.0 off does not.
bool within(const Rect& a, const Rect& b, double points) {
    return std::abs(a.x - b.x) < points && std::abs(a.y - b.y) < points &&
           std::abs(a.width - b.width) < points && std::abs(a.height - b.height) < points;
}

/// Filling a display or its usable area is how a window looks on its way into the system's
/// full screen; a hidden active tab may be there already.
bool mayBeEnteringFullScreen(const ReconcileViolation& violation, const OrvaneState& state) {
    // Without an actual frame there is nothing to measure, so the kind of violation decides alone.
    if (!violation.actual) return violation.kind == ReconcileViolation::Kind::activeTabHidden;
    for (const auto& display : state.displays) {
        if (within(*violation.actual, display.frame, 2.0) ||
            within(*violation.actual, display.visibleFrame, 2.0))
            return true;
    }
    return false;
}

}  // namespace

// Rows from the hook, when it is set, replace the window server's listing. If that listing yields
// nothing, the snapshot is taken from no rows at all.
LiveWindowSnapshot DesktopFollower::captureLiveWindows() {
    auto& platform = services_.platform;
    platform::PlistArray rows;
    if (auto listRows = hooks().windowListRows) {
        rows = listRows();
    } else if (auto listed = platform.windowServer.copyWindowInfo(
                   platform::WindowList::optionExcludeDesktopElements, 0)) {
        rows = std::move(*listed);
    }
    return LiveWindowSnapshot::capture(rows, platform.workspace.ownPid());
}

void DesktopFollower::runReconcile() {
    if (!keepsModelTrue()) return;
    const DesktopHooks front = hooks();
    if (front.swipeCoverIsUp && front.swipeCoverIsUp()) {
        scheduleReconcile(0.15);
        return;
    }
    Perf::measure("Reconcile", [&] {
        // A drag in progress, or one just ended, is never fought.
        if (front.pressedMouseButtons && front.pressedMouseButtons() != 0) {
            scheduleReconcile(0.3);
            return;
        }
        auto& clock = services_.platform.runtime.clock();
        if (front.lastMouseUpAt) {
            // A release 0.2 s ago puts the pass off by 0.3 s, by which time the 0.5 s are over and
            // it goes ahead.
            if (auto releasedAt = front.lastMouseUpAt();
                releasedAt && clock.uptime() - *releasedAt < std::chrono::milliseconds(500)) {
                scheduleReconcile(0.3);
                return;
            }
        }

        // Refreshed before the copy below, so the plan starts from a model that has taken in the
        // current windows, and the epoch is read after whatever the sync set off.
        refreshLiveSnapshot();
        OrvaneState state;
        int64_t epoch;
        {
            // State and epoch are read under one lock so that they belong together: correct takes
            // a changed epoch to mean that this state is out of date.
            std::lock_guard guard(model_->lock());
            state = model_->state();
            epoch = model_->moveEpoch();
        }
        {
            std::lock_guard guard(model_->lock());
            if (displayTransition_.needsSpaceFollowUp(state, uptimeSeconds()))
                scheduleReconcile(0.45);
        }
        // A frozen checkpoint withholds only the corrections; the sync and the follow-up above
        // have already had their turn.
        if (state.checkpointFrozen) return;

        // The next pass checks whether the corrections took. It uses the same slot as the 1.3 s
        // wait of awaitingVerdict and replaces it; that wait is set again if still needed.
        if (correct(state, epoch, true)) scheduleReconcile(0.5);
    });
}

void DesktopFollower::reconcileAtStart(std::function<void()> then) {
    // Once the moves of the first snapshot have landed, the model queue compares what is on
    // screen with the model: a window a previous process left parked, or one of a hidden
    // workspace it left shown, is put right even when the snapshot changed nothing.
    std::weak_ptr<DesktopFollower> weak = self_;
    axQueue_->async([weak, model = modelQueue_, then = std::move(then)]() mutable {
        model->async([weak, then = std::move(then)] {
            // Runs the callback on every way out of the block, early returns included. Being
            // declared first it is destroyed last, so the lock and the follower reference are
            // released before the callback runs.
            struct Finally {
                const std::function<void()>& body;
                ~Finally() {
                    if (body) body();
                }
            } finally{then};
            auto follower = weak.lock();
            if (!follower || !follower->keepsModelTrue() || !follower->port_.canManageDesktop())
                return;
            OrvaneState state;
            int64_t epoch;
            {
                std::lock_guard guard(follower->model_->lock());
                if (follower->model_->handingOff()) return;
                state = follower->model_->state();
                epoch = follower->model_->moveEpoch();
            }
            if (state.checkpointFrozen) return;
            // Nothing waits for a verdict here: no later pass is promised when headless.
            follower->correct(state, epoch, false);
        });
    });
}

// Returns true once corrections are handed to the ax queue, which does not mean they landed: the
// job there may still drop them. False means the plan was clean, or that nothing in it was
// admitted.
bool DesktopFollower::correct(const OrvaneState& state, int64_t epoch, bool awaitVerdicts) {
    auto& clock = services_.platform.runtime.clock();
    const LiveWindowSnapshot live = captureLiveWindows();
    ReconcilePlan plan =
        LayoutReconciler::plan(state, live.onScreen, live.existing, reconcileTolerance);

    std::set<uint32_t> violating;
    for (const auto& violation : plan.violations) violating.insert(violation.windowID);
    attemptLedger_.settle(violating);
    // Done before the clean return, so a window that came right and strays again later starts a
    // new wait.
    std::erase_if(verdictCandidates_,
                  [&](const auto& entry) { return !violating.count(entry.first); });
    if (plan.isClean()) return false;

    // Only placements wait for a verdict, parks do not. Those held back are removed before the
    // ledger is asked, so it does not see them in this pass.
    if (awaitVerdicts)
        std::erase_if(plan.place, [&](const ReconcilePlan::Placement& placement) {
            return awaitingVerdict(placement.windowID, plan, state);
        });
    ReconcilePlan admitted = attemptLedger_.admit(plan, clock.uptime());
    if (admitted.place.empty() && admitted.park.empty()) return false;

    // Focus changes the corrections cause are the daemon's own.
    focusGuard_->begin(std::nullopt, std::nullopt, 0.7);
    std::set<uint32_t> nativeFullScreen;
    for (const auto& [id, record] : state.windows) {
        if (record.isNativeFullScreen()) nativeFullScreen.insert(id);
    }

    std::weak_ptr<DesktopFollower> weak = self_;
    axQueue_->async([weak, epoch, admitted = std::move(admitted),
                     nativeFullScreen = std::move(nativeFullScreen)] {
        auto follower = weak.lock();
        if (!follower) return;
        auto stale = [&] {
            std::lock_guard guard(follower->model_->lock());
            return follower->model_->handingOff() || follower->model_->moveEpoch() != epoch;
        };
        // This early check only saves work. The lock is released again before the window system is
        // asked, so the check before the enqueue is the one that counts.
        if (stale()) {
            follower->scheduleReconcile(0.3);
            return;
        }
        WindowSystem& windowSystem = *follower->services_.windowSystem;
        std::vector<WindowMove> moves;
        for (uint32_t id : admitted.park) moves.push_back(WindowMove::park(id));
        bool skipped = false;
        for (const auto& placement : admitted.place) {
            // Left alone are windows that are minimized, or in native full screen without the
            // model knowing; the sync requested at the end lets the model catch up. A window the
            // model already had in full screen keeps its placement.
            if (windowSystem.isMinimized(placement.windowID) ||
                (!nativeFullScreen.count(placement.windowID) &&
                 windowSystem.isNativeFullScreen(placement.windowID))) {
                skipped = true;
                continue;
            }
            moves.push_back(WindowMove::place(placement.windowID, placement.frame));
        }
        {
            // Checked again under the lock the commands enqueue under, so that no
            // command's newer moves are followed by these older corrections.
            std::lock_guard guard(follower->model_->lock());
            if (follower->model_->handingOff() || follower->model_->moveEpoch() != epoch) {
                follower->scheduleReconcile(0.3);
                return;
            }
            if (!moves.empty())
                follower->services_.mover->enqueue(std::move(moves), WindowTable{},
                                                   *follower->axQueue_);
        }
        if (skipped) follower->scheduleLiveSync(0.9);
    });
    return true;
}

bool DesktopFollower::awaitingVerdict(uint32_t windowID, const ReconcilePlan& plan,
                                      const OrvaneState& state) {
    bool qualifies = false;
    for (const auto& violation : plan.violations) {
        if (violation.windowID == windowID && mayBeEnteringFullScreen(violation, state)) {
            qualifies = true;
            break;
        }
    }
    const WindowRecord* record = state.window(windowID);
    if (!qualifies || (record && record->isNativeFullScreen())) {
        // Forgetting the window here means a later full-screen look is timed from its own start.
        verdictCandidates_.erase(windowID);
        return false;
    }
    const auto now = services_.platform.runtime.clock().uptime();
    // An existing entry keeps its first time, so repeated passes do not extend the wait: a window
    // first seen at 10.0 s is held at 10.5 s and released from 11.2 s on. The 1.3 s recheck falls
    // just after that.
    auto first = verdictCandidates_.try_emplace(windowID, now).first->second;
    if (now - first < std::chrono::milliseconds(1200)) {
        scheduleReconcile(1.3);
        return true;
    }
    // The entry stays, so a window that goes on qualifying is not held a second time.
    return false;
}

// Plans as correct does but leaves the ledger and the candidates as they are. Violations by
// windows the ledger lists as exhausted do not count, so they alone cannot keep the answer false.
bool DesktopFollower::liveMatchesModel() {
    const OrvaneState state = model_->copy();
    const LiveWindowSnapshot live = captureLiveWindows();
    const ReconcilePlan plan =
        LayoutReconciler::plan(state, live.onScreen, live.existing, reconcileTolerance);
    const std::set<uint32_t> exhausted = attemptLedger_.exhaustedWindowIDs();
    for (const auto& violation : plan.violations) {
        if (!exhausted.count(violation.windowID)) return false;
    }
    return true;
}

void DesktopFollower::isLayoutSettled(std::function<void(bool)> done) {
    std::weak_ptr<DesktopFollower> weak = self_;
    auto& pool = services_.platform.runtime.globalQueue(QualityOfService::userInitiated);
    // Passing through the ax queue first lets the moves queued before the question have their
    // turn. The comparison then runs on the global pool, where the callback is also called, with
    // false if the follower is gone.
    axQueue_->async([weak, &pool, done = std::move(done)]() mutable {
        pool.async([weak, done = std::move(done)] {
            auto follower = weak.lock();
            done(follower && follower->liveMatchesModel());
        });
    });
}

}  // namespace orvane
