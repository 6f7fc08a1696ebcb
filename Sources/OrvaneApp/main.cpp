// The Orvane daemon: reads the command line, picks the platform backend, recovers the saved
// model, starts the controller (socket and handshake line) and runs the main loop until a
// signal shuts it down.

#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "Audio/AlsaAudioDevices.h"
#include "Audio/SndfileAudioFiles.h"
#include "DBus/DBusStatusTray.h"
#include "Daemon/CheckpointRecovery.h"
#include "Daemon/DaemonAssembly.h"
#include "Daemon/LaunchOptions.h"
#include "Daemon/OrvaneDaemonController.h"
#include "Daemon/PausedMenu.h"
#include "Daemon/SocketProbe.h"
#include "Diagnostics/InputTrace.h"
#include "Dialogs.h"
#include "Null/MissingSpeechModelLibrary.h"
#include "Null/NullDesktop.h"
#include "Null/NullEventTaps.h"
#include "Null/NullUI.h"
#include "Onboarding/FirstLaunch.h"
#include "Persistence/CheckpointStore.h"
#include "Persistence/LayoutAutosave.h"
#include "Posix/EvdevTouchDevices.h"
#include "Posix/FilePreferences.h"
#include "Posix/PosixProcesses.h"
#include "Posix/PosixRuntime.h"
#include "Posix/PsiMemoryPressure.h"
#include "Protocol/OrvanePaths.h"
#include "Showcase/ShowcaseExporter.h"
#include "Sim/MemoryPasteboard.h"
#include "Sim/ScriptedSpeechRecognizer.h"
#include "Sim/SimAudioDevices.h"
#include "Sim/SimAudioFiles.h"
#include "Sim/SimCaptureService.h"
#include "Sim/SimDesktop.h"
#include "Sim/SimGestureDomains.h"
#include "Sim/SimMemoryPressure.h"
#include "Sim/SimWindowHost.h"
#include "Speech/PocketsphinxRecognizer.h"
#include "StatusIconPicture.h"
#include "ToolkitSystemUI.h"
#include "X11/X11CaptureService.h"
#include "X11/X11Desktop.h"
#include "X11/X11EventTaps.h"
#include "X11/X11MotionPreference.h"
#include "X11/X11Pasteboard.h"
#include "X11/X11ScreenCapture.h"
#include "X11/X11SettledWindowList.h"
#include "X11/X11SystemTray.h"
#include "X11/X11WindowHost.h"

using namespace orvane;

