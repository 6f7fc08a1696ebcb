#include "Animation/CoverAnimator.h"
#include "Daemon/CheckpointRecovery.h"
#include "Daemon/Interface/InterfaceStartup.h"
#include "Daemon/OrvaneDaemonController.h"
#include "Daemon/PaletteDaemonLink.h"
#include "Daemon/StageControl/StageControl.h"
#include "Diagnostics/HideLevelRequest.h"
#include "Diagnostics/InputTrace.h"
#include "Diagnostics/Perf.h"
#include "Overlays/OpeningIndicator.h"
#include "Overlays/OwnWindowHider.h"
#include "Overlays/WindowHighlight.h"
#include "Palette/CommandPalette.h"
#include "Reducer/WindowSpotlight.h"
#include "Stage/CenterResizeHandles.h"
#include "Stage/CenterStage.h"
#include "Support/UUIDSource.h"
#include "Voice/VoiceController.h"
#include "Voice/VoiceExecutor.h"
#include "Voice/VoiceTextRequest.h"
#include "Voice/VoiceWordsWindowController.h"

namespace orvane {

// The voice controller (made and started here by the voice issues) and the command palette
// (made, built and prewarmed off screen by the palette's issue); the talk key's double tap
// then toggles that palette, holding it weakly.
void OrvaneDaemonController::startVoice() {
    // The one window highlight of the process: voice flashes a window it focused with it.
    if (!overlays_) return;
    startup_->highlight =
        std::make_shared<WindowHighlight>(overlays_->context(services_.platform.displays));
    voiceExecutor_->useHighlight(startup_->highlight);
    connectVoiceWords();
    // The status menu's undo item: the same undo as the socket's, off the main thread (it may
    // wait for closed windows).
    std::weak_ptr<VoiceExecutor> executor = voiceExecutor_;
    menuServices_.holdsVoiceUndo = [executor] {
        auto voice = executor.lock();
        return voice && voice->hasUndo();
    };
    menuServices_.undoVoice = [executor, &runtime = services_.platform.runtime] {
        runtime.globalQueue(QualityOfService::userInitiated).async([executor] {
            if (auto voice = executor.lock())
                VoiceTextRequest::voiceUndoResponse(*voice, makeUUID());
        });
    };
    // Spoken sessions: the talk key, the status panel and the controller, where there are
    // input monitors and microphones.
    platform::Platform& platform = services_.platform;
    if (configuration_.headless || !interfaceHasInput() || !platform.audioDevices ||
        !platform.audioFiles || !platform.speechRecognizer)
        return;
    startup_->voiceHearing = std::make_shared<VoiceHearing>(
        *platform.audioDevices, *platform.audioFiles, *platform.speechRecognizer,
        platform.preferences, InputTrace::shared());
    if (platform.speechModels)
        parakeet_ = ParakeetEngine::make(*platform.speechModels, platform.runtime);
    voiceController_ = VoiceController::make(
        {platform.runtime, *platform.monitors, platform.preferences, platform.displays, *overlays_,
         *startup_->voiceHearing, voiceExecutor_, appServices_->installedApps, parakeet_,
         platform.speechModels});
    voiceController_->start();
}

// The Voice Words window, made on its first opening: it reads the published state (a fresh
// default one once the controller is gone) and sends its commands down the request path on
// the calling thread, dropping the answers.
void OrvaneDaemonController::connectVoiceWords() {
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    menuServices_.showVoiceWords = [weak] {
        auto controller = weak.lock();
        if (!controller || !controller->overlays_) return;
        if (!controller->startup_->voiceWordsWindow) {
            auto apps = controller->appServices_;
            controller->startup_->voiceWordsWindow = VoiceWordsWindowController::make(
                *controller->overlays_, controller->services_.platform.displays,
                controller->services_.platform.pasteboard,
                [apps](const OrvaneState& state) { return apps->installedApps.vocabulary(state); },
                [weak] {
                    auto live = weak.lock();
                    return live ? live->publishedState() : CheckpointRecovery::defaultState();
                },
                [weak](const OrvaneCommand& command) {
                    if (auto live = weak.lock())
                        (void)live->handle(IPCRequest{makeUUID(), command});
                });
        }
        controller->startup_->voiceWordsWindow->show();
    };
}

// A double tap of the talk key while nothing listens opens the palette, or closes it.
void OrvaneDaemonController::connectTalkKeyToPalette() {
    if (!voiceController_ || !palette_) return;
    voiceController_->onDoubleTap = [palette = std::weak_ptr<CommandPalette>(palette_)] {
        auto shown = palette.lock();
        if (!shown) return;
        if (shown->isShown())
            shown->hide();
        else
            shown->show("");
    };
}

void OrvaneDaemonController::startPalette() {
    if (!overlays_) return;
    platform::Platform& platform = services_.platform;
    const OverlayContext context = overlays_->context(platform.displays);
    openingIndicator_ = std::make_unique<OpeningIndicator>(
        context, [&workspace = platform.workspace](const std::string& path) {
            return PaletteIconCache::workspaceIcon(workspace, path);
        });
    if (!startup_->highlight) startup_->highlight = std::make_shared<WindowHighlight>(context);
    paletteLink_ = std::make_shared<PaletteDaemonLink>(
        weak_from_this(), platform, *overlays_, appServices_,
        std::dynamic_pointer_cast<AXWindowSystem>(services_.windowSystem));
    palette_ = CommandPalette::make(*paletteLink_, paletteLink_->environment());
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    paletteLink_->animated = [weak](const OrvaneCommand& command) {
        auto controller = weak.lock();
        return controller && controller->runAnimated(command);
    };
    menuServices_.showPalette = [palette = std::weak_ptr<CommandPalette>(palette_)] {
        if (auto shown = palette.lock()) shown->show("");
    };
}

void OrvaneDaemonController::spotlight(uint32_t windowID) {
    if (!startup_->highlight) return;
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    services_.platform.runtime.mainQueue().asyncAfter(delayFromSeconds(0.18), [weak, windowID] {
        auto controller = weak.lock();
        if (!controller || !controller->startup_->highlight) return;
        if (auto rect = WindowSpotlight::visibleRect(windowID, controller->publishedState()))
            controller->startup_->highlight->flash(*rect);
    });
}

void OrvaneDaemonController::startCenterStage() {
    if (!interfaceHasInput()) return;
    platform::Platform& platform = services_.platform;
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    centerStage_ =
        std::make_unique<CenterStage>(overlays_->context(platform.displays), platform.windowServer,
                                      *platform.pointer, platform.workspace.ownPid());
    // A click on the dim outside the container puts the stage back; inside it, it focuses
    // the centred window and restacks.
    centerStage_->onDismiss = [weak](const std::string& displayUUID) {
        if (auto controller = weak.lock()) controller->uncenter(displayUUID, nullptr);
    };
    centerStage_->onContainerClick = [weak](const std::string& displayUUID) {
        if (auto controller = weak.lock()) controller->stage_->containerClicked(displayUUID);
    };
    // Debug hooks for driving the stage by hand, only while tracing input.
    if (InputTrace::shared().isOn()) {
        startup_->centreDebugNotes.push_back(platform.workspace.observeDistributed(
            "com.kelvora.orvane.debug.four-finger-tap", [weak](const auto&) {
                if (auto controller = weak.lock()) controller->fourFingerTapped();
            }));
        startup_->centreDebugNotes.push_back(platform.workspace.observeDistributed(
            "com.kelvora.orvane.debug.center-slow-motion", [](const auto&) {
                double& factor = CenterAnimator::slowMotion();
                factor = factor == 1 ? 10 : 1;
            }));
        startup_->centreDebugNotes.push_back(platform.workspace.observeDistributed(
            "com.kelvora.orvane.debug.center-reset", [weak](const auto&) {
                auto controller = weak.lock();
                if (!controller) return;
                for (const auto& [display, entry] :
                     CenterStage::centred(controller->publishedState()))
                    controller->uncenter(display, nullptr);
            }));
        startup_->centreDebugNotes.push_back(platform.workspace.observeDistributed(
            "com.kelvora.orvane.debug.hide-level", [&platform](const auto& note) {
                const auto request = HideLevelRequest::parse(note.object.value_or(""));
                const std::size_t count =
                    platform.windows ? OwnWindowHider::hide(*platform.windows,
                                                            platform.runtime.mainQueue(), request)
                                     : 0;
                InputTrace::shared().log([&] { return request.traceLine(count); });
            }));
    }
}

void OrvaneDaemonController::startCenterAnimator() {
    // The stage's changes are played with pictures where the backend can take them; a test
    // may have given its own engine already.
    platform::Platform& platform = services_.platform;
    if (!interfaceHasInput() || !platform.capture || centerAnimator_) return;
    centerAnimator_ = std::make_unique<CoverAnimator>(
        overlays_->context(platform.displays), *platform.capture,
        [](const std::string& line) { InputTrace::shared().log([&] { return line; }); });
}

void OrvaneDaemonController::startCenterResizeHandles() {
    if (!interfaceHasInput()) return;
    platform::Platform& platform = services_.platform;
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    CenterResizeHandles::Callbacks resize;
    resize.begin = [weak](const std::string& displayUUID) {
        if (auto controller = weak.lock()) controller->beginCenterResize(displayUUID);
    };
    resize.change = [weak](const std::string& displayUUID, double width, double height) {
        if (auto controller = weak.lock())
            controller->changeCenterResize(displayUUID, width, height);
    };
    resize.end = [weak](const std::string& displayUUID, double width, double height) {
        if (auto controller = weak.lock()) controller->endCenterResize(displayUUID, width, height);
    };
    centerHandles_ = std::make_unique<CenterResizeHandles>(overlays_->context(platform.displays),
                                                           *platform.cursors, *platform.pointer,
                                                           std::move(resize));
}

}  // namespace orvane
