/*
 * Keeps the model in step with displays that change or wake. A begin callback marks the topology
 * change in the model and may raise a cover; an end callback restarts a short timer, and when that
 * fires the current displays are read and reduced into the model, the effects executed and a
 * reconcile scheduled. The cover comes down later, after the window moves have landed. The model
 * and the transition's time stamp are changed under the model's lock, while the pending settle has
 * its own.
 */
#include <chrono>
#include <cstdio>

#include "Concurrency/Scheduler.h"
#include "Concurrency/WorkItem.h"
#include "Daemon/Desktop/DesktopFollower.h"
#include "Daemon/Model/ModelStore.h"
#include "Diagnostics/InputTrace.h"
#include "Geometry/PaneLayoutEngine.h"
#include "Overlays/ReshuffleCover.h"
#include "Reducer/StateReducer.h"
#include "Windows/DisplayProvider.h"

namespace orvane {

namespace {

// Used for the trace line only: an empty list gives [], and quotes inside an item are not escaped.
std::string quotedList(const std::vector<std::string>& items) {
    std::string text = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) text += ", ";
        text += "\"" + items[i] + "\"";
    }
    return text + "]";
}

// The first word of a display name, with leading spaces skipped: for two spaces and then "Studio
// Display", start is 2, the next space is at 8, and the 6 characters between give "Studio". With
// no later space, substr stops at the end of the name. An empty or all-blank name gives "?".
std::string shortName(const std::string& name) {
    const auto start = name.find_first_not_of(' ');
    if (start == std::string::npos) return "?";
    return name.substr(start, name.find(' ', start) - start);
}

}  // namespace

// Both registrations hold the follower weakly and end with the daemon's shutdown, so a late
// callback, or one meant for another daemon in the same process, finds nothing to do.
void DesktopFollower::setupDisplayCallback() {
    std::weak_ptr<DesktopFollower> weak = self_;
    auto& workspace = services_.platform.workspace;
    auto onWake = [weak](const platform::WorkspaceNote&) {
        if (auto follower = weak.lock()) follower->onWake();
    };
    wake_ = workspace.observe(platform::SystemEvent::didWake, onWake);
    screensWake_ = workspace.observe(platform::SystemEvent::screensDidWake, onWake);
    displayReconfiguration_ = services_.platform.displays.onReconfiguration(
        [weak](platform::DisplayID, std::uint32_t flags) {
            auto follower = weak.lock();
            if (!follower || !follower->keepsModelTrue()) return;
            // A notification without the begin flag counts as an end, so one change may bring
            // several ends; the settle timer folds them together.
            if (flags & platform::DisplayChange::beginConfiguration)
                follower->onDisplayReconfigBegin();
            else
                follower->onDisplayReconfigEnd();
        });
}

void DesktopFollower::stopWatchingDisplays() {
    displayReconfiguration_.reset();
    wake_.reset();
    screensWake_.reset();
}

void DesktopFollower::displaysJustChanged() {
    std::lock_guard guard(model_->lock());
    displayTransition_.displayChanged(uptimeSeconds());
}

void DesktopFollower::onWake() {
    if (!keepsModelTrue()) return;
    {
        // A wake leaves the topology in the model alone: it only stamps the transition, then lets
        // go of the lock before asking for a live sync.
        std::lock_guard guard(model_->lock());
        displayTransition_.displayChanged(uptimeSeconds());
    }
    scheduleLiveSync(0.15);
}

void DesktopFollower::onDisplayReconfigBegin() {
    InputTrace::shared().log([] { return "display reconfig: begin"; });
    // The token doubles as the mark that a cover is up, so further begins before the settle has
    // finished raise no second one. Off the main thread the cover is skipped, but the model is
    // still told.
    if (!configuration_.headless && services_.cover && services_.platform.runtime.onMainThread() &&
        !displayCoverToken_) {
        displayCoverToken_ = services_.cover->begin(PreparingReason::displaysChanged);
    }
    std::lock_guard guard(model_->lock());
    auto reduced = StateReducer::reduce(model_->state(), commands::BeginTopologyChange{});
    if (reduced.ok()) model_->install(std::move(reduced.value().state));
}

void DesktopFollower::onDisplayReconfigEnd() {
    InputTrace::shared().log([] { return "display reconfig: end"; });
    std::weak_ptr<DesktopFollower> weak = self_;
    std::lock_guard guard(settleLock_);
    // Only the last end callback of a burst settles.
    if (settleWorkItem_) settleWorkItem_->cancel();
    // Each end restarts the 50 ms: ends at 0, 20 and 40 ms give one settle at about 90 ms.
    settleWorkItem_ = modelQueue_->asyncAfter(std::chrono::milliseconds(50), [weak] {
        auto follower = weak.lock();
        if (follower && follower->keepsModelTrue()) follower->settleDisplays();
    });
}

