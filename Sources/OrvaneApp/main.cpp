// The Orvane daemon: reads the command line, picks the platform backend, recovers the saved
// model, starts the controller (socket and handshake line) and runs the main loop until a
// signal shuts it down.

#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "AppServices.h"
#include "Daemon/CheckpointRecovery.h"
#include "Daemon/LaneWindowMoveQueue.h"
#include "Daemon/LaunchOptions.h"
#include "Daemon/OrvaneDaemonController.h"
#include "Daemon/SocketProbe.h"
#include "Daemon/StoppableCornerParking.h"
#include "Diagnostics/InputTrace.h"
#include "Null/NullDesktop.h"
#include "Null/NullUI.h"
#include "Posix/PosixProcesses.h"
#include "Posix/PosixRuntime.h"
#include "Protocol/OrvanePaths.h"
#include "Sim/SimDesktop.h"
#include "WindowList.h"
#include "Windows/AXWindowSystem.h"
#include "Windows/CornerParkingStrategy.h"
#include "Windows/PlatformDisplayProvider.h"
#include "Windows/WindowListRows.h"
#include "Windows/WindowMover.h"
#include "X11/X11Desktop.h"

using namespace orvane;

namespace {

void writeError(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

/// The desktop of one backend, as the five interfaces the platform struct takes. The null
/// desktop is always there: it answers what the X11 desktop has no part of (preferences).
struct Desktop {
    std::unique_ptr<platform::NullDesktop> null;
    std::unique_ptr<platform::SimDesktop> sim;
    std::unique_ptr<platform::X11Desktop> x11;

    template <class Interface>
    Interface& as() {
        if (sim) return *sim;
        if constexpr (std::is_base_of_v<Interface, platform::X11Desktop>) {
            if (x11) return *x11;
        }
        return *null;
    }
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv, argv + argc);
    platform::PosixProcesses processes(arguments);
    processes.ignoreSigpipe();
    LaunchOptions options = LaunchOptions::parse(arguments);
    if (options.unknownBackend) {
        writeError("ORVANE_ERROR unknown backend \"" + *options.unknownBackend +
                   "\" (this build has: sim, x11, null)\n");
        return 1;
    }
    Backend backend = options.backend.value_or(
        LaunchOptions::defaultBackend(processes.environment("DISPLAY").has_value()));

    platform::PosixRuntime runtime;
    platform::NullUI ui;
    Desktop desktop;
    if (backend == Backend::sim) {
        desktop.sim = std::make_unique<platform::SimDesktop>(runtime);
        for (int i = 0; i < options.simDisplays; ++i) {
            platform::SimDisplaySpec spec;
            spec.bounds = Rect{1440.0 * i, 0, 1440, 900};
            spec.name = "Simulated Display " + std::to_string(i + 1);
            desktop.sim->addDisplay(spec);
        }
    } else if (backend == Backend::x11) {
        auto connected = platform::X11Desktop::connect(runtime);
        if (connected.ok()) {
            desktop.x11 = std::move(connected).value();
        } else if (options.backend) {
            writeError("ORVANE_ERROR cannot use the X server: " + connected.error() + "\n");
            return 1;
        }
        // Without a reachable X server the default backend is null.
    }
    desktop.null = std::make_unique<platform::NullDesktop>(static_cast<platform::Pid>(::getpid()));
    platform::Platform platform{desktop.as<platform::Accessibility>(),
                                desktop.as<platform::WindowServer>(),
                                desktop.as<platform::DisplayServer>(),
                                desktop.as<platform::Workspace>(),
                                desktop.as<platform::Preferences>(),
                                processes,
                                runtime,
                                ui};
    ui.setActivationPolicy(platform::ActivationPolicy::accessory);

    if (options.exportShowcase) {
        // There is no showcase renderer in this build: nothing is written.
        std::printf("showcase: 0 frames\n");
        return 1;
    }

    std::string socketPath = options.socketPath.value_or(OrvanePaths::defaultSocketPath());
    std::filesystem::path dataDir =
        options.dataDir ? std::filesystem::path(*options.dataDir) : OrvanePaths::defaultDataDir();

    // A daemon already answering keeps its socket and its data: a second one would rotate
    // the running session's autosave before finding the socket taken.
    if (socketAnswers(socketPath)) {
        writeError("ORVANE_ERROR another Orvane daemon is already answering on " + socketPath +
                   "\n");
        return 1;
    }

    auto store = std::make_shared<CheckpointStore>(dataDir);
    // Nobody can answer an alert of this build's interface (it takes the first button,
    // Retry, every time), so an unreadable checkpoint is reported as when headless instead
    // of being retried for ever.
    constexpr bool alertsReachAUser = false;
    OrvaneState initialState =
        CheckpointRecovery::startupState(*store, options.headless || !alertsReachAUser,
                                         {ui, platform.workspace, processes, writeError});

    // The window services live as long as the process: lanes and queued work may still use
    // them while the controller shuts down.
    auto appServices = std::make_shared<AppServices>(platform);
    auto windowSystem = std::make_shared<AXWindowSystem>(platform, *appServices);
    auto displayProvider =
        std::make_shared<PlatformDisplayProvider>(platform.displays, platform.preferences);
    WindowListRows windowListRows = [appServices] {
        return appServices->windowList.windowInfo(
            platform::WindowList::optionExcludeDesktopElements, 0);
    };
    auto corner = std::make_shared<CornerParkingStrategy>(*windowSystem, *displayProvider,
                                                          windowListRows, runtime);
    auto parking = std::make_shared<StoppableCornerParking>(corner);
    windowSystem->parkedWindowIDsProvider = [corner] { return corner->allParkedWindowIDs(); };
    auto mover = std::make_shared<LaneWindowMoveQueue>(
        std::make_unique<WindowMover>(
            *windowSystem, *parking,
            [windowSystem](int32_t pid, const std::function<void()>& body) {
                windowSystem->inLane(pid, body);
            },
            runtime, windowListRows, platform.workspace, InputTrace::shared()),
        std::vector<std::shared_ptr<const void>>{appServices, windowSystem, displayProvider,
                                                 parking});
    DaemonServices services{platform, windowSystem, displayProvider, parking,
                            mover,    nullptr,      nullptr,         {},
                            {},       writeError,   appServices};
    DaemonConfiguration configuration{socketPath, dataDir, options.headless,
                                      options.resumeManagement};
    auto controller =
        OrvaneDaemonController::start(services, configuration, store, std::move(initialState));

    auto stop = [&] {
        controller->shutdown();
        processes.exit(0);
    };
    std::signal(SIGTERM, SIG_IGN);
    std::signal(SIGINT, SIG_IGN);
    platform::Subscription onTerm = runtime.onSignal(SIGTERM, stop);
    platform::Subscription onInt = runtime.onSignal(SIGINT, stop);
    platform::Subscription onTerminate =
        platform.workspace.observe(platform::SystemEvent::willTerminate,
                                   [&](const platform::WorkspaceNote&) { controller->shutdown(); });
    platform::Subscription onPowerOff = platform.workspace.observe(
        platform::SystemEvent::willPowerOff,
        [&](const platform::WorkspaceNote&) { controller->autosave().suspend(); });
    platform::Subscription activity =
        ui.beginActivity(platform::ActivityOptions::userInitiatedAllowingIdleSystemSleep |
                             platform::ActivityOptions::latencyCritical,
                         "Window manager: responds to input and display changes");

    runtime.runMainLoop();
    return 0;
}
