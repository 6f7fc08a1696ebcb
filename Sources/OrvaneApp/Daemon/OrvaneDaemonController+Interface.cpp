#include "AppServices.h"
#include "Daemon/Interface/InterfaceStartup.h"
#include "Daemon/OrvaneDaemonControllerParts.h"
#include "Diagnostics/InputTrace.h"
#include "Diagnostics/Perf.h"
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

void OrvaneDaemonController::startInterface() {
    using Phase = InterfaceStartup::Phase;
    using Self = OrvaneDaemonController;
    auto run = [this](void (Self::*body)()) { return [this, body] { (this->*body)(); }; };
    // Both closures run once the main loop turns, the first always before the second; the
    // socket answers meanwhile, and finds the interface fields still null.
    auto post = [this](Phase phase, const char* measure) {
        return [this, phase, measure] {
            onMain([phase, measure](Self& controller) {
                Perf::measure(measure, [&] { controller.parts_->startup->run(phase); });
            });
        };
    };
    std::vector<InterfaceStartup::Step> steps{
        // The initialiser's tail, after the READY line.
        {Phase::ready, "accessMonitor", run(&Self::startAccessMonitor)},
        {Phase::ready, "hotkeys", run(&Self::startHotkeys)},
        {Phase::ready, "postStageClosure", post(Phase::stage, "StartStage")},
        {Phase::ready, "observeScreenParameters", run(&Self::observeScreenParameters)},
        {Phase::ready, "postOverlaysClosure", post(Phase::overlays, "StartOverlays")},
        // The first closure: voice, the centre stage with its animator and resize handles,
        // the palette and the talk key's toggle of it.
        {Phase::stage, "voice", run(&Self::startVoice)},
        {Phase::stage, "centerStage", run(&Self::startCenterStage)},
        {Phase::stage, "centerAnimator", run(&Self::startCenterAnimator)},
        {Phase::stage, "centerResizeHandles", run(&Self::startCenterResizeHandles)},
        {Phase::stage, "palette", run(&Self::startPalette)},
        {Phase::stage, "talkKeyToggle", run(&Self::connectTalkKeyToPalette)},
        // The second: the overlays, input watchers and menus, then the window events and the
        // first retile under the start-up cover.
        {Phase::overlays, "tabBars", run(&Self::startTabBars)},
        {Phase::overlays, "newTab", run(&Self::connectNewTab)},
        {Phase::overlays, "closeGroup", run(&Self::connectCloseGroup)},
        {Phase::overlays, "tabContextMenu", run(&Self::wireTabContextMenu)},
        {Phase::overlays, "awayPlaceholders", run(&Self::startAwayPlaceholders)},
        {Phase::overlays, "buriedWindows", run(&Self::startBuriedWindowGuard)},
        {Phase::overlays, "appPins", run(&Self::startAppPins)},
        {Phase::overlays, "swipe", run(&Self::startSwipe)},
        {Phase::overlays, "multitouch", run(&Self::startMultitouch)},
        {Phase::overlays, "inputGuard", run(&Self::startInputGuard)},
        {Phase::overlays, "systemGestures", run(&Self::startSystemGestures)},
        {Phase::overlays, "overview", run(&Self::startOverview)},
        {Phase::overlays, "dragSnap", run(&Self::startDragSnap)},
        {Phase::overlays, "edgeGuards", run(&Self::startEdgeGuards)},
        {Phase::overlays, "backgroundCursor", run(&Self::startBackgroundCursor)},
        {Phase::overlays, "zoomButton", run(&Self::startZoomButtonInterceptor)},
        {Phase::overlays, "centredDragLock", run(&Self::startCentredDragLock)},
        {Phase::overlays, "chromePass", run(&Self::startChromePass)},
        {Phase::overlays, "nativeTilingGuard", run(&Self::engageNativeTilingGuard)},
        {Phase::overlays, "menuBar", run(&Self::setupMenuBar)},
        {Phase::overlays, "unhideApps", [this] { parts_->desktop->unhideAppsAtLaunch(); }},
        {Phase::overlays, "windowEvents", run(&Self::startWindowEvents)},
        {Phase::overlays, "firstRetile", run(&Self::retileAtStart)},
    };
    // A resumed start leaves hidden applications hidden: they were hidden under the paused
    // menu, by the user.
    if (parts_->configuration.resuming)
        std::erase_if(steps, [](const InterfaceStartup::Step& step) {
            return std::string_view(step.name) == "unhideApps";
        });
    parts_->startup->use(std::move(steps));
    parts_->startup->run(Phase::ready);
}

