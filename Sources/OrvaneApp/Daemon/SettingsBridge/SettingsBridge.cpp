/*
 * Connects the settings window to the rest of the program through `port_`. The panel is built
 * once, by whichever comes first of the delayed preparation and a request to show it, and not
 * before the overlay services exist. The panel's model calls back through a weak reference:
 * `settingsSnapshot` gathers what the pages display, and the other actions turn the user's choices
 * into commands or calls on the voice and hotkey controllers. Those controllers may be absent, so
 * they are fetched from the port at each use and tested for null.
 */
#include "Daemon/SettingsBridge/SettingsBridge.h"

#include "AppServices.h"
#include "Assistants/AIIntegrations.h"
#include "Daemon/ParakeetDescription.h"
#include "Diagnostics/InputTrace.h"
#include "Menus/LocalizedNameOrder.h"
#include "Protocol/OrvanePaths.h"
#include "Settings/AppPins/AppPinsWindowController.h"
#include "Settings/SettingsModel.h"
#include "Settings/SettingsPanel.h"
#include "Shortcuts/HotkeyManager.h"
#include "TabBars/OverlayServices.h"
#include "Voice/MicrophoneRanking.h"
#include "Voice/Microphones.h"
#include "Voice/VoiceController.h"

namespace orvane {

namespace {

/// How long after the interface's start-up the settings window is prepared: once the
/// start-up's cover and first layout are over.
constexpr double settingsPreparationDelay = 2.0;

}  // namespace

SettingsBridge::SettingsBridge(SettingsBridgePort port, platform::Platform& platform,
                               std::shared_ptr<AppServices> appServices)
    : port_(std::move(port)), platform_(platform), appServices_(std::move(appServices)) {}

SettingsBridge::~SettingsBridge() = default;

// Call this once a shared pointer owns the bridge: before that `weak_from_this` is empty, and the
// delayed task and the observer would do nothing.
void SettingsBridge::connect() {
    std::weak_ptr<SettingsBridge> weak = weak_from_this();
    platform_.runtime.mainQueue().asyncAfter(delayFromSeconds(settingsPreparationDelay), [weak] {
        if (auto self = weak.lock()) self->prepare();
    });
    // A debug hook, as the stage's: only while tracing input.
    if (!InputTrace::shared().isOn()) return;
    sectionNote_ = platform_.workspace.observeDistributed(
        "com.kelvora.orvane.debug.settings-section",
        [weak, &runtime = platform_.runtime](const auto& note) {
            if (!weak.lock()) return;
            // A note without an object names no section, and the window is then shown without a
            // particular one.
            const auto section =
                note.object ? settingsSection(*note.object) : std::optional<SettingsSection>();
            // `show` is posted to the main queue instead of being called from the observer.
            runtime.mainQueue().async([weak, section] {
                if (auto self = weak.lock()) self->show(section);
            });
        });
}

// The overview is hidden even when there are no overlay services and no window can follow.
void SettingsBridge::show(std::optional<SettingsSection> section) {
    port_.hideOverviewFirst();
    if (!port_.overlays()) return;
    make();
    // Not null here: with overlay services present, `make` either found a panel or has just built
    // one.
    settings_->show(section);
}

void SettingsBridge::prepare() {
    // Does nothing while the overlay services are missing; a later `show` then builds the panel.
    make();
    if (settings_) settings_->prepare();
}

void SettingsBridge::make() {
    OverlayServices* overlaysOrNull = port_.overlays();
    // An existing panel is kept, so calling this again is harmless and costs little.
    if (!overlaysOrNull || settings_) return;
    // Made before the model, which is constructed with it. `settingsSnapshot` reads it too and
    // lists no assistants while it is null.
    if (!integrations_)
        integrations_ = std::make_unique<AIIntegrations>(AssistantEnvironment::current());
    platform::SpeechModelLibrary* models = platform_.speechModels;
    auto model = std::make_unique<SettingsModel>(platform_.preferences, *integrations_, [models] {
        return ParakeetEngine::bothModelSetsOnDisk(models);
    });
    // Weak, because the bridge owns the panel and the panel its model; a strong reference back
    // would keep all three alive for good.
    model->setActions(std::weak_ptr<SettingsActions>(shared_from_this()));
    model->services = {appServices_ ? &appServices_->shortcutPreferences() : nullptr,
                       &platform_.workspace, &platform_.screenCapture, platform_.pasteboard,
                       OrvanePaths::appVersion()};
    OverlayServices& overlays = *overlaysOrNull;
    // May be null: the page then gets default picker surroundings and no icons.
    AppPinsWindowController* appPins = port_.appPins();
    std::weak_ptr<SettingsBridge> weak = weak_from_this();
    // Takes raw pointers into the overlay services, which therefore have to outlive the model. The
    // two callbacks hold the bridge weakly instead.
    model->pageServices = {
        &overlays.runtime, &overlays.animator, overlays.text.get(),
        [weak](const platform::Alert& alert) {
            // With the bridge gone no alert can be shown, so the answer is a code other than the
            // first button's and is not mistaken for that choice.
            auto self = weak.lock();
            return self ? self->platform_.ui.runModalAlert(alert)
                        : platform::alertFirstButtonReturn + 1;
        },
        [weak](const std::filesystem::path& path) {
            if (auto self = weak.lock())
                self->platform_.workspace.revealInFileViewer({path.string()});
        },
        // The Floating Apps page shares the App Pins window's picker and icons.
        appPins ? appPins->pickerSurroundings() : HostedAppPicker::Surroundings(),
        appPins ? &appPins->icons() : nullptr, &overlays.symbols};
    model->pageServices.gestures = port_.systemGestures();
    // The model is moved into the panel here, so its actions and services have to be set above
    // this point.
    settings_ = std::make_shared<SettingsPanel>(
        SettingsPanel::Services{overlays.runtime, overlays.windowHost, platform_.displays,
                                overlays.animator, overlays.theme, *overlays.text, overlays.symbols,
                                OrvanePaths::appVersion(), overlays.menus, platform_.pasteboard},
        std::move(model));
}

// Not a pure read: it also starts or stops the hotkeys when the Accessibility permission has
// changed since the last look.
SettingsSnapshot SettingsBridge::settingsSnapshot() {
    platform::Platform& platform = platform_;
    // One copy of the state serves the whole snapshot, so displays, pins and floating apps agree
    // with one another.
    const OrvaneState state = port_.publishedState();
    SettingsSnapshot snapshot;
    snapshot.accessibility = port_.accessibilityTrusted();
    HotkeyManager* hotkeys = port_.hotkeys();
    if (hotkeys && hotkeys->lastPermission != snapshot.accessibility) {
        // Recorded before the start, so a permission going from false to true starts the hotkeys
        // once here; the next snapshot sees no change and does not repeat a start that failed.
        // `settingsRetryShortcuts` is the way to try again.
        hotkeys->lastPermission = snapshot.accessibility;
        if (snapshot.accessibility)
            (void)hotkeys->start();
        else
            hotkeys->stop();
    }
    // Read after the start or stop above, so it reports the outcome of that change.
    snapshot.shortcutsReady = hotkeys && hotkeys->isRunning();
    snapshot.screenRecording = platform.screenCapture.preflightAccess();

    const std::optional<DisplayLayouts> shown = state.shownLayouts();
    for (const auto& display : state.displays) {
        // Stays false when no layouts are shown or this display is not among them.
        bool tiled = false;
        if (shown)
            if (auto it = shown->find(display.uuid); it != shown->end())
                tiled = it->second.mode == DisplayMode::tiled;
        snapshot.displays.push_back(
            {display.uuid, display.name, tiled, state.pinnedDisplayUUIDs.contains(display.uuid)});
    }

    VoiceController* voice = port_.voiceController();
    // Without a voice controller a default status is described instead.
    const ParakeetEngine::Status status =
        voice ? voice->parakeetStatus() : ParakeetEngine::Status{};
    platform::SpeechModelLibrary* models = platform.speechModels;
    snapshot.parakeetStatus = parakeetDescription(
        status, [models] { return ParakeetEngine::bothModelSetsOnDisk(models); });

    // These two choices are offered even when there is no audio device service.
    snapshot.microphones = {
        {"", "Automatic: Fastest"},
        {std::string(MicrophoneRanking::systemDefaultChoice), "System Default"}};
    // Remains the answer when there is no audio device service or no current microphone is found.
    snapshot.microphoneInUse = "System Default";
    if (platform.audioDevices) {
        // Read once: listing ALSA's devices takes milliseconds.
        const auto inputs = Microphones::all(*platform.audioDevices);
        for (const auto& device : inputs) {
            // Devices of this kind are left out of the choices, but `Microphones::current` below
            // still gets the whole list.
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

    if (integrations_)
        for (const auto& client : integrations_->detectedClients())
            snapshot.assistants.push_back(
                {client.id, client.name, integrations_->isConnected(client)});

    const auto& floating = state.floatingApps();
    std::vector<std::string> names;
    // Filled in the order of `floating`, so an index into one is valid for the other. Were the
    // names "Beta" and "Alpha", an alphabetical order would give 1, 0 and the apps would be added
    // in that sequence.
    names.reserve(floating.size());
    for (const auto& app : floating) names.push_back(app.appName);
    for (std::size_t index : LocalizedNameOrder::order(names)) {
        const auto& app = floating[index];
        snapshot.floatingApps.push_back(
            {app.bundleID, app.appName, platform.workspace.applicationPath(app.bundleID)});
    }
    return snapshot;
}

void SettingsBridge::settingsSetDisplayTiled(const std::string& displayUUID, bool tiled) {
    (void)port_.send(
        commands::SetDisplayMode{displayUUID, tiled ? DisplayMode::tiled : DisplayMode::floating});
}

void SettingsBridge::settingsSetDisplayPinned(const std::string& displayUUID, bool pinned) {
    (void)port_.send(commands::PinDisplay{displayUUID, pinned});
}

void SettingsBridge::settingsShowAppPins() {
    // Hidden before the window is asked for, in the same order as in `show`.
    port_.hideOverviewFirst();
    port_.showAppPins();
}

void SettingsBridge::settingsRetryShortcuts() {
    // Starts the hotkeys without comparing permissions, unlike the snapshot, and leaves
    // `lastPermission` as it is.
    if (HotkeyManager* hotkeys = port_.hotkeys()) (void)hotkeys->start();
}

void SettingsBridge::showVoiceWords() {
    port_.showVoiceWords();
}

void SettingsBridge::settingsTestMicrophone() {
    // Without a voice controller the request is dropped.
    if (VoiceController* voice = port_.voiceController()) voice->testMicrophone();
}

void SettingsBridge::settingsUseRecognizer(VoiceRecognizer recognizer) {
    if (VoiceController* voice = port_.voiceController()) voice->useRecognizer(recognizer);
}

void SettingsBridge::settingsSetFloating(const std::string& bundleID, const std::string& name,
                                         bool floating) {
    const OrvaneCommand command = commands::SetAppFloating{bundleID, name, floating};
    // With an acting window the command is handed to the animated transition along with that
    // window, and is not sent here as well. Without one it goes straight to the port.
    if (std::optional<uint32_t> window = port_.actingWindowID(bundleID))
        port_.animateTransition(command, *window);
    else
        (void)port_.send(command);
}

}  // namespace orvane
