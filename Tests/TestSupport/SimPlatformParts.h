#pragma once

#include <memory>
#include <string>

#include "Backends/SimBackend.h"
#include "Platform.h"
#include "Sim/FakeProcesses.h"
#include "Sim/ManualRuntime.h"
#include "Sim/RecordingUI.h"

namespace orvane::testing {

/// The sim backend as the program's entry makes it, on virtual time, with processes and an
/// interface that tests script and read, for tests and benchmarks that start the program's
/// own assembly with its interface (panels on the sim's window host). Header-only: its users
/// link the sim backend themselves.
struct SimPlatformParts {
    platform::ManualRuntime runtime;
    platform::FakeProcesses processes;
    platform::RecordingUI ui;
    std::unique_ptr<SimBackend> backend = SimBackend::make({runtime, processes, ui}, 0);
    platform::SimDesktop& desktop = backend->desktop;
    platform::SimWindowHost& host = backend->windows;
    platform::Platform& platform = withoutGesturePreferences(backend->platform());

    /// No desktop on Linux keeps swipe settings: a test that scripts the system's gesture
    /// preferences puts its own in, where the sim program keeps the sim's.
    /// An application the desktop runs, "Editor" unless named.
    platform::Pid launchApp(std::string name = "Editor",
                            std::string bundleID = "com.example.editor") {
        platform::SimAppSpec app;
        app.name = std::move(name);
        app.bundleID = std::move(bundleID);
        return desktop.launchApp(app);
    }
    /// A titled window of `pid` at `frame`.
    platform::WindowNumber openWindow(platform::Pid pid, Rect frame, std::string title) {
        platform::SimWindowSpec spec;
        spec.pid = pid;
        spec.frame = frame;
        spec.title = std::move(title);
        return desktop.openWindow(spec);
    }

    static platform::Platform& withoutGesturePreferences(platform::Platform& platform) {
        platform.gestureDomains = nullptr;
        return platform;
    }
};

}  // namespace orvane::testing
