#include "AppServices.h"
#include "Daemon/OrvaneDaemonController.h"
#include "Diagnostics/InputTrace.h"
#include "Settings/Store/SystemGestureSettings.h"
#include "Shortcuts/HotkeyManager.h"
#include "Shortcuts/ShortcutPreferences.h"
#include "Support/UUIDSource.h"
#include "TabBars/TabBarOverlayManager.h"

namespace orvane {

namespace {

/// When the tab bars are placed again after one screen change: the screens settle over a
/// few seconds (a dock sends several changes), so one re-placement is never enough.
constexpr double screenChangeReplacements[] = {0, 0.6, 1.5, 3.0};

}  // namespace

void OrvaneDaemonController::step(const char* name, void (OrvaneDaemonController::*body)()) {
    startupLog_.emplace_back(name);
    (this->*body)();
}

void OrvaneDaemonController::startInterface() {
    step("accessMonitor", &OrvaneDaemonController::startAccessMonitor);
    step("hotkeys", &OrvaneDaemonController::startHotkeys);
    // Both closures run once the main loop turns, the first always before the second;
    // the socket answers meanwhile, and finds the interface fields still null.
    startupLog_.emplace_back("postStageClosure");
    onMain([](OrvaneDaemonController& controller) { controller.startStageServices(); });
    startupLog_.emplace_back("observeScreenParameters");
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    screenParameters_ = services_.platform.workspace.observe(
        platform::SystemEvent::screenParametersDidChange, [weak](const platform::WorkspaceNote&) {
            if (auto controller = weak.lock()) controller->screenParametersChanged();
        });
    startupLog_.emplace_back("postOverlaysClosure");
    onMain([resuming = configuration_.resuming](OrvaneDaemonController& controller) {
        controller.startOverlayServices(resuming);
    });
}

void OrvaneDaemonController::screenParametersChanged() {
    InputTrace::shared().log([] { return std::string("screen parameters changed"); });
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    Scheduler& main = services_.platform.runtime.mainQueue();
    // Independent runs: a later change adds its own and cancels none of these.
    for (double seconds : screenChangeReplacements) {
        main.asyncAfter(delayFromSeconds(seconds), [weak] {
            auto controller = weak.lock();
            if (controller && controller->tabBars_)
                controller->tabBars_->replaceAfterScreenChange();
        });
    }
}

bool OrvaneDaemonController::hasWorkspace(const std::string& workspaceID) const {
    for (const auto& workspace : publishedState().workspaces)
        if (workspace.id == workspaceID) return true;
    return false;
}

bool OrvaneDaemonController::hasWorkspace(const std::weak_ptr<OrvaneDaemonController>& controller,
                                          const std::string& workspaceID) {
    auto strong = controller.lock();
    return strong && strong->hasWorkspace(workspaceID);
}

bool OrvaneDaemonController::interfaceHasInput() const {
    const platform::Platform& platform = services_.platform;
    return overlays_ && platform.monitors && platform.pointer && platform.cursors;
}

// Shutdown stops the hot-key tap after the zoom-button interceptor.
void OrvaneDaemonController::startHotkeys() {
    platform::Platform& platform = services_.platform;
    if (!platform.eventTaps) return;
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    auto appServices = appServices_;
    ShortcutPreferences* preferences = &appServices->shortcutPreferences();
    hotkeys_ = std::make_unique<HotkeyManager>(
        HotkeyManager::Services{platform.ax,
                                *platform.eventTaps,
                                platform.runtime.mainQueue(),
                                [&runtime = platform.runtime] { return runtime.onMainThread(); },
                                [weak](std::function<void()> invalidate) -> std::uint64_t {
                                    auto controller = weak.lock();
                                    return controller ? controller->managementAccess_.registerPort(
                                                            std::move(invalidate))
                                                      : 0;
                                },
                                [weak](std::uint64_t id) {
                                    if (auto controller = weak.lock())
                                        controller->managementAccess_.unregisterPort(id);
                                },
                                [appServices, preferences](std::function<void()> changed) {
                                    return preferences->observe(std::move(changed));
                                },
                                {}},
        [appServices, preferences]() -> const KeyboardBindings& { return preferences->bindings(); },
        [weak](const std::string& workspaceID) { return hasWorkspace(weak, workspaceID); },
        [weak](const OrvaneCommand& command) {
            if (auto controller = weak.lock()) controller->handle(IPCRequest{makeUUID(), command});
        });
    hotkeys_->start();
}

void OrvaneDaemonController::stopHotkeys() {
    if (hotkeys_) hotkeys_->stop();
}

// The system's gesture preferences are taken over in the second closure's gesture step and
// given back here at shutdown, before the native tiling setting: this waits for every toggle
// submitted before and for the system's refresh.
void OrvaneDaemonController::restoreGesturePreferences() {
    systemGestures_->shutdown();
}

}  // namespace orvane
