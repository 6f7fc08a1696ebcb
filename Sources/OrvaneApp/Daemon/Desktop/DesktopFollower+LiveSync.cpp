#include <algorithm>

#include "Capture/BackdropCapture.h"
#include "Chrome/ChromePass.h"
#include "Chrome/OverlayFrame.h"
#include "Concurrency/Scheduler.h"
#include "Concurrency/WorkItem.h"
#include "Daemon/Desktop/DesktopFollower.h"
#include "Daemon/Model/ModelStore.h"
#include "Diagnostics/InputTrace.h"
#include "Diagnostics/Perf.h"
#include "Geometry/PaneLayoutEngine.h"
#include "Reducer/StateReducer.h"
#include "Windows/DisplayProvider.h"
#include "Windows/WindowParkingStrategy.h"
#include "Windows/WindowSystem.h"

namespace orvane {

void DesktopFollower::refreshLiveSnapshot() {
    if (!keepsModelTrue()) return;
    Perf::measure("LiveSync", [&] {
        const int64_t epoch = model_->moveEpoch();
        auto displays = services_.displayProvider->currentDisplays();
        // An observation without displays would take every window off the desktop.
        if (displays.empty()) return;
        if (!port_.canManageDesktop()) return;
        auto windows = services_.windowSystem->enumerateWindows(displays);
        // The permission may have gone while the windows were listed: what was read then is
        // not to be trusted.
        if (!port_.canManageDesktop()) return;

        std::lock_guard guard(model_->lock());
        if (model_->moveEpoch() != epoch) {
            // Moves were handed to the mover while the windows were read: the observation
            // may show them half done.
            scheduleLiveSync(0.25);
            return;
        }
        applyLiveSnapshot(displays, windows);
    });
}

namespace {

/// Whether a window both states hold has another title or application name.
bool titlesDiffer(const OrvaneState& before, const OrvaneState& after) {
    for (const auto& [id, record] : after.windows)
        if (const WindowRecord* old = before.window(id);
            old && (old->title != record.title || old->appName != record.appName))
            return true;
    return false;
}

/// Whether every window of the model shows in the observation, as the display transition
/// guard counts them (a window taken over as a native tab counts as shown): then no clock
/// or display change can make the guard hold one back.
bool observesEveryWindow(const OrvaneState& state, const std::vector<WindowRecord>& observed) {
    std::set<uint32_t> present;
    for (const WindowRecord& record : observed) {
        present.insert(record.id);
        if (record.nativeTabPredecessor) present.insert(*record.nativeTabPredecessor);
    }
    return std::all_of(state.windows.begin(), state.windows.end(),
                       [&](const auto& entry) { return present.count(entry.first) != 0; });
}

}  // namespace

void DesktopFollower::applyLiveSnapshot(const std::vector<DisplayInfo>& displays,
                                        const std::vector<WindowRecord>& windows) {
    std::lock_guard guard(model_->lock());
    if (model_->handingOff()) return;
    // The observation last absorbed, again, with nothing waiting on it: nothing to do.
    if (quietObservation_ && quietObservation_->settled &&
        quietObservation_->stateVersion == model_->version() &&
        quietObservation_->displays == displays && quietObservation_->windows == windows)
        return;
    const double now = uptimeSeconds();
    const bool displaysChanged =
        TopologyKey::from(model_->state().displays) != TopologyKey::from(displays);
    if (displaysChanged) displayTransition_.displayChanged(now);

    std::set<uint32_t> retained = displayTransition_.retained(model_->state(), windows, now);
    // A listing with no window at all while the model tracks some is more likely a failed
    // read of the window list than the user closing everything in one go: it is believed
    // only when the next listing agrees.
    if (windows.empty() && !model_->state().windows.empty() && !heldEmptyListing_) {
        heldEmptyListing_ = true;
        for (const auto& [id, record] : model_->state().windows) retained.insert(id);
    } else {
        heldEmptyListing_ = false;
    }
    if (!retained.empty()) {
        InputTrace::shared().log([&] {
            return "display sync: awaiting confirmation for " + std::to_string(retained.size()) +
                   " missing windows";
        });
        scheduleLiveSync(0.35);
    }

    // The reducer is pure: the observation that last left the model as it was leaves it so
    // again, as long as nothing else changed the model since.
    const bool repeatsQuietObservation = retained.empty() && quietObservation_ &&
                                         quietObservation_->stateVersion == model_->version() &&
                                         quietObservation_->displays == displays &&
                                         quietObservation_->windows == windows;
    if (!repeatsQuietObservation) {
        quietObservation_.reset();
        auto reduced = StateReducer::syncObserved(model_->state(), displays, windows, retained);
        if (reduced.ok()) {
            Reduction& reduction = reduced.value();
            const bool quiet =
                retained.empty() && reduction.effects.empty() && reduction.state == model_->state();
            const bool retitled = titlesDiffer(model_->state(), reduction.state);
            // A window arriving in the floating container may fly there, its effects
            // carried out behind the picture.
            std::optional<OrvaneState> before;
            if (!reduction.effects.empty() && !configuration_.headless) before = model_->state();
            // An unchanged model is not installed again: its version stays, so the next
            // observation that repeats this one is recognised without the reducer.
            if (quiet)
                model_->autosaveInstalled();
            else
                model_->install(std::move(reduction.state));
            if (!reduction.effects.empty() &&
                !(before &&
                  port_.playsArrival(*before, model_->state(), windows, reduction.effects)))
                port_.execute(reduction.effects, std::nullopt);
            // A new title changes no layout, so the reducer asks for no chrome pass; the
            // tab bars still show it.
            const bool rendered = std::any_of(
                reduction.effects.begin(), reduction.effects.end(), [](const SideEffect& e) {
                    return std::holds_alternative<effects::RenderTabBars>(e);
                });
            if (retitled && !rendered && !configuration_.headless)
                onMain([frame = OverlayFrame::make(model_->state())](DesktopFollower& follower) {
                    if (follower.services_.chrome) follower.services_.chrome->present(frame);
                });
            if (quiet) quietObservation_ = QuietObservation{model_->version(), displays, windows};
        }
    }

    // A repeated observation of an unchanged model keeps the same windows the one it
    // repeats kept: what the caches hold of other windows waits for the next change.
    if (!repeatsQuietObservation) {
        std::set<uint32_t> keep;
        for (const auto& [id, record] : model_->state().windows) keep.insert(id);
        for (const auto& record : windows) keep.insert(record.id);
        if (services_.parking) services_.parking->forgetAllExcept(keep);
        {
            std::lock_guard seeThrough(BackdropCapture::lock());
            std::erase_if(BackdropCapture::seeThrough(),
                          [&](platform::WindowNumber window) { return !keep.count(window); });
        }
        services_.windowSystem->forgetAllExcept(keep);
    }

    const bool askedAgain = askAgainAboutUnclassifiedWindows(windows);
    // Set only here, so a kept observation is the one just absorbed.
    if (quietObservation_)
        quietObservation_->settled = !displaysChanged && retained.empty() && !askedAgain &&
                                     observesEveryWindow(model_->state(), windows);
}

bool DesktopFollower::askAgainAboutUnclassifiedWindows(const std::vector<WindowRecord>& windows) {
    std::lock_guard guard(model_->lock());
    const std::set<uint32_t> tracked = allPaneTrackedWindowIDs();
    std::set<uint32_t> unclassified;
    for (const auto& record : windows) {
        if (!record.kind && !record.isMinimized() && !tracked.count(record.id))
            unclassified.insert(record.id);
    }
    std::erase_if(unclassifiedAttempts_,
                  [&](const auto& entry) { return !unclassified.count(entry.first); });
    constexpr int64_t maximumReasks = 5;
    std::erase_if(unclassified, [&](uint32_t id) {
        auto found = unclassifiedAttempts_.find(id);
        return found != unclassifiedAttempts_.end() && found->second >= maximumReasks;
    });
    if (unclassified.empty()) return false;
    for (uint32_t id : unclassified) ++unclassifiedAttempts_[id];
    scheduleLiveSync(0.3);
    return true;
}

std::set<uint32_t> DesktopFollower::allPaneTrackedWindowIDs() const {
    std::lock_guard guard(model_->lock());
    std::set<uint32_t> tracked;
    model_->state().forEachLayout(
        [&](const Workspace&, const std::string&, const std::string&, const DisplayLayout& layout) {
            for (const PaneNode* pane : layout.panes()) {
                for (uint32_t id : PaneLayoutEngine::allWindowIDs(*pane)) tracked.insert(id);
            }
        });
    return tracked;
}

void DesktopFollower::unhideAppsAtLaunch() {
    std::set<int32_t> owners;
    {
        std::lock_guard guard(model_->lock());
        for (const auto& [id, record] : model_->state().windows) owners.insert(record.pid);
    }
    auto& workspace = services_.platform.workspace;
    for (const auto& application : workspace.runningApplications()) {
        if (application.isHidden && owners.count(application.pid))
            workspace.unhide(application.pid);
    }
}

}  // namespace orvane
