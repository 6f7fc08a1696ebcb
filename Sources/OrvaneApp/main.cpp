// The Orvane daemon: reads the command line, picks the platform backend, recovers the saved
// model, starts the controller (socket and handshake line) and runs the main loop until a
// signal shuts it down.

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Backends/NullBackend.h"
#include "Backends/SimBackend.h"
#include "Backends/X11Backend.h"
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
#include "Protocol/OrvanePaths.h"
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

/// The backend the command line names, else x11 where DISPLAY is set and its server answers,
/// else null. None, after the error line, when the X server the command line names does not
/// answer.
std::unique_ptr<PlatformBackend> makeBackend(const LaunchOptions& options,
                                             PlatformBackend::Host host) {
    const Backend backend = options.backend.value_or(
        LaunchOptions::defaultBackend(host.processes.environment("DISPLAY").has_value()));
    if (backend == Backend::sim) return SimBackend::make(host, options.simDisplays);
    if (backend == Backend::x11) {
        auto connected = X11Backend::connect(host);
        if (connected.ok()) return std::move(connected).value();
        if (options.backend) {
            writeError("ORVANE_ERROR cannot use the X server: " + connected.error() + "\n");
            return nullptr;
        }
    }
    return NullBackend::make(host);
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// fontconfig keeps caches it never frees once Pango's font map has gone (the showcase export
// drops its text system before exiting): not ours to mend, and not a leak that grows.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
#endif

int main(int argc, char** argv) {
    platform::ProcessMemory::limitArenas();
    std::vector<std::string> arguments(argv, argv + argc);
    platform::PosixProcesses processes(arguments);
    processes.ignoreSigpipe();
    LaunchOptions options = LaunchOptions::parse(arguments);
    if (auto exit = options.immediateExit()) return exit->write();
    if (options.unknownBackend) {
        writeError("ORVANE_ERROR unknown backend \"" + *options.unknownBackend +
                   "\" (this build has: sim, x11, null)\n");
        return 1;
    }

    platform::PosixRuntime runtime;
    platform::NullUI ui;
    std::unique_ptr<PlatformBackend> backend =
        makeBackend(options, {runtime, processes, ui, options.headless});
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

    auto chooseFromInput = [&] {
        StatusMenuInput::readFromStandardInput(
            runtime, [&ui](const std::string& path) { ui.chooseStatusMenuItem(path); });
    };
    // The paused process reads and writes nothing of the data directory and has no socket.
    if (options.paused) {
        backend->drawStatusIconMenusItself();
        // Posted first, so that the items it chooses come after the menu's installation.
        if (StatusMenuInput::requested(processes)) runtime.mainQueue().async(chooseFromInput);
        PausedMenu::waitForResume(platform);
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
    // Only drawn alerts reach a user: the null interface takes the first button, Retry, every
    // time, so there an unreadable checkpoint is reported as when headless instead of being
    // retried for ever.
    OrvaneState initialState =
        CheckpointRecovery::startupState(*store, options.headless || !backend->alertsReachAUser(),
                                         {platform.ui, platform.workspace, processes, writeError});

    std::optional<DisplayMode> firstLayout;
    if (!options.headless && platform.windows)
        firstLayout = StartupGate::pass(dataDir, store->fileURL(), platform, backend->alertTheme(),
                                        backend->alertText(), [&] { backend->flushPreferences(); });

    // The window services, overlays and hooks of this backend; they live as long as the
    // process: lanes and queued work may still use them while the controller shuts down.
    DaemonAssembly assembly(platform, {options.headless, nullptr, nullptr, writeError});
    backend->setStatusIconMenus(assembly.menus.get());
    DaemonConfiguration configuration{socketPath, dataDir, options.headless,
                                      options.resumeManagement};
    // Voice's release gates: this port behaves as 26.0, so none of its voice is held back.
    configuration.systemVersion = SystemVersion{26, 0};
    DaemonLifetime lifetime(runtime, processes, [&backend] { backend->flushPreferences(); });
    // A daemon whose display server went away would go on answering for windows nobody can
    // see: it saves what it knows and ends, so that whoever starts sessions starts it again.
    backend->watchServer([&](const std::string& line) {
        writeError(line);
        lifetime.stop(1);
    });
    std::shared_ptr<OrvaneDaemonController> controller =
        assembly.start(configuration, store, std::move(initialState));
    lifetime.attach(controller, platform.workspace);
    if (firstLayout)
        for (const std::string& display :
             FirstLaunch::displaysToSet(controller->lockedState(), *firstLayout))
            controller->settings().settingsSetDisplayTiled(display,
                                                           *firstLayout == DisplayMode::tiled);
    // Posted behind the interface start-up, so that the menu is there for the first line.
    if (!options.headless && StatusMenuInput::requested(processes))
        runtime.mainQueue().async(chooseFromInput);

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
