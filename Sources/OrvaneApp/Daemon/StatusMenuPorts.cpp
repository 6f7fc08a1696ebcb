/*
 * Builds the set of closures through which the layouts menus reach the daemon controller. The
 * closures share no state but a weak pointer to it, which is locked for the length of one call, so
 * a menu left open does not keep the controller alive. Once it is gone, reads answer empty or
 * default values and actions do nothing. Model changes pass through one transaction, either as a
 * ready-made command or as a function from state to reduction.
 */
#include "Daemon/StatusMenuPorts.h"

#include "Daemon/Desktop/DesktopFollower.h"
#include "Daemon/Model/ModelStore.h"
#include "Daemon/OrvaneDaemonController.h"
#include "Persistence/LayoutHistory.h"
#include "Persistence/SavedWorkspaceStore.h"
#include "Support/UUIDSource.h"

namespace orvane {

LayoutsPort makeLayoutsPort(std::weak_ptr<OrvaneDaemonController> controller) {
    using Controller = std::shared_ptr<OrvaneDaemonController>;
    LayoutsPort port;
    port.expired = [controller] { return controller.expired(); };
    // Aliasing pointers: a store is used only while the controller that owns it lives.
    port.savedWorkspaces = [controller]() -> std::shared_ptr<SavedWorkspaceStore> {
        const Controller locked = controller.lock();
        if (!locked) return nullptr;
        // The pointer leads to the store but counts as an owner of the controller, so a caller
        // that keeps it keeps the whole controller alive.
        return {locked, &locked->savedWorkspaces()};
    };
    port.layoutHistory = [controller]() -> std::shared_ptr<LayoutHistory> {
        const Controller locked = controller.lock();
        if (!locked) return nullptr;
        return {locked, &locked->layoutHistory()};
    };
    port.lockedState = [controller] {
        const Controller locked = controller.lock();
        return locked ? locked->lockedState() : OrvaneState{};
    };
    port.send = [controller](OrvaneCommand command) -> std::optional<IPCResponse> {
        const Controller locked = controller.lock();
        if (!locked) return std::nullopt;
        return locked->handle(IPCRequest{makeUUID(), std::move(command)});
    };
    port.promptForText = [controller](const std::string& title, const std::string& message,
                                      const std::string& initial) -> std::optional<std::string> {
        const Controller locked = controller.lock();
        if (!locked) return std::nullopt;
        return locked->promptForText(title, message, initial);
    };
    port.coverWhileReshuffling = [controller](PreparingReason reason) -> std::function<void()> {
        const Controller locked = controller.lock();
        // The caller gets something callable even here, so it can end the cover without testing
        // for an empty function.
        if (!locked) return [] {};
        return locked->coverWhileReshuffling(reason);
    };
    port.changeModel =
        [controller](const LayoutsPort::ModelChange& change) -> std::optional<std::string> {
        const Controller locked = controller.lock();
        if (!locked) return std::nullopt;
        // The refusal check, the change and the commit share one transaction, so the state given
        // to `change` is the one its reduction is committed over. A refusal or an error returns
        // its text before the commit and leaves the model as it was. An empty answer means no
        // error text: it follows a commit, but also a controller that is gone.
        return locked->model().transaction([&](ModelStore& model) -> std::optional<std::string> {
            if (auto refused = model.refusal()) return refused;
            Result<Reduction, std::string> reduction = change(model.state());
            if (!reduction.ok()) return reduction.error();
            model.commit(std::move(reduction).value());
            return std::nullopt;
        });
    };
    port.scheduleReconcile = [controller](double seconds) {
        if (const Controller locked = controller.lock())
            locked->desktop().scheduleReconcile(seconds);
    };
    port.updateTitle = [controller] {
        if (const Controller locked = controller.lock()) locked->updateMenuBarTitle();
    };
    return port;
}

}  // namespace orvane
