/*
 * Builds the port through which `ArrangeRequests` reaches the controller, and sends its commands
 * on the model lane. Each callback holds the controller weakly, so a request that outlives it does
 * not keep it alive but gets a harmless answer instead. Work on the opening indicator and the
 * voice controller goes through `onMain`.
 */
#include "Daemon/Arrange/ArrangeRequests.h"
#include "Daemon/Model/ModelStore.h"
#include "Daemon/OrvaneDaemonControllerParts.h"
#include "Overlays/OpeningIndicator.h"
#include "Support/UUIDSource.h"
#include "Voice/VoiceController.h"

namespace orvane {

std::shared_ptr<ArrangeRequests> OrvaneDaemonController::makeArrangeRequests() {
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    ArrangePort port;
    // The callback runs with the model lock held, so the reference it gets must not be kept after
    // it returns. If the controller is gone, it is not called at all.
    port.readModel = [weak](const std::function<void(const OrvaneState&)>& read) {
        auto controller = weak.lock();
        if (!controller) return;
        std::lock_guard guard(controller->parts_->model->lock());
        read(controller->parts_->model->state());
    };
    port.send = [weak](OrvaneCommand command) {
        auto controller = weak.lock();
        // The caller still needs a response, so without a controller the command goes through
        // `handle` under a fresh request ID.
        if (!controller) return handle(weak, IPCRequest{makeUUID(), std::move(command)});
        return controller->sendCommand(std::move(command));
    };
    port.refreshLiveSnapshot = [weak] {
        if (auto controller = weak.lock()) controller->desktop().refreshLiveSnapshot();
    };
    port.fullScreenShowing = [weak] {
        auto controller = weak.lock();
        return controller && controller->parts_->services.fullScreenShowing &&
               controller->parts_->services.fullScreenShowing();
    };
    port.dismissOpening = [weak] {
        if (auto controller = weak.lock())
            controller->onMain([](OrvaneDaemonController& main) {
                if (main.parts_->openingIndicator) main.parts_->openingIndicator->dismiss();
            });
    };
    // The text is captured by value, because the main-thread block may run after the caller's
    // string is gone.
    port.showFailure = [weak](const std::string& text) {
        if (auto controller = weak.lock())
            controller->onMain([text](OrvaneDaemonController& main) {
                if (main.parts_->voiceController) main.parts_->voiceController->showFailure(text);
            });
    };
    return std::make_shared<ArrangeRequests>(
        std::move(port),
        ArrangeRequests::Services{parts_->services.platform, *parts_->opener, parts_->axQueue,
                                  parts_->services.windowSystem, parts_->appServices,
                                  parts_->configuration.headless});
}

IPCResponse OrvaneDaemonController::sendCommand(OrvaneCommand command) {
    return requests().send(std::move(command), RequestLane::model);
}

}  // namespace orvane
