#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "AI/ArrangeItem.h"
#include "AI/ArrangeSpec.h"
#include "Animation/CenterAnimator.h"
#include "Daemon/DaemonConfiguration.h"
#include "Daemon/DaemonServices.h"
#include "Daemon/Desktop/DesktopFollower.h"
#include "Daemon/DesktopHooks.h"
#include "Daemon/Effects/WorkspaceLanding.h"
#include "Daemon/LiveWindowSnapshot.h"
#include "Daemon/ManagementAccess.h"
#include "Daemon/OrvaneDaemonController.h"
#include "Daemon/Requests/RequestPort.h"
#include "Daemon/StageControl/StageControl.h"
#include "Floating/ContainerLocation.h"
#include "Gestures/FourFingerEvent.h"
#include "Menu.h"
#include "Model/OrvaneState.h"
#include "Opening/ArrangeOutcome.h"
#include "Overlays/ReshuffleCover.h"
#include "Platform.h"
#include "Protocol/IPCRequest.h"
#include "Protocol/IPCResponse.h"
#include "Protocol/SideEffect.h"
#include "Reducer/AwayPlaceholder.h"
#include "Settings/SettingsSection.h"
#include "Settings/SettingsSnapshot.h"
#include "Stage/CentredPane.h"
#include "Stage/StageOrder.h"
#include "StatusMenu/MenuServices.h"
#include "Windows/WindowEventObserver.h"
#include "Windows/WindowOpener.h"

namespace orvane {

struct AppServices;
class BuriedWindowGuard;
class EffectExecutor;
class FocusTransitionGuard;
class PaletteDaemonLink;
class ParakeetEngine;
class UnixSocketServer;

/// What the controller owns, for its own source files only. Members go in the reverse order
/// of this list, so each goes before what it reads.
struct OrvaneDaemonController::Parts {
    Parts(DaemonServices services, DaemonConfiguration configuration,
          std::shared_ptr<CheckpointStore> store);
    ~Parts();
    Parts(const Parts&) = delete;
    Parts& operator=(const Parts&) = delete;

    std::shared_ptr<ArrangeRequests> arrange;
    std::unique_ptr<DiagnosticsRequests> diagnostics;
    DaemonServices services;
    DaemonConfiguration configuration;
    std::unique_ptr<ModelStore> model;
    /// Made by `start`, which the sinks' weak references need.
    std::unique_ptr<EffectExecutor> effects;
    /// Made by `start` once the parts that register routes exist.
    std::unique_ptr<RequestTable> routes;

    std::shared_ptr<AppServices> appServices;
    std::unique_ptr<WindowOpener> opener;
    /// Shared with recordings, which may outlive the controller.
    std::shared_ptr<platform::CaptureService> captureService;

    std::shared_ptr<Scheduler> axQueue;
    std::shared_ptr<Scheduler> modelQueue;

    std::shared_ptr<CheckpointStore> store;
    std::unique_ptr<LayoutHistory> layoutHistory;
    std::shared_ptr<SavedWorkspaceStore> savedStore;
    std::unique_ptr<UnixSocketServer> socketServer;

    std::unique_ptr<SystemGestureSettings> systemGestures;
    bool systemOwnsGesture = true;

    ManagementAccess managementAccess;
    std::unique_ptr<HotkeyManager> hotkeys;
    std::shared_ptr<AccessMonitor> accessMonitor;
    std::shared_ptr<OverlayServices> overlays;
    /// The start-up's table and the subsystems only it builds; made by the initialiser. It
    /// goes after the parts below, some of which read what it owns, and before the overlays.
    std::unique_ptr<InterfaceStartup> startup;
    std::unique_ptr<CenterStage> centerStage;
    std::unique_ptr<CenterResizeHandles> centerHandles;
    // The centre stage's control (main thread).
    std::unique_ptr<CenterAnimator> centerAnimator;
    std::shared_ptr<InteractiveSwipeController> swipeController;
    std::shared_ptr<FourFingerRouter> fourFingerRouter;
    std::function<void()> newTabUnderPointer;
    std::shared_ptr<BuriedWindowGuard> buriedWindows;
    std::shared_ptr<TabBarOverlayManager> tabBars;

    std::atomic<bool> hasShutDown{false};

    /// Guards `buriedWindows`, which the effects read on other threads.
    std::mutex buriedWindowsLock;
    std::unique_ptr<FocusTransitionGuard> focusGuard;
    /// Made by `start`; its queued work holds the controller weakly.
    std::unique_ptr<DesktopFollower> desktop;

    std::shared_ptr<OverviewSurface> overview;

    /// The centre stage's control and the floating container (main thread); made by
    /// `start`, headless too.
    std::shared_ptr<StageControl> stage;

    // The status menu (main thread); made by `start`, headless too.
    MenuServices menuServices;
    std::shared_ptr<StatusMenuController> statusMenu;

    /// Made by `start`; holds the controller weakly.
    std::shared_ptr<VoiceExecutor> voiceExecutor;
    // Spoken sessions (main thread): the second recogniser, the controller.
    std::shared_ptr<ParakeetEngine> parakeet;
    std::shared_ptr<VoiceController> voiceController;

    // The palette's surfaces (main thread): the link goes after the palette that uses it.
    std::unique_ptr<OpeningIndicator> openingIndicator;
    std::shared_ptr<PaletteDaemonLink> paletteLink;
    std::shared_ptr<CommandPalette> palette;

    /// The settings window and what its pages ask (main thread); made by `start`.
    std::shared_ptr<SettingsBridge> settings;
    /// The tab menu's actions and the App Pins window (main thread); made by `start`.
    std::shared_ptr<TabActions> tabActions;
};

/// Reads one copy of the model through the controller held weakly: `fallback` once it is
/// gone.
std::function<OrvaneState()> stateReader(std::weak_ptr<OrvaneDaemonController> controller,
                                         OrvaneState (OrvaneDaemonController::*read)() const,
                                         OrvaneState fallback);

}  // namespace orvane
