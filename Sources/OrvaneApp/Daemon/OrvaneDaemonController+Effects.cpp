/*
 * Supplies the effect executor with everything it acts on, and passes effect lists from the
 * controller to it. Fixed collaborators go in directly, while whatever belongs to the controller's
 * other parts is reached through callbacks. These hold the controller weakly: once it is gone,
 * actions do nothing and lookups return null.
 */
#include <mutex>

#include "Chrome/ChromePass.h"
#include "Daemon/Effects/EffectExecutor.h"
#include "Daemon/Model/ModelStore.h"
#include "Daemon/OrvaneDaemonControllerParts.h"
#include "Swipe/InteractiveSwipeController.h"

namespace orvane {

std::optional<std::string> OrvaneDaemonController::execute(
    const std::vector<SideEffect>& effects, const std::optional<WorkspaceLanding>& landing) {
    return parts_->effects->execute(effects, landing);
}

// The model, accessibility queue, saved workspaces and layout history are dereferenced while the
// sinks are built, so they must exist before this is called. The designated initialisers must also
// keep the order in which EffectSinks declares its members, or the code does not compile.
EffectSinks OrvaneDaemonController::effectSinks() {
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    return EffectSinks{
        .platform = parts_->services.platform,
        .model = *parts_->model,
        .axQueue = *parts_->axQueue,
        .mover = parts_->services.mover,
        .windowSystem = parts_->services.windowSystem,
        .parking = parts_->services.parking,
        .savedWorkspaces = *parts_->savedStore,
        .layoutHistory = *parts_->layoutHistory,
        .headless = parts_->configuration.headless,
        .owner = weak,
        .beginFocusTransition =
            [weak](std::optional<uint32_t> expectedFocus, std::optional<int32_t> frontmost,
                   double duration) {
                if (auto controller = weak.lock())
                    controller->beginFocusTransition(expectedFocus, frontmost, duration);
            },
        .buriedWindows = [weak]() -> std::shared_ptr<BuriedWindowGuard> {
            auto controller = weak.lock();
            if (!controller) return nullptr;
            // The lock covers only reading the pointer. The shared_ptr handed back keeps the guard
            // object alive after the lock is released, even if the controller replaces its own in
            // the meantime.
            std::lock_guard guard(controller->parts_->buriedWindowsLock);
            return controller->parts_->buriedWindows;
        },
        .scheduleLiveSync =
            [weak](double seconds) {
                if (auto controller = weak.lock()) controller->desktop().scheduleLiveSync(seconds);
            },
        .send =
            [weak](OrvaneCommand command) {
                if (auto controller = weak.lock()) controller->requests().send(std::move(command));
            },
        .chrome = [weak]() -> std::shared_ptr<ChromePass> {
            auto controller = weak.lock();
            return controller ? controller->parts_->services.chrome : nullptr;
        },
        .presentFloating =
            [weak](const std::string& displayUUID) {
                if (auto controller = weak.lock())
                    controller->stageControl().presentFloating(displayUUID);
            },
        .centre =
            [weak](uint32_t windowID) {
                if (auto controller = weak.lock()) controller->stageControl().centre(windowID);
            },
        .keepWorkspaces =
            [weak](std::set<std::string> workspaceIDs) {
                auto controller = weak.lock();
                if (!controller || !controller->parts_->swipeController) return;
                // The cache is cut down to the kept workspaces first, so modelChanged() runs
                // against the reduced cache.
                controller->parts_->swipeController->cache.keepWorkspaces(workspaceIDs);
                controller->parts_->swipeController->modelChanged();
            }};
}

}  // namespace orvane
