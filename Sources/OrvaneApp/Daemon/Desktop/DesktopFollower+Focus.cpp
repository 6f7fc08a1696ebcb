#include <algorithm>

#include "Concurrency/Scheduler.h"
#include "Concurrency/WorkItem.h"
#include "Daemon/Desktop/DesktopFollower.h"
#include "Daemon/Model/ModelStore.h"
#include "Diagnostics/InputTrace.h"
#include "Floating/FloatingQueries.h"
#include "Geometry/PaneLayoutEngine.h"
#include "Reconcile/FocusTransitionGuard.h"
#include "Support/UUIDSource.h"

namespace orvane {

namespace {

/// Known, not pinned to all workspaces, and on a workspace its display does not show.
bool onHiddenWorkspace(uint32_t windowID, const OrvaneState& state) {
    const WindowRecord* record = state.window(windowID);
    return record && !record->pinnedAllWorkspaces &&
           record->workspaceID != state.shownWorkspaceID(record->displayUUID);
}

}  // namespace

void DesktopFollower::adoptFocus(platform::Pid pid, bool afterTransition) {
    const int64_t epoch = model_->moveEpoch();
    auto frontmost = services_.platform.workspace.frontmostApplication();
    if (!frontmost || frontmost->pid != pid) return;  // stale
    auto focusedWindowID = hooks().focusedWindowID;
    if (!focusedWindowID) return;
    auto focused = focusedWindowID(pid);
    if (!focused) return;
    const uint32_t window = *focused;
    auto& trace = InputTrace::shared();

    DisplayTransitionGuard transition;
    OrvaneState state;
    {
        std::lock_guard guard(model_->lock());
        transition = displayTransition_;
        state = model_->state();
    }
    if (transition.blocksFocusSwitch(window, state, uptimeSeconds(), services_.fullScreenShowing)) {
        trace.log([&] {
            return "focus " + std::to_string(window) +
                   " ignored: displays settling or fullscreen Space active";
        });
        return;
    }
    // The application that was in front when the daemon switched workspaces reports the
    // window it had focused there, which the switch left behind.
    if (afterTransition && focusGuard_->wasFrontmostAtStart(pid) &&
        onHiddenWorkspace(window, model_->published())) {
        trace.log([&] {
            return "focus " + std::to_string(window) +
                   " ignored: its app was left in front by the switch";
        });
        return;
    }
    if (auto recentlyRaised = hooks().recentlyRaisedPopUp; recentlyRaised && recentlyRaised(pid)) {
        if (onHiddenWorkspace(window, model_->copy())) {
            trace.log([&] {
                return "focus " + std::to_string(window) +
                       " ignored: its app's pop-up was just brought forward";
            });
            return;
        }
    }
    if (auto deferral = focusGuard_->deferral(window)) {
        // One re-check reads the frontmost application afresh once the transition is over.
        if (focusRecheckPending_) return;
        focusRecheckPending_ = true;
        std::weak_ptr<DesktopFollower> weak = self_;
        modelQueue_->asyncAfter(delayFromSeconds(*deferral + 0.05), [weak] {
            auto follower = weak.lock();
            if (!follower) return;
            follower->focusRecheckPending_ = false;
            if (!follower->keepsModelTrue()) return;
            if (auto front = follower->services_.platform.workspace.frontmostApplication())
                follower->adoptFocus(front->pid, true);
        });
        return;
    }
    bool unmoved;
    {
        std::lock_guard guard(model_->lock());
        unmoved = model_->moveEpoch() == epoch;
    }
    if (!unmoved) {
        // The daemon moved windows while the focus was read: what was read may be the echo of
        // an earlier command that a later one (a tab selected, say) has overtaken, and adopting
        // it would undo that command. The focus is read again once those moves had their turn.
        if (movedFocusRecheckPending_) return;
        movedFocusRecheckPending_ = true;
        std::weak_ptr<DesktopFollower> weak = self_;
        // A block on the ax queue runs after the moves queued before it; the model queue then
        // reads the focus again.
        axQueue_->async([weak, model = modelQueue_, pid, afterTransition] {
            model->async([weak, pid, afterTransition] {
                auto follower = weak.lock();
                if (!follower) return;
                follower->movedFocusRecheckPending_ = false;
                if (!follower->keepsModelTrue()) return;
                follower->adoptFocus(pid, afterTransition);
            });
        });
        return;
    }
    // Focus leaving a centred container for another one puts the stage back first, unless
    // an animation is moving the windows itself.
    std::optional<std::string> losing;
    bool putAwayFloating;
    {
        std::lock_guard guard(model_->lock());
        losing = port_.centredDisplay(window, model_->state());
        putAwayFloating = FloatingQueries::isHiddenFloatingWindow(window, model_->state());
    }
    if (putAwayFloating) {
        // A window of a put-away floating container that is wanted brings the container
        // back, with that window selected.
        onMain([window](DesktopFollower& follower) {
            if (follower.port_.stageAnimating()) {
                follower.sendFocusChanged(window);
                return;
            }
            InputTrace::shared().log([window] {
                return "floating: its window " + std::to_string(window) +
                       " was wanted, showing the container";
            });
            follower.port_.showFloating(window);
        });
        return;
    }
    if (losing) {
        std::weak_ptr<DesktopFollower> weak = self_;
        services_.platform.runtime.mainQueue().async([weak, window, displayUUID = *losing] {
            auto follower = weak.lock();
            if (!follower) return;
            if (follower->port_.stageAnimating()) {
                follower->sendFocusChanged(window);
                return;
            }
            InputTrace::shared().log([] {
                return std::string("centre: focus went to another container, putting back");
            });
            follower->port_.uncenter(displayUUID, [weak, window] {
                if (auto still = weak.lock()) still->sendFocusChanged(window);
            });
        });
        return;
    }
    sendFocusChanged(window);
}

void DesktopFollower::sendFocusChanged(uint32_t windowID) {
    requests_.handle(IPCRequest{makeUUID(), commands::FocusChanged{windowID}});
}

}  // namespace orvane
