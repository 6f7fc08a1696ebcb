/*
 * Hands over to a new process that starts paused. On the model queue, under the model lock, the
 * layout is archived, the checkpoint sealed and the hand-off begun; the pause then passes through
 * the ax queue to the main thread, which shuts down, spawns the new process and exits. A failure
 * before the hand-off begins leaves the program running and shows an alert.
 */
#include "Daemon/Model/ModelStore.h"
#include "Daemon/OrvaneDaemonControllerParts.h"
#include "Persistence/CheckpointWriter.h"
#include "Persistence/LayoutHistory.h"

namespace orvane {

namespace {

constexpr const char* transitionFailure = "Wait for the displays to finish changing and try again.";
constexpr const char* historyFailure =
    "Couldn\u2019t save a recovery copy. Check available storage and try again.";
/// Above every ordinary window, so that the alert is not hidden behind managed windows.
constexpr int alertLevel = 27;

}  // namespace

void OrvaneDaemonController::pauseManagement() {
    {
        std::lock_guard guard(parts_->model->lock());
        // A second pause during a hand-off is dropped without a message.
        if (parts_->model->handingOff()) return;
    }
    if (!parts_->configuration.headless)
        parts_->services.platform.ui.setStatusTitle("Pausing\u2026");
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    parts_->modelQueue->async([weak] {
        auto controller = weak.lock();
        if (!controller) return;
        std::optional<std::string> failure;
        {
            std::lock_guard guard(controller->parts_->model->lock());
            // Checked again because another pause could have begun the hand-off between the first
            // check and this block.
            if (controller->parts_->model->handingOff()) return;
            const OrvaneState& state = controller->parts_->model->state();
            // Refuses while the checkpoint is frozen or no display is known, before anything is
            // written.
            if (state.checkpointFrozen || state.displays.empty()) {
                failure = transitionFailure;
            } else if (!controller->parts_->layoutHistory->archive(
                           state, "before pause",
                           controller->parts_->services.platform.runtime.clock().wallTime())) {
                failure = historyFailure;
            } else if (auto sealed = controller->parts_->model->checkpoints().sealForPause(state);
                       !sealed.ok()) {
                failure = sealed.error().message();
            } else {
                // Reached just when both the archive and the seal succeeded. The lock is still
                // held, so nobody else who takes it can change the model between the seal and the
                // hand-off.
                controller->parts_->model->beginHandingOff();
                controller->parts_->model->advanceMoveEpoch();
            }
        }
        if (failure) {
            controller->onMain([failure = std::move(*failure)](OrvaneDaemonController& self) {
                self.failPause(failure);
            });
            return;
        }
        // Behind every window move queued before the pause.
        controller->parts_->axQueue->async([weak] {
            if (auto strong = weak.lock())
                strong->onMain([](OrvaneDaemonController& self) { self.finishPause(); });
        });
    });
}

void OrvaneDaemonController::failPause(std::string description) {
    auto& ui = parts_->services.platform.ui;
    // Replaces the "Pausing…" title with the one for the current state.
    ui.setStatusTitle(menuBarTitle(publishedState()));
    platform::Alert alert;
    alert.messageText = "Tindra couldn\u2019t pause";
    alert.informativeText = std::move(description);
    alert.windowLevel = alertLevel;
    alert.activateFirst = true;
    ui.runModalAlert(alert);
}

void OrvaneDaemonController::finishPause() {
    shutdown();
    auto& processes = parts_->services.platform.processes;
    std::vector<std::string> arguments{"--paused"};
    const std::vector<std::string> own = processes.arguments();
    for (std::size_t i = 1; i < own.size(); ++i) {
        // Arguments "--resume-management --x" become "--paused --x"; index 0 is skipped, and the
        // dropped flag would contradict the new one.
        if (own[i] != "--resume-management") arguments.push_back(own[i]);
    }
    const auto executable = processes.ownExecutablePath();
    const bool launched = executable && processes.spawnDetached(*executable, arguments).ok();
    if (!launched) {
        platform::Alert alert;
        alert.messageText = "Your layout was saved";
        alert.informativeText =
            "Tindra couldn\u2019t open the paused menu. Reopen Tindra to resume.";
        alert.windowLevel = alertLevel;
        alert.activateFirst = true;
        parts_->services.platform.ui.runModalAlert(alert);
    }
    // Exits even when the spawn failed, once the alert has been shown, since shutdown() has
    // already run.
    processes.exit(0);
}

}  // namespace orvane
