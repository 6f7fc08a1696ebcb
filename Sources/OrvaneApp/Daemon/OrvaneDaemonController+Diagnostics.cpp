/*
 * Builds the handler that answers diagnostics requests, giving it callbacks into the controller
 * for live values and direct pointers or copies for services and configuration. Each callback
 * locks a weak pointer for the length of one call, so the handler neither keeps the controller
 * alive nor touches it after its end.
 */
#include "Daemon/Diagnostics/DiagnosticsRequests.h"
#include "Daemon/Model/ModelStore.h"
#include "Daemon/OrvaneDaemonControllerParts.h"
#include "Diagnostics/InputTrace.h"
#include "Persistence/CheckpointWriter.h"
#include "Reconcile/ReconcileAttemptLedger.h"
#include "Voice/VoiceExecutor.h"

namespace orvane {

std::unique_ptr<DiagnosticsRequests> OrvaneDaemonController::makeDiagnostics() {
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    DiagnosticsPort port;
    port.refreshLiveSnapshot = [weak] {
        if (auto controller = weak.lock()) controller->desktop().refreshLiveSnapshot();
    };
    port.lockedState = stateReader(weak, &OrvaneDaemonController::lockedState, OrvaneState{});
    // Once the controller is gone the answer is an empty set, the same as when no window has used
    // up its attempts.
    port.exhaustedWindowIDs = [weak] {
        auto controller = weak.lock();
        return controller ? controller->desktop().attemptLedger().exhaustedWindowIDs()
                          : std::set<uint32_t>{};
    };
    // A controller that is gone reads as not stale, because the && stops before the model is
    // reached.
    port.checkpointIsStale = [weak] {
        auto controller = weak.lock();
        return controller && controller->parts_->model->checkpoints().isStale();
    };
    port.voiceState = [weak] {
        auto controller = weak.lock();
        return controller ? controller->parts_->voiceExecutor->stateCopy() : OrvaneState{};
    };
    port.parakeet = [weak] {
        auto controller = weak.lock();
        return controller ? controller->parts_->parakeet : nullptr;
    };
    return std::make_unique<DiagnosticsRequests>(
        std::move(port),
        DiagnosticsRequests::Services{
            parts_->services.platform, parts_->captureService, parts_->appServices,
            parts_->services.listWindows,
            parts_->services.trace ? parts_->services.trace : &InputTrace::shared(),
            parts_->configuration.headless, parts_->configuration.systemVersion});
}

}  // namespace orvane
