#include "Animation/CoverAnimator.h"
#include "Daemon/CheckpointRecovery.h"
#include "Daemon/Interface/InterfaceStartup.h"
#include "Daemon/OrvaneDaemonControllerParts.h"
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
    if (!parts_->overlays) return;
    parts_->startup->highlight = std::make_shared<WindowHighlight>(
        parts_->overlays->context(parts_->services.platform.displays));
    parts_->voiceExecutor->useHighlight(parts_->startup->highlight);
    connectVoiceWords();
    // The status menu's undo item: the same undo as the socket's, off the main thread (it may
    // wait for closed windows).
    std::weak_ptr<VoiceExecutor> executor = parts_->voiceExecutor;
    parts_->menuServices.holdsVoiceUndo = [executor] {
        auto voice = executor.lock();
        return voice && voice->hasUndo();
    };
    parts_->menuServices.undoVoice = [executor, &runtime = parts_->services.platform.runtime] {
        runtime.globalQueue(QualityOfService::userInitiated).async([executor] {
            if (auto voice = executor.lock())
                VoiceTextRequest::voiceUndoResponse(*voice, makeUUID());
        });
    };
    // Spoken sessions: the talk key, the status panel and the controller, where there are
    // input monitors and microphones.
    platform::Platform& platform = parts_->services.platform;
    if (parts_->configuration.headless || !interfaceHasInput() || !platform.audioDevices ||
        !platform.audioFiles || !platform.speechRecognizer)
        return;
    parts_->startup->voiceHearing = std::make_shared<VoiceHearing>(
        *platform.audioDevices, *platform.audioFiles, *platform.speechRecognizer,
        platform.preferences, InputTrace::shared());
    if (platform.speechModels)
        parts_->parakeet = ParakeetEngine::make(*platform.speechModels, platform.runtime);
    parts_->voiceController = VoiceController::make(
        {platform.runtime, *platform.monitors, platform.preferences, platform.displays,
         *parts_->overlays, *parts_->startup->voiceHearing, parts_->voiceExecutor,
         parts_->appServices->installedApps, parts_->parakeet, platform.speechModels});
    parts_->voiceController->start();
}

