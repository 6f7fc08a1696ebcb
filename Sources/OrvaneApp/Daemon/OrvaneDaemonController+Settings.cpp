#include "AppServices.h"
#include "Assistants/AIIntegrations.h"
#include "Daemon/OrvaneDaemonController.h"
#include "Daemon/ParakeetDescription.h"
#include "Diagnostics/InputTrace.h"
#include "Menus/LocalizedNameOrder.h"
#include "Protocol/OrvanePaths.h"
#include "Settings/AppPins/AppPinsWindowController.h"
#include "Settings/SettingsModel.h"
#include "Settings/SettingsPanel.h"
#include "Shortcuts/HotkeyManager.h"
#include "Support/UUIDSource.h"
#include "TabBars/OverlayServices.h"
#include "Voice/MicrophoneRanking.h"
#include "Voice/Microphones.h"
#include "Voice/VoiceController.h"
#include "Windows/WindowSystem.h"

namespace orvane {

namespace {

/// How long after the interface's start-up the settings window is prepared: once the
/// start-up's cover and first layout are over.
constexpr double settingsPreparationDelay = 2.0;

}  // namespace

void OrvaneDaemonController::connectSettings() {
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    menuServices_.showSettings = [weak](std::optional<std::string> section) {
        auto controller = weak.lock();
        if (!controller) return;
        controller->showSettings(section ? settingsSection(*section) : std::nullopt);
    };
    services_.platform.runtime.mainQueue().asyncAfter(delayFromSeconds(settingsPreparationDelay),
                                                      [weak] {
                                                          if (auto controller = weak.lock())
                                                              controller->prepareSettings();
                                                      });
    // A debug hook, as the stage's: only while tracing input.
    if (!InputTrace::shared().isOn()) return;
    settingsSectionNote_ = services_.platform.workspace.observeDistributed(
        "com.kelvora.orvane.debug.settings-section", [weak](const auto& note) {
            auto controller = weak.lock();
            if (!controller) return;
            const auto section =
                note.object ? settingsSection(*note.object) : std::optional<SettingsSection>();
            controller->onMain(
                [section](OrvaneDaemonController& self) { self.showSettings(section); });
        });
}

void OrvaneDaemonController::showSettings(std::optional<SettingsSection> section) {
    hideOverviewFirst();
    if (!overlays_) return;
    makeSettings();
    settings_->show(section);
}

void OrvaneDaemonController::prepareSettings() {
    makeSettings();
    if (settings_) settings_->prepare();
}

void OrvaneDaemonController::makeSettings() {
    if (!overlays_) return;
    if (!settings_) {
        if (!settingsIntegrations_)
            settingsIntegrations_ =
                std::make_unique<AIIntegrations>(AssistantEnvironment::current());
        platform::SpeechModelLibrary* models = services_.platform.speechModels;
        auto model = std::make_unique<SettingsModel>(
            services_.platform.preferences, *settingsIntegrations_,
            [models] { return ParakeetEngine::bothModelSetsOnDisk(models); });
        model->setActions(std::weak_ptr<SettingsActions>(shared_from_this()));
        model->services = {appServices_ ? &appServices_->shortcutPreferences() : nullptr,
                           &services_.platform.workspace, &services_.platform.screenCapture,
                           services_.platform.pasteboard, OrvanePaths::appVersion()};
        OverlayServices& overlays = *overlays_;
        model->pageServices = {
            &overlays.runtime, &overlays.animator, overlays.text.get(),
            [weak = weak_from_this()](const platform::Alert& alert) {
                auto controller = weak.lock();
                return controller ? controller->services_.platform.ui.runModalAlert(alert)
                                  : platform::alertFirstButtonReturn + 1;
            },
            [weak = weak_from_this()](const std::filesystem::path& path) {
                if (auto controller = weak.lock())
                    controller->services_.platform.workspace.revealInFileViewer({path.string()});
            },
            // The Floating Apps page shares the App Pins window's picker and icons.
            appPins() ? appPins()->pickerSurroundings() : HostedAppPicker::Surroundings(),
            appPins() ? &appPins()->icons() : nullptr, &overlays.symbols};
        model->pageServices.gestures = systemGestures_.get();
        settings_ = std::make_shared<SettingsPanel>(
            SettingsPanel::Services{overlays.runtime, overlays.windowHost,
                                    services_.platform.displays, overlays.animator, overlays.theme,
                                    *overlays.text, overlays.symbols, OrvanePaths::appVersion(),
                                    overlays.menus, services_.platform.pasteboard},
            std::move(model));
    }
}

SettingsSnapshot OrvaneDaemonController::settingsSnapshot() {
    platform::Platform& platform = services_.platform;
    const OrvaneState state = publishedState();
    SettingsSnapshot snapshot;
    snapshot.accessibility = services_.windowSystem->isAccessibilityTrusted();
    if (hotkeys_ && hotkeys_->lastPermission != snapshot.accessibility) {
        hotkeys_->lastPermission = snapshot.accessibility;
        if (snapshot.accessibility)
            (void)hotkeys_->start();
        else
            hotkeys_->stop();
    }
    snapshot.shortcutsReady = hotkeys_ && hotkeys_->isRunning();
    snapshot.screenRecording = platform.screenCapture.preflightAccess();

    const std::optional<DisplayLayouts> shown = state.shownLayouts();
    for (const auto& display : state.displays) {
        bool tiled = false;
        if (shown)
            if (auto it = shown->find(display.uuid); it != shown->end())
                tiled = it->second.mode == DisplayMode::tiled;
        snapshot.displays.push_back(
            {display.uuid, display.name, tiled, state.pinnedDisplayUUIDs.contains(display.uuid)});
    }

    const ParakeetEngine::Status status =
        voiceController_ ? voiceController_->parakeetStatus() : ParakeetEngine::Status{};
    platform::SpeechModelLibrary* models = platform.speechModels;
    snapshot.parakeetStatus = parakeetDescription(
        status, [models] { return ParakeetEngine::bothModelSetsOnDisk(models); });

    snapshot.microphones = {
        {"", "Automatic: Fastest"},
        {std::string(MicrophoneRanking::systemDefaultChoice), "System Default"}};
    snapshot.microphoneInUse = "System Default";
    if (platform.audioDevices) {
        // Read once: listing ALSA's devices takes milliseconds.
        const auto inputs = Microphones::all(*platform.audioDevices);
        for (const auto& device : inputs) {
            if (device.transport == MicrophoneTransport::other) continue;
            snapshot.microphones.push_back(
                {device.uid, device.transport == MicrophoneTransport::wireless
                                 ? device.name + " (slower to start)"
                                 : device.name});
        }
        if (auto current =
                Microphones::current(inputs, *platform.audioDevices, platform.preferences))
            snapshot.microphoneInUse = current->name;
    }

    if (settingsIntegrations_)
        for (const auto& client : settingsIntegrations_->detectedClients())
            snapshot.assistants.push_back(
                {client.id, client.name, settingsIntegrations_->isConnected(client)});

    const auto& floating = state.floatingApps();
    std::vector<std::string> names;
    names.reserve(floating.size());
    for (const auto& app : floating) names.push_back(app.appName);
    for (std::size_t index : LocalizedNameOrder::order(names)) {
        const auto& app = floating[index];
        snapshot.floatingApps.push_back(
            {app.bundleID, app.appName, platform.workspace.applicationPath(app.bundleID)});
    }
    return snapshot;
}

void OrvaneDaemonController::settingsSetDisplayTiled(const std::string& displayUUID, bool tiled) {
    handle(IPCRequest{
        makeUUID(),
        commands::SetDisplayMode{displayUUID, tiled ? DisplayMode::tiled : DisplayMode::floating}});
}

void OrvaneDaemonController::settingsSetDisplayPinned(const std::string& displayUUID, bool pinned) {
    handle(IPCRequest{makeUUID(), commands::PinDisplay{displayUUID, pinned}});
}

void OrvaneDaemonController::settingsShowAppPins() {
    hideOverviewFirst();
    if (menuServices_.showAppPins) menuServices_.showAppPins();
}

void OrvaneDaemonController::settingsRetryShortcuts() {
    if (hotkeys_) (void)hotkeys_->start();
}

void OrvaneDaemonController::settingsTestMicrophone() {
    if (voiceController_) voiceController_->testMicrophone();
}

void OrvaneDaemonController::settingsUseRecognizer(VoiceRecognizer recognizer) {
    if (voiceController_) voiceController_->useRecognizer(recognizer);
}

void OrvaneDaemonController::settingsSetFloating(const std::string& bundleID,
                                                 const std::string& name, bool floating) {
    const OrvaneCommand command = commands::SetAppFloating{bundleID, name, floating};
    if (std::optional<uint32_t> window = actingWindowID(bundleID))
        animateTransition(command, *window, nullptr);
    else
        handle(IPCRequest{makeUUID(), command});
}

}  // namespace orvane
