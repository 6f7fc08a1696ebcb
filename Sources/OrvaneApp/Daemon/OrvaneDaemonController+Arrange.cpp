#include "Daemon/Arrange/ArrangeRequests.h"
#include "Daemon/Model/ModelStore.h"
#include "Daemon/OrvaneDaemonController.h"
#include "Overlays/OpeningIndicator.h"
#include "Support/UUIDSource.h"
#include "Voice/VoiceController.h"

namespace orvane {

std::shared_ptr<ArrangeRequests> OrvaneDaemonController::makeArrangeRequests() {
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    ArrangePort port;
    port.readModel = [weak](const std::function<void(const OrvaneState&)>& read) {
        auto controller = weak.lock();
        if (!controller) return;
        std::lock_guard guard(controller->model_->lock());
        read(controller->model_->state());
    };
    port.send = [weak](OrvaneCommand command) {
        auto controller = weak.lock();
        if (!controller) return handle(weak, IPCRequest{makeUUID(), std::move(command)});
        return controller->sendCommand(std::move(command));
    };
    port.refreshLiveSnapshot = [weak] {
        if (auto controller = weak.lock()) controller->refreshLiveSnapshot();
    };
    port.fullScreenShowing = [weak] {
        auto controller = weak.lock();
        return controller && controller->services_.fullScreenShowing &&
               controller->services_.fullScreenShowing();
    };
    port.dismissOpening = [weak] {
        if (auto controller = weak.lock())
            controller->onMain([](OrvaneDaemonController& main) {
                if (main.openingIndicator_) main.openingIndicator_->dismiss();
            });
    };
    port.showFailure = [weak](const std::string& text) {
        if (auto controller = weak.lock())
            controller->onMain([text](OrvaneDaemonController& main) {
                if (main.voiceController_) main.voiceController_->showFailure(text);
            });
    };
    return std::make_shared<ArrangeRequests>(
        std::move(port),
        ArrangeRequests::Services{services_.platform, *opener_, axQueue_, services_.windowSystem,
                                  appServices_, configuration_.headless});
}

IPCResponse OrvaneDaemonController::sendCommand(OrvaneCommand command) {
    return requests().send(std::move(command), RequestLane::model);
}

IPCResponse OrvaneDaemonController::arrangeResponse(const std::string& id,
                                                    const ArrangeSpec& spec) {
    return arrange_->arrange(id, spec);
}

IPCResponse OrvaneDaemonController::openItemResponse(const std::string& id,
                                                     const ArrangeItem& item) {
    return arrange_->openItem(id, item);
}

void OrvaneDaemonController::openAsTab(const std::string& app, uint32_t targetWindowID) {
    arrange_->openAsTab(app, targetWindowID);
}

void OrvaneDaemonController::reportTabFailure(const std::string& text) {
    arrange_->reportTabFailure(text);
}

}  // namespace orvane