// The Voice Words window, made on its first opening: it reads the published state (a fresh
// default one once the controller is gone) and sends its commands down the request path on
// the calling thread, dropping the answers.
void OrvaneDaemonController::connectVoiceWords() {
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    parts_->menuServices.showVoiceWords = [weak] {
        auto controller = weak.lock();
        if (!controller || !controller->parts_->overlays) return;
        if (!controller->parts_->startup->voiceWordsWindow) {
            auto apps = controller->parts_->appServices;
            controller->parts_->startup->voiceWordsWindow = VoiceWordsWindowController::make(
                *controller->parts_->overlays, controller->parts_->services.platform.displays,
                controller->parts_->services.platform.pasteboard,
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
        controller->parts_->startup->voiceWordsWindow->show();
    };
}

// A double tap of the talk key while nothing listens opens the palette, or closes it.
void OrvaneDaemonController::connectTalkKeyToPalette() {
    if (!parts_->voiceController || !parts_->palette) return;
    parts_->voiceController->onDoubleTap = [palette =
                                                std::weak_ptr<CommandPalette>(parts_->palette)] {
        auto shown = palette.lock();
        if (!shown) return;
        if (shown->isShown())
            shown->hide();
        else
            shown->show("");
    };
}

void OrvaneDaemonController::startPalette() {
    if (!parts_->overlays) return;
    platform::Platform& platform = parts_->services.platform;
    const OverlayContext context = parts_->overlays->context(platform.displays);
    parts_->openingIndicator = std::make_unique<OpeningIndicator>(
        context, [&workspace = platform.workspace](const std::string& path) {
            return PaletteIconCache::workspaceIcon(workspace, path);
        });
    if (!parts_->startup->highlight)
        parts_->startup->highlight = std::make_shared<WindowHighlight>(context);
    parts_->paletteLink = std::make_shared<PaletteDaemonLink>(
        weak_from_this(), platform, *parts_->overlays, parts_->appServices,
        std::dynamic_pointer_cast<AXWindowSystem>(parts_->services.windowSystem));
    parts_->palette =
        CommandPalette::make(*parts_->paletteLink, parts_->paletteLink->environment());
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    parts_->paletteLink->animated = [weak](const OrvaneCommand& command) {
        auto controller = weak.lock();
        return controller && controller->stageControl().runAnimated(command);
    };
    parts_->menuServices.showPalette = [palette = std::weak_ptr<CommandPalette>(parts_->palette)] {
        if (auto shown = palette.lock()) shown->show("");
    };
}

void OrvaneDaemonController::spotlight(uint32_t windowID) {
    if (!parts_->startup->highlight) return;
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    parts_->services.platform.runtime.mainQueue().asyncAfter(
        delayFromSeconds(0.18), [weak, windowID] {
            auto controller = weak.lock();
            if (!controller || !controller->parts_->startup->highlight) return;
            if (auto rect = WindowSpotlight::visibleRect(windowID, controller->publishedState()))
                controller->parts_->startup->highlight->flash(*rect);
        });
}

void OrvaneDaemonController::startCenterStage() {
    if (!interfaceHasInput()) return;
    platform::Platform& platform = parts_->services.platform;
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    parts_->centerStage = std::make_unique<CenterStage>(
        parts_->overlays->context(platform.displays), platform.windowServer, *platform.pointer,
        platform.workspace.ownPid());
    // A click on the dim outside the container puts the stage back; inside it, it focuses
    // the centred window and restacks.
    parts_->centerStage->onDismiss = [weak](const std::string& displayUUID) {
        if (auto controller = weak.lock())
            controller->stageControl().uncenter(displayUUID, nullptr);
    };
    parts_->centerStage->onContainerClick = [weak](const std::string& displayUUID) {
        if (auto controller = weak.lock()) controller->parts_->stage->containerClicked(displayUUID);
    };
    // Debug hooks for driving the stage by hand, only while tracing input.
    if (InputTrace::shared().isOn()) {
        parts_->startup->centreDebugNotes.push_back(platform.workspace.observeDistributed(
            "com.kelvora.orvane.debug.four-finger-tap", [weak](const auto&) {
                if (auto controller = weak.lock()) controller->stageControl().fourFingerTapped();
            }));
        parts_->startup->centreDebugNotes.push_back(platform.workspace.observeDistributed(
            "com.kelvora.orvane.debug.center-slow-motion", [](const auto&) {
                double& factor = CenterAnimator::slowMotion();
                factor = factor == 1 ? 10 : 1;
            }));
        parts_->startup->centreDebugNotes.push_back(platform.workspace.observeDistributed(
            "com.kelvora.orvane.debug.center-reset", [weak](const auto&) {
                auto controller = weak.lock();
                if (!controller) return;
                for (const auto& [display, entry] :
                     CenterStage::centred(controller->publishedState()))
                    controller->stageControl().uncenter(display, nullptr);
            }));
        parts_->startup->centreDebugNotes.push_back(platform.workspace.observeDistributed(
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
    platform::Platform& platform = parts_->services.platform;
    if (!interfaceHasInput() || !platform.capture || parts_->centerAnimator) return;
    parts_->centerAnimator = std::make_unique<CoverAnimator>(
        parts_->overlays->context(platform.displays), *platform.capture,
        [](const std::string& line) { InputTrace::shared().log([&] { return line; }); });
}

void OrvaneDaemonController::startCenterResizeHandles() {
    if (!interfaceHasInput()) return;
    platform::Platform& platform = parts_->services.platform;
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    CenterResizeHandles::Callbacks resize;
    resize.begin = [weak](const std::string& displayUUID) {
        if (auto controller = weak.lock())
            controller->stageControl().beginCenterResize(displayUUID);
    };
    resize.change = [weak](const std::string& displayUUID, double width, double height) {
        if (auto controller = weak.lock())
            controller->stageControl().changeCenterResize(displayUUID, width, height);
    };
    resize.end = [weak](const std::string& displayUUID, double width, double height) {
        if (auto controller = weak.lock())
            controller->stageControl().endCenterResize(displayUUID, width, height);
    };
    parts_->centerHandles = std::make_unique<CenterResizeHandles>(
        parts_->overlays->context(platform.displays), *platform.cursors, *platform.pointer,
        std::move(resize));
}

}  // namespace orvane