void OrvaneDaemonController::observeScreenParameters() {
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    parts_->startup->screenParameters = parts_->services.platform.workspace.observe(
        platform::SystemEvent::screenParametersDidChange, [weak](const platform::WorkspaceNote&) {
            if (auto controller = weak.lock()) controller->screenParametersChanged();
        });
}

void OrvaneDaemonController::screenParametersChanged() {
    InputTrace::shared().log([] { return std::string("screen parameters changed"); });
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    Scheduler& main = parts_->services.platform.runtime.mainQueue();
    // Independent runs: a later change adds its own and cancels none of these.
    for (double seconds : screenChangeReplacements) {
        main.asyncAfter(delayFromSeconds(seconds), [weak] {
            auto controller = weak.lock();
            if (controller && controller->parts_->tabBars)
                controller->parts_->tabBars->replaceAfterScreenChange();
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

const std::vector<std::string>& OrvaneDaemonController::startupLog() const {
    return parts_->startup->log();
}

GreenButtonInterceptor* OrvaneDaemonController::greenButtonInterceptor() const {
    return parts_->startup->greenButton.get();
}

OverviewController* OrvaneDaemonController::overviewController() const {
    return parts_->startup->overviewController.get();
}

std::shared_ptr<AwayPlaceholderManager> OrvaneDaemonController::awayPlaceholders() const {
    return parts_->startup->awayPlaceholders;
}

VoiceWordsWindowController* OrvaneDaemonController::voiceWordsWindow() const {
    return parts_->startup->voiceWordsWindow.get();
}

MultitouchGestureMonitor* OrvaneDaemonController::multitouch() const {
    return parts_->startup->multitouch.get();
}

FourFingerInputGuard* OrvaneDaemonController::inputGuard() const {
    return parts_->startup->inputGuard.get();
}

bool OrvaneDaemonController::interfaceHasInput() const {
    const platform::Platform& platform = parts_->services.platform;
    return parts_->overlays && platform.monitors && platform.pointer && platform.cursors;
}

// Shutdown stops the hot-key tap after the zoom-button interceptor.
void OrvaneDaemonController::startHotkeys() {
    platform::Platform& platform = parts_->services.platform;
    if (!platform.eventTaps) return;
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    auto appServices = parts_->appServices;
    ShortcutPreferences* preferences = &appServices->shortcutPreferences();
    parts_->hotkeys = std::make_unique<HotkeyManager>(
        HotkeyManager::Services{platform.ax,
                                *platform.eventTaps,
                                platform.runtime.mainQueue(),
                                [&runtime = platform.runtime] { return runtime.onMainThread(); },
                                [weak](std::function<void()> invalidate) -> std::uint64_t {
                                    auto controller = weak.lock();
                                    return controller
                                               ? controller->parts_->managementAccess.registerPort(
                                                     std::move(invalidate))
                                               : 0;
                                },
                                [weak](std::uint64_t id) {
                                    if (auto controller = weak.lock())
                                        controller->parts_->managementAccess.unregisterPort(id);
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
    parts_->hotkeys->start();
}

void OrvaneDaemonController::stopHotkeys() {
    if (parts_->hotkeys) parts_->hotkeys->stop();
}

// The system's gesture preferences are taken over in the second closure's gesture step and
// given back here at shutdown, before the native tiling setting: this waits for every toggle
// submitted before and for the system's refresh.
void OrvaneDaemonController::restoreGesturePreferences() {
    parts_->systemGestures->shutdown();
}

}  // namespace orvane
