#include "Daemon/OrvaneDaemonController.h"
#include "Support/UUIDSource.h"
#include "TabBars/OverlayPresenter.h"

namespace orvane {

void OrvaneDaemonController::startInterface() {
    if (configuration_.headless || !overlays_) return;
    OverlayServices& overlays = *overlays_;
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    // Tab actions: selecting goes through the whole handler one main-queue turn later; drops
    // go straight to the model-locked path; closing goes through the whole handler.
    auto inModel = [weak](OrvaneCommand command) {
        if (auto controller = weak.lock())
            controller->handleInModel(IPCRequest{makeUUID(), std::move(command)});
    };
    Scheduler& main = services_.platform.runtime.mainQueue();
    tabBars_ = TabBarOverlayManager::create(
        overlays,
        [weak, &main](const std::string& paneID, int64_t index) {
            main.async([weak, paneID, index] {
                if (auto controller = weak.lock())
                    controller->handle(IPCRequest{makeUUID(), commands::SelectTab{paneID, index}});
            });
        },
        [inModel](const std::string& paneID, int64_t from, int64_t to) {
            inModel(commands::ReorderTab{paneID, from, to});
        },
        [inModel](uint32_t windowID, const std::string& paneID, std::optional<int64_t> index) {
            inModel(commands::MoveTabToPane{windowID, paneID, index});
        },
        [inModel](uint32_t windowID, const std::string& uuid) {
            inModel(commands::MoveTabToDisplay{windowID, uuid});
        },
        [inModel](uint32_t windowID, const std::string& paneID, SplitEdge edge) {
            inModel(commands::SplitPaneWithWindow{windowID, paneID, edge});
        },
        [weak](uint32_t windowID) {
            if (auto controller = weak.lock())
                controller->handle(IPCRequest{makeUUID(), commands::CloseTab{windowID}});
        });

    awayPlaceholders_ = AwayPlaceholderManager::create(overlays);
    awayPlaceholders_->onRestore = [weak](const AwayPlaceholder& placeholder) {
        auto controller = weak.lock();
        if (!controller) return;
        if (placeholder.reason == AwayPlaceholder::Reason::fullScreen) {
            controller->axQueue_->async([windowSystem = controller->services_.windowSystem,
                                         id = placeholder.windowID] { windowSystem->focus(id); });
            return;
        }
        controller->handle(
            IPCRequest{makeUUID(), commands::RestoreMinimized{placeholder.windowID}});
    };

    if (!services_.chrome) {
        auto presenter = std::make_shared<OverlayPresenter>(overlays, tabBars_, awayPlaceholders_);
        // The effect execution reads the pass under the model lock on any thread.
        std::lock_guard guard(lock_);
        services_.chrome = presenter;
    }
    services_.chrome->present(OverlayFrame::make(lockedState()));
}

}  // namespace orvane
