#include "Daemon/Diagnostics/DiagnosticsRequests.h"
#include "Daemon/Model/ModelStore.h"
#include "Daemon/OrvaneDaemonController.h"
#include "Diagnostics/InputTrace.h"
#include "Persistence/CheckpointWriter.h"
#include "Reconcile/ReconcileAttemptLedger.h"
#include "Voice/VoiceExecutor.h"

namespace orvane {

std::unique_ptr<DiagnosticsRequests> OrvaneDaemonController::makeDiagnostics() {
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    DiagnosticsPort port;
    port.refreshLiveSnapshot = [weak] {
        if (auto controller = weak.lock()) controller->refreshLiveSnapshot();
    };
    port.lockedState = [weak] {
        auto controller = weak.lock();
        return controller ? controller->lockedState() : OrvaneState{};
    };
    port.exhaustedWindowIDs = [weak] {
        auto controller = weak.lock();
        return controller ? controller->attemptLedger().exhaustedWindowIDs() : std::set<uint32_t>{};
    };
    port.checkpointIsStale = [weak] {
        auto controller = weak.lock();
        return controller && controller->model_->checkpoints().isStale();
    };
    port.voiceState = [weak] {
        auto controller = weak.lock();
        return controller ? controller->voiceExecutor_->stateCopy() : OrvaneState{};
    };
    port.parakeet = [weak] {
        auto controller = weak.lock();
        return controller ? controller->parakeet_ : nullptr;
    };
    return std::make_unique<DiagnosticsRequests>(
        std::move(port),
        DiagnosticsRequests::Services{services_.platform, captureService_, appServices_,
                                      services_.listWindows,
                                      services_.trace ? services_.trace : &InputTrace::shared(),
                                      configuration_.headless, configuration_.systemVersion});
}

}  // namespace orvane
