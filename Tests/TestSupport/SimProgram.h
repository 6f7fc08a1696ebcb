#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "Daemon/CheckpointRecovery.h"
#include "Daemon/DaemonAssembly.h"
#include "Daemon/OrvaneDaemonController.h"
#include "Persistence/CheckpointStore.h"
#include "Reducer/DisplayTransitionGuard.h"
#include "TestSupport/SimPlatformParts.h"
#include "TestSupport/SocketTestSupport.h"
#include "TextSystem.h"

namespace orvane::testing {

/// The program as its entry assembles it (`DaemonAssembly`, with its interface), started on
/// the sim backend its entry makes (`SimPlatformParts`), for tests and benchmarks that drive what
/// the user gets rather than a hand-built copy of the wiring. Its socket and data folder lie in a
/// fresh directory of its own. Header-only: its users link the sim backend and the daemon.
///
/// The program stops, and lets its last queued work run, when this is destroyed. A base is
/// destroyed after the members of the type deriving from it, so a fixture whose own members
/// the program uses (stand-ins it put into `platform`) calls `stop()` in its own destructor.
struct SimProgram : SimPlatformParts {
    struct Options {
        /// The panels' text through the system's fonts (Pango) rather than a fixed advance per
        /// character.
        bool systemFonts = false;
    };
    /// How one start goes.
    struct Start {
        /// The checkpoint the program starts from.
        OrvaneState state = CheckpointRecovery::defaultState();
        bool headless = false;
        /// A resumed process: its display guard starts with it.
        bool resuming = false;
        /// Every display is made tiled at once, before the wait.
        bool tiled = false;
        /// The start-up and the first display change's protection are let run out
        /// (`DisplayTransitionGuard::displayProtection` and half a second of virtual time);
        /// false leaves the clock where the start left it.
        bool settle = true;
    };

    SimProgram() : SimProgram(Options{}) {}
    explicit SimProgram(Options options) : options(options) {}
    SimProgram(const SimProgram&) = delete;
    SimProgram& operator=(const SimProgram&) = delete;
    ~SimProgram() {
        if (controller) stop();
    }

    OrvaneDaemonController& start() { return start(Start{}); }
    /// Assembles the program afresh and starts it from `how.state` with the checkpoint store of
    /// `dataFolder`, read first as the entry reads it. A program started before should be
    /// stopped first.
    OrvaneDaemonController& start(Start how) {
        const bool systemFonts = options.systemFonts;
        assembly = std::make_unique<DaemonAssembly>(
            platform, DaemonAssembly::Options{how.headless,
                                              [systemFonts] {
                                                  return systemFonts
                                                             ? ui::makePangoTextSystem()
                                                             : ui::makeFixedAdvanceTextSystem();
                                              },
                                              [](std::string_view) {}, [](std::string_view) {}});
        auto store = std::make_shared<CheckpointStore>(dataFolder);
        EXPECT_TRUE(store->read().ok());
        controller = assembly->start({socketPath, dataFolder, how.headless, how.resuming}, store,
                                     std::move(how.state));
        if (how.tiled) {
            for (const auto& info : controller->lockedState().displays)
                controller->handle(
                    IPCRequest{"test", commands::SetDisplayMode{info.uuid, DisplayMode::tiled}});
        }
        if (how.settle) runtime.advance(DisplayTransitionGuard::displayProtection + 0.5);
        return *controller;
    }
    /// Shuts the program down, lets a second of virtual time run and drops the controller; the
    /// assembly stays until the next start or the end.
    void stop() {
        if (controller) controller->shutdown();
        runtime.advance(1);
        controller.reset();
    }

    Options options;
    /// The sim backend's pictures and memory pressure, for tests to script.
    platform::SimCaptureService& captures = backend->capture;
    platform::SimMemoryPressure& pressure = backend->memoryPressure;
    SocketDirectory directory;
    /// Where the program listens and keeps its files; change them before a start.
    std::string socketPath = directory.path() + "/d.sock";
    std::string dataFolder = directory.path() + "/data";
    std::unique_ptr<DaemonAssembly> assembly;
    std::shared_ptr<OrvaneDaemonController> controller;
};

}  // namespace orvane::testing
