#include "Daemon/AccessMonitor.h"
#include "Daemon/Model/ModelStore.h"
#include "Daemon/OrvaneDaemonController.h"
#include "Persistence/CheckpointWriter.h"
#include "Windows/WindowSystem.h"

namespace orvane {

void OrvaneDaemonController::startAccessMonitor() {
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    accessMonitor_ =
        AccessMonitor::start(services_.platform.workspace, services_.platform.runtime, [weak] {
            if (auto controller = weak.lock()) controller->canManageDesktop();
        });
}

bool OrvaneDaemonController::canManageDesktop() {
    if (configuration_.headless) return true;
    const bool trusted = services_.windowSystem->isAccessibilityTrusted();
    bool lostNow = false;
    const bool allowed = managementAccess_.allows(trusted, lostNow);
    if (lostNow) {
        std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
        modelQueue_->async([weak] {
            if (auto controller = weak.lock()) controller->handOffAfterAccessLoss();
        });
    }
    return allowed;
}

void OrvaneDaemonController::handOffAfterAccessLoss() {
    OrvaneState state;
    {
        std::lock_guard guard(model_->lock());
        if (!model_->beginHandingOff()) return;
        model_->advanceMoveEpoch();
        state = model_->state();
    }
    auto& ui = services_.platform.ui;
    // Without Accessibility the shutdown cannot move anything: windows parked in a corner
    // stay there, and the process that resumes management places them again.
    ui.systemLog(
        "Tindra: Accessibility access was lost; handing the desktop to the paused menu. Parked "
        "windows stay where they are until management resumes.");
    auto sealed = model_->checkpoints().sealForPause(state);
    if (!sealed.ok()) {
        ui.systemLog("Tindra: retaining previous checkpoint after access loss: " +
                     sealed.error().message());
    }
    onMain([](OrvaneDaemonController& controller) { controller.finishPause(); });
}

}  // namespace orvane
