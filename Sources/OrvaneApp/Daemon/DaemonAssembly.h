#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "AppServices.h"
#include "Daemon/DaemonConfiguration.h"
#include "Daemon/DaemonServices.h"
#include "Daemon/DesktopHooks.h"
#include "Daemon/StoppableCornerParking.h"
#include "Daemon/WindowMoveQueue.h"
#include "Model/OrvaneState.h"
#include "Overview/BackdropSlots.h"
#include "Overview/ShareableWindows.h"
#include "Persistence/CheckpointStore.h"
#include "Platform.h"
#include "PopupMenuHost.h"
#include "TabBars/OverlayServices.h"
#include "TextSystem.h"
#include "Windows/AXWindowSystem.h"
#include "Windows/CornerParkingStrategy.h"
#include "Windows/PlatformDisplayProvider.h"

namespace orvane {

class OrvaneDaemonController;

/// The daemon as the program runs it over one platform: the window system with its two
/// callbacks, the display provider, corner parking, the lane mover, the overlays and the
/// cover, the desktop hooks and the controller they are handed to. The program entry builds
/// exactly this for the backend it picked, and the tests build it over the sim, so that what
/// the program wires is what is tested.
///
/// The platform must outlive the assembly; the services live as long as the assembly (lanes
/// and queued moves may still use them while the controller shuts down), so the caller keeps
/// it for the life of the process. Main thread.
class DaemonAssembly {
  public:
    struct Options {
        bool headless = true;
        /// The text of our own panels; empty: the system's fonts.
        std::function<std::unique_ptr<ui::TextSystem>()> textSystem;
        /// Where the handshake and error lines go; empty: standard output and error.
        std::function<void(std::string_view)> writeOutput;
        std::function<void(std::string_view)> writeError;
    };

    DaemonAssembly(platform::Platform& platform, Options options);
    DaemonAssembly(const DaemonAssembly&) = delete;
    DaemonAssembly& operator=(const DaemonAssembly&) = delete;

    /// Starts the controller over these services (the first live snapshot and the start-up
    /// pass run inside), then connects the desktop hooks and the overlays. Once only.
    std::shared_ptr<OrvaneDaemonController> start(DaemonConfiguration configuration,
                                                  std::shared_ptr<CheckpointStore> store,
                                                  OrvaneState initialState);

    /// What the program tells the controller about the pointer, drag-to-snap, focus and the
    /// window list.
    DesktopHooks hooks() const;

    platform::Platform& platform;
    std::shared_ptr<AppServices> appServices;
    std::shared_ptr<AXWindowSystem> windowSystem;
    std::shared_ptr<PlatformDisplayProvider> displayProvider;
    std::shared_ptr<CornerParkingStrategy> corner;
    std::shared_ptr<StoppableCornerParking> parking;
    std::shared_ptr<WindowMoveQueue> mover;
    /// Our own panels; null when headless or on a backend without windows of its own.
    std::shared_ptr<OverlayServices> overlays;
    /// The menus drawn in our panels (the overlays' `menus`); null with no overlays.
    std::unique_ptr<ui::PopupMenuHost> menus;
    /// The Overview's picture services, one of each for the program: the two slots of
    /// whole-display captures, and the shareable-content list (null on a backend without a
    /// capture service).
    std::shared_ptr<BackdropSlots> backdropSlots;
    std::shared_ptr<ShareableWindows> shareableWindows;
    /// The controller's services as `start` hands them over.
    DaemonServices services;

  private:
    WindowListRows windowListRows_;
    platform::Subscription motionChanges_;
};

}  // namespace orvane