void DesktopFollower::settleDisplays() {
    auto& trace = InputTrace::shared();
    trace.log([] { return "display reconfig: settle fired"; });
    {
        // Held from reading the displays until the effects have been executed, so no other holder
        // of the lock can change the model in between.
        std::lock_guard guard(model_->lock());
        trace.log([] { return "display reconfig: lock taken"; });
        auto displays = services_.displayProvider->currentDisplays();
        trace.log([] { return "display reconfig: displays read"; });
        displayTransition_.displayChanged(uptimeSeconds());
        // Copied now because installing the reduced state replaces the list that the trace line
        // compares against.
        std::vector<std::string> before;
        for (const auto& display : model_->state().displays) before.push_back(display.uuid);
        auto reduced =
            StateReducer::reduce(model_->state(), commands::CompleteTopologyChange{displays});
        if (reduced.ok()) {
            Reduction& reduction = reduced.value();
            model_->install(std::move(reduction.state));
            const auto started = std::chrono::steady_clock::now();
            port_.execute(reduction.effects, std::nullopt);
            const double elapsed = std::chrono::duration<double, std::milli>(
                                       std::chrono::steady_clock::now() - started)
                                       .count();
            trace.log([&] {
                char line[96];
                std::snprintf(line, sizeof line, "display reconfig: applied %d effects in %.0f ms",
                              static_cast<int>(reduction.effects.size()), elapsed);
                return std::string(line);
            });
            trace.log([&] {
                std::vector<std::string> after;
                for (const auto& display : model_->state().displays) after.push_back(display.uuid);
                return "displays " + quotedList(before) + " \u2192 " + quotedList(after) + ": " +
                       containerSummary(model_->state());
            });
        }
        // Scheduled even when the reduction failed and the model stayed as it was.
        scheduleReconcile(0.15);
    }

    // Whatever cover is up follows the new set of screens.
    if (!configuration_.headless) {
        // The settle runs on the model queue, so the cover and the swipe warm-up are handed to the
        // main thread, after the model's lock is released.
        onMain([](DesktopFollower& follower) {
            if (follower.services_.cover) follower.services_.cover->presentAgain();
            follower.port_.warmUpSwipe();
        });
    }
    // The cover comes down once the moves of the settle have landed.
    std::weak_ptr<DesktopFollower> weak = self_;
    // The 200 ms outlast the 0.15 s given to the reconcile above, so the wait for landed moves
    // begins after that delay.
    modelQueue_->asyncAfter(std::chrono::milliseconds(200), [weak] {
        auto follower = weak.lock();
        if (!follower) return;
        follower->whenMovesLand([weak] {
            auto landed = weak.lock();
            if (!landed || !landed->displayCoverToken_) return;
            // The token is cleared as it is taken: a second settle's callback finds none and ends
            // nothing twice, and the next begin can raise a new cover.
            int64_t token = *std::exchange(landed->displayCoverToken_, std::nullopt);
            if (landed->services_.cover) landed->services_.cover->end(token);
        });
    });
}

// One trace entry per workspace, listing for each display its number of leaf panes and the windows
// in each. Two panes holding 1 and 3 windows on "Studio Display" in workspace 1 read "1: Studio
// 2×[1, 3]".
std::string DesktopFollower::containerSummary(const OrvaneState& state) {
    const std::string key = TopologyKey::from(state.displays).rawValue;
    std::string summary;
    for (const auto& workspace : state.workspaces) {
        if (!summary.empty()) summary += " | ";
        summary += workspace.id + ": ";
        bool firstEntry = true;
        const DisplayLayouts* layouts = nullptr;
        // Layouts are kept per set of displays; a workspace with none for the present set, or a
        // display without a root pane, shows as 0×[].
        if (auto found = workspace.layoutsByTopology.find(key);
            found != workspace.layoutsByTopology.end())
            layouts = &found->second;
        for (const auto& display : state.displays) {
            std::vector<int64_t> counts;
            if (layouts) {
                auto layout = layouts->find(display.uuid);
                if (layout != layouts->end() && layout->second.rootPane)
                    counts = PaneLayoutEngine::allLeafWindowCounts(*layout->second.rootPane);
            }
            if (!std::exchange(firstEntry, false)) summary += " ";
            summary += shortName(display.name) + " " + std::to_string(counts.size()) + "\u00D7[";
            for (std::size_t i = 0; i < counts.size(); ++i) {
                if (i) summary += ", ";
                summary += std::to_string(counts[i]);
            }
            summary += "]";
        }
    }
    return summary;
}

}  // namespace orvane