namespace {

void writeError(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

/// The desktop of one backend, as the five interfaces the platform struct takes. The null
/// desktop is always there: it answers what the X11 desktop has no part of. Preferences are
/// the sim's own, else files in the user's configuration folder.
struct Desktop {
    std::unique_ptr<platform::NullDesktop> null;
    std::unique_ptr<platform::FilePreferences> files;
    std::unique_ptr<platform::SimDesktop> sim;
    std::unique_ptr<platform::X11Desktop> x11;
    std::unique_ptr<platform::X11ScreenCapture> x11Capture;
    std::unique_ptr<platform::X11CaptureService> x11CaptureService;
    std::unique_ptr<platform::X11SettledWindowList> x11WindowList;
    /// The sim's pictures and streams; the other backends take stills through
    /// `screenCapture` alone.
    std::unique_ptr<platform::SimCaptureService> simCapture;
    /// The sim's own gesture preferences; the other backends have none.
    std::unique_ptr<platform::SimGestureDomains> simGestures;

    platform::ScreenCapture& screenCapture() {
        if (sim) return *sim;
        if (x11Capture) return *x11Capture;
        return platform::ScreenCapture::none();
    }

    template <class Interface>
    Interface& as() {
        if (sim) return *sim;
        if constexpr (std::is_same_v<Interface, platform::Preferences>) return *files;
        if constexpr (std::is_base_of_v<Interface, platform::X11Desktop>) {
            if (x11) return *x11;
        }
        return *null;
    }

    /// Our windows, monitors, pointer and cursors on the sim or the X server; the desktop
    /// must be there first.
    std::unique_ptr<platform::SimWindowHost> simWindows;
    std::shared_ptr<platform::X11WindowHost> x11Windows;
    /// The clipboard: in memory on the sim, the CLIPBOARD selection on the X server.
    std::unique_ptr<platform::MemoryPasteboard> simPasteboard;
    std::unique_ptr<platform::X11Pasteboard> x11Pasteboard;
    std::unique_ptr<platform::X11MotionPreference> x11Motion;

    template <class Service>
    Service* windowService() {
        if (simWindows) return simWindows.get();
        if (x11Windows) return x11Windows.get();
        return nullptr;
    }

    /// Session event taps: the sim's, the X server's, or none that ever work.
    platform::NullEventTaps nullTaps;
    std::unique_ptr<platform::X11EventTaps> x11Taps;
    /// The kernel's touchpads, read beside the X server; the sim has no trackpad.
    std::unique_ptr<platform::EvdevTouchDevices> touchpads;
    platform::EventTaps* eventTaps() {
        if (simWindows) return &simWindows->eventTaps();
        if (x11Taps) return x11Taps.get();
        return &nullTaps;
    }
};

/// The microphones, sound files and recognisers of spoken commands: the scripted ones on
/// the sim, ALSA, libsndfile and pocketsphinx on every other backend. The second
/// recogniser's model exists nowhere on this system.
struct Hearing {
    std::unique_ptr<platform::AudioDevices> devices;
    std::unique_ptr<platform::AudioFiles> files;
    std::unique_ptr<platform::SpeechRecognizer> recognizer;
    platform::MissingSpeechModelLibrary models;

    Hearing(platform::Runtime& runtime, bool sim) {
        if (sim) {
            devices = std::make_unique<platform::SimAudioDevices>(runtime);
            files = std::make_unique<platform::SimAudioFiles>();
            recognizer = std::make_unique<platform::ScriptedSpeechRecognizer>(runtime);
            return;
        }
        auto trace = [](const std::string& line) {
            InputTrace::shared().log([&] { return line; });
        };
        devices = std::make_unique<platform::AlsaAudioDevices>(trace);
        files = std::make_unique<platform::SndfileAudioFiles>();
        recognizer = std::make_unique<platform::PocketsphinxRecognizer>(
            platform::PocketsphinxRecognizer::Options{"", 0.01, trace}, *files);
    }
    void connect(platform::Platform& platform) {
        platform.audioDevices = devices.get();
        platform.audioFiles = files.get();
        platform.speechRecognizer = recognizer.get();
        platform.speechModels = &models;
    }
};

/// The environment variable that lets a program stand in for the user of the status menu
/// (the paused one, or the managing daemon's with its interface): with the value "stdin",
/// every line read from standard input is the path of a status-menu item to choose, titles
/// joined by " > " ("Workspaces > New Workspace"), as a click on it would. Only the menu's
/// own items can be reached this way.
constexpr const char* statusMenuInputVariable = "ORVANE_STATUS_MENU_INPUT";

/// Reads item paths from standard input on a thread of its own and chooses each on the main
/// queue. The thread ends at the end of the input; it touches nothing but the descriptor
/// and the main queue.
void chooseStatusMenuItemsFromInput(platform::Runtime& runtime, platform::NullUI& ui) {
    std::thread([&runtime, &ui] {
        std::string pending;
        char buffer[256];
        for (;;) {
            const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (count < 0 && errno == EINTR) continue;
            if (count <= 0) return;
            pending.append(buffer, static_cast<std::size_t>(count));
            for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
                std::string title = pending.substr(0, end);
                pending.erase(0, end + 1);
                runtime.mainQueue().async([&ui, title] { ui.chooseStatusMenuItem(title); });
            }
        }
    }).detach();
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
            desktop.x11Capture =
                std::make_unique<platform::X11ScreenCapture>(desktop.x11->connection());
            desktop.x11CaptureService =
                std::make_unique<platform::X11CaptureService>(*desktop.x11, runtime.clock());
            desktop.x11WindowList = std::make_unique<platform::X11SettledWindowList>(*desktop.x11);
        } else if (options.backend) {
            writeError("ORVANE_ERROR cannot use the X server: " + connected.error() + "\n");
            return 1;
        }
        // Without a reachable X server the default backend is null.
    }
    desktop.null =
        std::make_unique<platform::NullDesktop>(static_cast<platform::Pid>(::getpid()), &processes);
    if (!desktop.sim)
        desktop.files = std::make_unique<platform::FilePreferences>(
            platform::FilePreferences::defaultFolder(),
            runtime.serialQueue("com.kelvora.orvane.preferences", QualityOfService::utility));
    if (desktop.sim) {
        desktop.simWindows = std::make_unique<platform::SimWindowHost>(*desktop.sim, runtime);
        desktop.simCapture = std::make_unique<platform::SimCaptureService>(*desktop.sim, runtime);
        desktop.simPasteboard = std::make_unique<platform::MemoryPasteboard>();
    }
    if (desktop.x11) {
        desktop.x11Windows = platform::X11WindowHost::create(*desktop.x11, runtime);
        desktop.x11Pasteboard =
            platform::X11Pasteboard::open(desktop.x11->connection().displayName());
        desktop.x11Motion = platform::X11MotionPreference::open(
            desktop.x11->connection().displayName(), runtime.mainQueue());
        // Without a connection of their own the taps are refused, as where there is no input.
        if (auto taps = platform::X11EventTaps::open(*desktop.x11, {}); taps.ok())
            desktop.x11Taps = std::move(taps).value();
        desktop.touchpads = std::make_unique<platform::EvdevTouchDevices>(runtime.mainQueue());
    }
    // On the X server alerts are drawn by the toolkit in a panel of ours; elsewhere they go
    // to standard error and answer their first button.
    std::unique_ptr<ui::TextSystem> alertText;
    ui::Theme alertTheme;
    std::unique_ptr<ui::Dialogs> dialogs;
    std::unique_ptr<ui::ToolkitSystemUI> drawnUI;
    // The status item where the session has a status-notifier host (now or later); without
    // a session bus there is none, and the menu stays reachable through the stdin route.
    std::unique_ptr<platform::DBusStatusTray> statusTray;
    // Else an icon in the X screen's system tray (now or later), whose click opens the same
    // menu drawn by the toolkit, by the menu host the assembly makes below.
    std::unique_ptr<platform::X11SystemTray> iconTray;
    std::unique_ptr<ui::StatusIconPicture> iconPicture;
    ui::PopupMenuHost* trayMenus = nullptr;
    if (desktop.x11Windows && !options.headless) {
        statusTray = platform::DBusStatusTray::open(runtime, std::nullopt);
        alertText = ui::makePangoTextSystem();
        iconPicture = std::make_unique<ui::StatusIconPicture>(*alertText, alertTheme);
        platform::X11SystemTray::Hooks hooks;
        hooks.draw = [&iconPicture](const std::string& title, int w, int h, bool opaque) {
            return iconPicture->draw(title, w, h, opaque);
        };
        hooks.width = [&iconPicture](const std::string& title, int h) {
            return iconPicture->width(title, h);
        };
        hooks.openMenu = [&trayMenus, &desktop](std::shared_ptr<platform::Menu> menu,
                                                platform::ScreenRect icon, double clickTime) {
            platform::DisplayServer& displays = desktop.as<platform::DisplayServer>();
            const Rect main = displays.bounds(displays.mainDisplay());
            if (trayMenus)
                trayMenus->popUpMenu(std::move(menu), icon,
                                     platform::ScreenRect{main.x, 0, main.width, main.height},
                                     clickTime);
        };
        hooks.toScreen = [windows = desktop.x11Windows.get()](int x, int y, int w, int h) {
            return windows->screenRectOfRoot(x, y, static_cast<std::uint32_t>(w),
                                             static_cast<std::uint32_t>(h));
        };
        iconTray = platform::X11SystemTray::open(runtime, desktop.x11->connection().displayName(),
                                                 desktop.x11->connection().screenNumber(),
                                                 std::move(hooks));
        // The icon waits for the status-notifier watcher's answer, and leaves the tray
        // while a watcher shows the item.
        if (statusTray && iconTray) {
            iconTray->setStandby(true);
            statusTray->onRegistration(
                [tray = iconTray.get()](bool accepted) { tray->setStandby(accepted); });
        }
        platform::DisplayServer& displays = desktop.as<platform::DisplayServer>();
        dialogs = std::make_unique<ui::Dialogs>(
            *desktop.x11Windows, runtime, *alertText, alertTheme, [&displays] {
                const Rect main = displays.bounds(displays.mainDisplay());
                return platform::ScreenRect{main.x, 0, main.width, main.height};
            });
        std::vector<platform::StatusTray*> trays;
        if (statusTray) trays.push_back(statusTray.get());
        if (iconTray) trays.push_back(iconTray.get());
        drawnUI = std::make_unique<ui::ToolkitSystemUI>(ui, *dialogs, std::move(trays));
    }
    platform::SystemUI& systemUI = drawnUI ? static_cast<platform::SystemUI&>(*drawnUI) : ui;
    platform::Platform platform{desktop.as<platform::Accessibility>(),
                                desktop.as<platform::WindowServer>(),
                                desktop.as<platform::DisplayServer>(),
                                desktop.as<platform::Workspace>(),
                                desktop.as<platform::Preferences>(),
                                processes,
                                runtime,
                                systemUI,
                                desktop.screenCapture(),

                                desktop.windowService<platform::WindowHost>(),
                                desktop.windowService<platform::EventMonitors>(),
                                desktop.windowService<platform::Pointer>(),
                                desktop.windowService<platform::Cursors>(),
                                desktop.x11CaptureService.get(),
                                desktop.eventTaps()};
    if (desktop.simCapture) platform.capture = desktop.simCapture.get();
    platform.touchDevices = desktop.touchpads.get();
    if (desktop.sim) {
        desktop.simGestures = std::make_unique<platform::SimGestureDomains>();
        platform.gestureDomains = desktop.simGestures.get();
    }
    if (desktop.simPasteboard) platform.pasteboard = desktop.simPasteboard.get();
    if (desktop.x11Pasteboard) platform.pasteboard = desktop.x11Pasteboard.get();
    if (desktop.x11Motion) platform.motion = desktop.x11Motion.get();
    platform.windowList = desktop.x11WindowList.get();
    platform.desktopGeneration = desktop.x11WindowList.get();
    // The sim's memory pressure comes only when a test sets it off; elsewhere the kernel's.
    std::unique_ptr<platform::MemoryPressureSource> memoryPressure;
    if (desktop.sim)
        memoryPressure = std::make_unique<platform::SimMemoryPressure>(runtime.mainQueue());
    else
        memoryPressure = platform::PsiMemoryPressure::open(runtime.mainQueue());
    platform.memoryPressure = memoryPressure.get();
    Hearing hearing(runtime, desktop.sim != nullptr);
    hearing.connect(platform);
    systemUI.setActivationPolicy(platform::ActivationPolicy::accessory);

    if (options.exportShowcase) {
        // Off screen, before any checkpoint, gate or controller: no display is needed.
        const int frames = showcase::ShowcaseExporter::exportTo(
            std::filesystem::absolute(*options.exportShowcase), 2,
            [&processes](const std::string& name) { return processes.environment(name); },
            platform.preferences, runtime);
        std::printf("showcase: %d frames\n", frames);
        return frames >= 1 ? 0 : 1;
    }

    // The paused process reads and writes nothing of the data directory and has no socket.
    std::unique_ptr<ui::PopupMenuHost> pausedMenus;
    if (options.paused) {
        if (iconTray && platform.windows) {
            pausedMenus = std::make_unique<ui::PopupMenuHost>(
                *platform.windows, runtime, *alertText, alertTheme, platform.monitors,
                &platform.displays);
            trayMenus = pausedMenus.get();
        }
        if (processes.environment(statusMenuInputVariable) == "stdin") {
            // Posted first, so that the items it chooses come after the menu's installation.
            runtime.mainQueue().async([&] { chooseStatusMenuItemsFromInput(runtime, ui); });
        }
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
    const bool alertsReachAUser = drawnUI != nullptr;
    OrvaneState initialState =
        CheckpointRecovery::startupState(*store, options.headless || !alertsReachAUser,
                                         {systemUI, platform.workspace, processes, writeError});

    // The first-launch gate, where someone can answer a window: a first run (or a lost
    // Accessibility grant) asks the welcome window before anything else starts.
    std::optional<DisplayMode> firstLayout;
    if (!options.headless && platform.windows) {
        std::signal(SIGTERM, SIG_IGN);
        platform::Subscription quitGate =
            runtime.onSignal(SIGTERM, [&processes] { processes.exit(0); });
        std::unique_ptr<ui::TextSystem> gateText = alertText ? nullptr : ui::makePangoTextSystem();
        ui::Animator gateAnimator(runtime);
        const bool allowed = FirstLaunch::allowStartup(
            dataDir, store->fileURL(), [&firstLayout](DisplayMode mode) { firstLayout = mode; },
            {runtime, *platform.windows, platform.displays, platform.ax, platform.workspace,
             platform.preferences, systemUI, alertTheme, alertText ? *alertText : *gateText,
             gateAnimator});
        if (!allowed) {
            if (desktop.files) desktop.files->flush();
            processes.exit(0);
        }
    }

    // The window services, overlays and hooks of this backend; they live as long as the
    // process: lanes and queued work may still use them while the controller shuts down.
    DaemonAssembly assembly(platform, {options.headless, nullptr, nullptr, writeError});
    trayMenus = assembly.menus.get();
    DaemonConfiguration configuration{socketPath, dataDir, options.headless,
                                      options.resumeManagement};
    // Voice's release gates: this port behaves as 26.0, so none of its voice is held back.
    configuration.systemVersion = SystemVersion{26, 0};
    // The termination signals are taken before the controller starts: READY tells clients
    // they may talk to the daemon, and a SIGTERM right after it must end it cleanly (exit 0),
    // never by the signal's default action.
    std::shared_ptr<OrvaneDaemonController> controller;
    // Preferences written behind are on disk before the process ends.
    auto flushPreferences = [&] {
        if (desktop.files) desktop.files->flush();
    };
    auto stop = [&] {
        if (controller) controller->shutdown();
        flushPreferences();
        processes.exit(0);
    };
    std::signal(SIGTERM, SIG_IGN);
    std::signal(SIGINT, SIG_IGN);
    platform::Subscription onTerm = runtime.onSignal(SIGTERM, stop);
    platform::Subscription onInt = runtime.onSignal(SIGINT, stop);
    // A daemon whose X server went away would go on answering for windows nobody can see:
    // it saves what it knows and ends, so that whoever starts sessions starts it again.
    platform::Subscription onServerLost;
    if (desktop.x11)
        onServerLost = desktop.x11->onConnectionLost([&] {
            std::string display = desktop.x11->connection().displayName();
            if (display.empty()) display = processes.environment("DISPLAY").value_or("");
            writeError("ORVANE_ERROR lost the connection to the X server of display \"" + display +
                       "\"; stopping\n");
            if (controller) controller->shutdown();
            flushPreferences();
            processes.exit(1);
        });
    // A test hook: with ORVANE_X11_REPLY_REPORT set, SIGUSR1 prints how many requests with
    // replies the X11 backend has asked of the server so far, so that a process test can say
    // what a piece of work costs it.
    platform::Subscription onReplyReport;
    if (desktop.x11 && processes.environment("ORVANE_X11_REPLY_REPORT"))
        onReplyReport = runtime.onSignal(SIGUSR1, [&] {
            std::printf("x11_replies=%llu x11_writes=%llu x11_fences=%llu x11_flushes=%llu\n",
                        static_cast<unsigned long long>(desktop.x11->connection().repliesAsked()),
                        static_cast<unsigned long long>(desktop.x11->windowWritesSent()),
                        static_cast<unsigned long long>(desktop.x11->fencesSent()),
                        static_cast<unsigned long long>(desktop.x11->writeFlushes()));
            std::fflush(stdout);
        });
    controller = assembly.start(configuration, store, std::move(initialState));
    if (firstLayout)
        for (const std::string& display :
             FirstLaunch::displaysToSet(controller->lockedState(), *firstLayout))
            controller->settingsSetDisplayTiled(display, *firstLayout == DisplayMode::tiled);
    // Posted behind the interface start-up, so that the menu is there for the first line.
    if (!options.headless && processes.environment(statusMenuInputVariable) == "stdin")
        runtime.mainQueue().async([&] { chooseStatusMenuItemsFromInput(runtime, ui); });

    platform::Subscription onTerminate = platform.workspace.observe(
        platform::SystemEvent::willTerminate, [&](const platform::WorkspaceNote&) {
            controller->shutdown();
            flushPreferences();
        });
    platform::Subscription onPowerOff = platform.workspace.observe(
        platform::SystemEvent::willPowerOff,
        [&](const platform::WorkspaceNote&) { controller->autosave().suspend(); });
    platform::Subscription activity =
        ui.beginActivity(platform::ActivityOptions::userInitiatedAllowingIdleSystemSleep |
                             platform::ActivityOptions::latencyCritical,
                         "Window manager: responds to input and display changes");

    runtime.runMainLoop();
    // "Quit Tindra" ends the loop after shutting the controller down; the process ends as on
    // SIGTERM.
    flushPreferences();
    processes.exit(0);
    return 0;
}
