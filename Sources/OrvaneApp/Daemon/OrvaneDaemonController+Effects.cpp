#include <mutex>

#include "Chrome/ChromePass.h"
#include "Daemon/Effects/EffectExecutor.h"
#include "Daemon/Model/ModelStore.h"
#include "Daemon/OrvaneDaemonController.h"
#include "Swipe/InteractiveSwipeController.h"

namespace orvane {

std::optional<std::string> OrvaneDaemonController::execute(
    const std::vector<SideEffect>& effects, const std::optional<WorkspaceLanding>& landing) {
    return effects_->execute(effects, landing);
}

EffectSinks OrvaneDaemonController::effectSinks() {
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    return EffectSinks{.platform = services_.platform,
                       .model = *model_,
                       .axQueue = *axQueue_,
                       .mover = services_.mover,
                       .windowSystem = services_.windowSystem,
                       .parking = services_.parking,
                       .savedWorkspaces = *savedStore_,
                       .layoutHistory = *layoutHistory_,
                       .headless = configuration_.headless,
                       .owner = weak,
                       .beginFocusTransition =
                           [weak](std::optional<uint32_t> expectedFocus,
                                  std::optional<int32_t> frontmost, double duration) {
                               if (auto controller = weak.lock())
                                   controller->beginFocusTransition(expectedFocus, frontmost,
                                                                    duration);
                           },
                       .buriedWindows = [weak]() -> std::shared_ptr<BuriedWindowGuard> {
                           auto controller = weak.lock();
                           if (!controller) return nullptr;
                           std::lock_guard guard(controller->buriedWindowsLock_);
                           return controller->buriedWindows_;
                       },
                       .scheduleLiveSync =
                           [weak](double seconds) {
                               if (auto controller = weak.lock())
                                   controller->scheduleLiveSync(seconds);
                           },
                       .send =
                           [weak](OrvaneCommand command) {
                               if (auto controller = weak.lock())
                                   controller->requests().send(std::move(command));
                           },
                       .chrome = [weak]() -> std::shared_ptr<ChromePass> {
                           auto controller = weak.lock();
                           return controller ? controller->services_.chrome : nullptr;
                       },
                       .presentFloating =
                           [weak](const std::string& displayUUID) {
                               if (auto controller = weak.lock())
                                   controller->presentFloating(displayUUID);
                           },
                       .centre =
                           [weak](uint32_t windowID) {
                               if (auto controller = weak.lock()) controller->centre(windowID);
                           },
                       .keepWorkspaces =
                           [weak](std::set<std::string> workspaceIDs) {
                               auto controller = weak.lock();
                               if (!controller || !controller->swipeController_) return;
                               controller->swipeController_->cache.keepWorkspaces(workspaceIDs);
                               controller->swipeController_->modelChanged();
                           }};
}

}  // namespace orvane
