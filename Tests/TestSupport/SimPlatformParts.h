#pragma once

#include "Platform.h"
#include "Sim/FakeProcesses.h"
#include "Sim/ManualRuntime.h"
#include "Sim/RecordingUI.h"
#include "Sim/SimDesktop.h"
#include "Sim/SimWindowHost.h"

namespace orvane::testing {

/// The simulated desktop's pieces on virtual time and the platform made of them, for tests
/// and benchmarks that start the program's own assembly with its interface (panels on the
/// sim's window host). Header-only: its users link the sim backend themselves.
struct SimPlatformParts {
    platform::ManualRuntime runtime;
    platform::SimDesktop desktop{runtime};
    platform::SimWindowHost host{desktop, runtime};
    platform::FakeProcesses processes;
    platform::RecordingUI ui;
    platform::Platform platform{desktop, desktop, desktop, desktop, desktop, processes, runtime,
                                ui,      desktop, &host,   &host,   &host,   &host};
};

}  // namespace orvane::testing
