#pragma once

#include <memory>
#include <vector>

#include "Gestures/MultitouchGestureMonitor.h"
#include "Sim/FakeTrackpads.h"
#include "Sim/ManualRuntime.h"
#include "Sim/RecordingUI.h"
#include "Sim/SimDesktop.h"
#include "TestSupport/FrameScript.h"
#include "TestSupport/TemporaryDirectory.h"

namespace orvane::testing {

/// A monitor over one fake trackpad on the manual runtime, recording its events; the input
/// trace is on, written to a temporary folder.
struct HandScene {
    HandScene() { writeFileText(folder.path() / "marker", ""); }

    void make() {
        monitor = MultitouchGestureMonitor::create(
            {&pads, desktop, runtime.mainQueue(), runtime.clock(), ui, trace},
            [this](const FourFingerEvent& event) { events.push_back(event); });
        monitor->startMonitoring();
    }

    /// Every frame of the script on the trackpad, each at its own time.
    void play(const FrameScript& script) {
        for (const auto& frame : script.frames()) pads.sendTouches(pad, frame.touches, frame.time);
    }
    /// Four fingers down at the middle of the trackpad.
    void landHand(double t = 0) {
        FrameScript script;
        script.land(4, {0.5f, 0.5f}, 0.05f, t);
        play(script);
    }
    void fingers(std::size_t n, double t = 0) {
        FrameScript script;
        script.land(n, {0.5f, 0.5f}, 0.05f, t);
        play(script);
    }
    double now() { return runtime.clock().uptimeSeconds(); }

    TemporaryDirectory folder;
    platform::ManualRuntime runtime;
    platform::SimDesktop desktop{runtime};
    platform::RecordingUI ui;
    platform::FakeTrackpads pads{runtime.mainQueue()};
    platform::TouchDevice pad = pads.addDevice();
    InputTrace trace{(folder.path() / "marker").string(), (folder.path() / "trace.log").string(),
                     runtime.clock()};
    std::vector<FourFingerEvent> events;
    std::shared_ptr<MultitouchGestureMonitor> monitor;
};

}  // namespace orvane::testing
