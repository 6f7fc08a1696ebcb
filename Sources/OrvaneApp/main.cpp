// The Orvane daemon: reads the command line, picks the platform backend, recovers the saved
// model, starts the controller (socket and handshake line) and runs the main loop until a
// signal shuts it down.

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Backends/BackendFactory.h"
#include "Daemon/CheckpointRecovery.h"
#include "Daemon/DaemonAssembly.h"
#include "Daemon/DaemonLifetime.h"
#include "Daemon/LaunchOptions.h"
#include "Daemon/OrvaneDaemonController.h"
#include "Daemon/PausedMenu.h"
#include "Daemon/SettingsBridge/SettingsBridge.h"
#include "Daemon/SocketProbe.h"
#include "Null/NullUI.h"
#include "Onboarding/FirstLaunch.h"
#include "Onboarding/StartupGate.h"
#include "Persistence/CheckpointStore.h"
#include "Posix/PosixProcesses.h"
#include "Posix/PosixRuntime.h"
#include "Posix/ProcessMemory.h"
#include "Showcase/ShowcaseExporter.h"
#include "StatusMenu/StatusMenuInput.h"

using namespace orvane;

namespace {

/// When start-up's later work is over (the settings window prepared after two seconds, the
/// swipe's first pictures), so that what it freed goes back to the system.
constexpr double startupTrimDelay = 5.0;

void writeError(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

}  // namespace

int main(int argc, char** argv) {
    platform::ProcessMemory::limitArenas();
    std::vector<std::string> arguments(argv, argv + argc);
    platform::PosixProcesses processes(arguments);
    processes.ignoreSigpipe();
    LaunchOptions options = LaunchOptions::parse(arguments);
    if (auto exit = options.immediateExit()) return exit->write();

    platform::PosixRuntime runtime;
    platform::NullUI ui;
    std::unique_ptr<PlatformBackend> backend = BackendFactory::make(
        options.backend, {runtime, processes, ui, options.headless}, writeError);
    if (!backend) return 1;
    platform::Platform& platform = backend->platform();
    platform.ui.setActivationPolicy(platform::ActivationPolicy::accessory);

    if (options.exportShowcase) {
        // Off screen, before any checkpoint, gate or controller: no display is needed.
        const int frames = showcase::ShowcaseExporter::exportTo(
            std::filesystem::absolute(*options.exportShowcase), 2,
            [&processes](const std::string& name) { return processes.environment(name); },
            platform.preferences, runtime);
        std::printf("showcase: %d frames\n", frames);
        return frames >= 1 ? 0 : 1;
    }

    auto choose = [&ui](const std::string& path) { ui.chooseStatusMenuItem(path); };
    // The paused process reads and writes nothing of the data directory and has no socket.
    if (options.paused) {
        backend->drawStatusIconMenusItself();
        // Posted first, so that the items it chooses come after the menu's installation.
        StatusMenuInput::postIfRequested(processes, runtime, choose);
        PausedMenu::waitForResume(platform);
    }

    const DaemonConfiguration configuration = options.configuration();
    // A daemon already answering keeps its socket and its data: a second one would rotate
    // the running session's autosave before finding the socket taken.
    if (socketAnswers(configuration.socketPath)) {
        writeError("ORVANE_ERROR another Orvane daemon is already answering on " +
                   configuration.socketPath + "\n");
        return 1;
    }

    auto store = std::make_shared<CheckpointStore>(configuration.dataDir);
    // Only drawn alerts reach a user: the null interface takes the first button, Retry, every
    // time, so there an unreadable checkpoint is reported as when headless instead of being
    // retried for ever.
    OrvaneState initialState =
        CheckpointRecovery::startupState(*store, options.headless || !backend->alertsReachAUser(),
                                         {platform.ui, platform.workspace, processes, writeError});

    std::optional<DisplayMode> firstLayout;
    if (!options.headless && platform.windows)
        firstLayout = StartupGate::pass(configuration.dataDir, store->fileURL(), platform,
                                        backend->alertTheme(), backend->alertText(),
                                        [&] { backend->flushPreferences(); });

    // The window services, overlays and hooks of this backend; they live as long as the
    // process: lanes and queued work may still use them while the controller shuts down.
    DaemonAssembly assembly(platform, {options.headless, nullptr, nullptr, writeError});
    backend->setStatusIconMenus(assembly.menus.get());
    DaemonLifetime lifetime(runtime, processes, *backend, writeError);
    std::shared_ptr<OrvaneDaemonController> controller =
        assembly.start(configuration, store, std::move(initialState));
    lifetime.attach(controller, platform.workspace);
    if (firstLayout)
        for (const std::string& display :
             FirstLaunch::displaysToSet(controller->lockedState(), *firstLayout))
            controller->settings().settingsSetDisplayTiled(display,
                                                           *firstLayout == DisplayMode::tiled);
    // Posted behind the interface start-up, so that the menu is there for the first line.
    if (!options.headless) StatusMenuInput::postIfRequested(processes, runtime, choose);

    platform::Subscription activity =
        ui.beginActivity(platform::ActivityOptions::userInitiatedAllowingIdleSystemSleep |
                             platform::ActivityOptions::latencyCritical,
                         "Window manager: responds to input and display changes");

    runtime.mainQueue().asyncAfter(delayFromSeconds(startupTrimDelay),
                                   [] { platform::ProcessMemory::returnFreePages(); });
    runtime.runMainLoop();
    // "Quit Tindra" ends the loop after shutting the controller down; the process ends as on
    // SIGTERM.
    backend->flushPreferences();
    processes.exit(0);
    return 0;
}
