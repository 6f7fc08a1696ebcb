/*
 * Watches the Accessibility permission and hands the desktop over when it is lost. The monitor
 * calls `canManageDesktop`, which feeds each reading to `managementAccess`; the one reading that
 * finds the loss queues `handOffAfterAccessLoss` on the model queue. That step seals the model,
 * writes the checkpoint and ends on the main thread with `finishPause`.
 */
#include "Daemon/AccessMonitor.h"
#include "Daemon/Model/ModelStore.h"
#include "Daemon/OrvaneDaemonControllerParts.h"
#include "Persistence/CheckpointWriter.h"
#include "Windows/WindowSystem.h"

namespace orvane {

void OrvaneDaemonController::startAccessMonitor() {
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    parts_->accessMonitor = AccessMonitor::start(parts_->services.platform.workspace,
                                                 parts_->services.platform.runtime, [weak] {
                                                     if (auto controller = weak.lock())
                                                         controller->canManageDesktop();
                                                 });
}

bool OrvaneDaemonController::canManageDesktop() {
    // A headless run skips the permission reading altogether, so it can never set the revoked
    // mark.
    if (parts_->configuration.headless) return true;
    const bool trusted = parts_->services.windowSystem->isAccessibilityTrusted();
    bool lostNow = false;
    const bool allowed = parts_->managementAccess.allows(trusted, lostNow);
    if (lostNow) {
        std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
        parts_->modelQueue->async([weak] {
            if (auto controller = weak.lock()) controller->handOffAfterAccessLoss();
        });
    }
    return allowed;
}

void OrvaneDaemonController::handOffAfterAccessLoss() {
    OrvaneState state;
    {
        // Refusing further commands, advancing the epoch and copying the state share one hold of
        // the lock, so the copy is the model as the hand-off found it. The checkpoint is sealed
        // after the lock is released.
        std::lock_guard guard(parts_->model->lock());
        if (!parts_->model->beginHandingOff()) return;
        parts_->model->advanceMoveEpoch();
        state = parts_->model->state();
    }
    auto& ui = parts_->services.platform.ui;
    // Without Accessibility the shutdown cannot move anything: windows parked in a corner
    // stay there, and the process that resumes management places them again.
    ui.systemLog(
        "Tindra: Accessibility access was lost; handing the desktop to the paused menu. Parked "
        "windows stay where they are until management resumes.");
    auto sealed = parts_->model->checkpoints().sealForPause(state);
    // A failed seal is only logged; the pause goes on regardless.
    if (!sealed.ok()) {
        ui.systemLog("Tindra: retaining previous checkpoint after access loss: " +
                     sealed.error().message());
    }
    onMain([](OrvaneDaemonController& controller) { controller.finishPause(); });
}

}  // namespace orvane
