// The four-finger road's hot paths: one recognizer step of a tracked swipe, the monitor's
// frame with the trace off (trackpads deliver a frame every 8-11 ms, and the guard's thread
// waits on the same lock), the guard's decision for a press with no hand (every click and
// scroll of the session), and the evdev assembly of one frame of four slots.

#include <benchmark/benchmark.h>
#include <linux/input.h>

#include "Gestures/FourFingerInputGuard.h"
#include "Gestures/FourFingerRecognizer.h"
#include "Gestures/MultitouchGestureMonitor.h"
#include "Posix/EvdevFrameAssembler.h"
#include "Sim/FakeTrackpads.h"
#include "Sim/ManualRuntime.h"
#include "Sim/RecordingUI.h"
#include "Sim/SimDesktop.h"
#include "Sim/SimEventTaps.h"
#include "TestSupport/FrameScript.h"

namespace {

using namespace orvane;
using namespace orvane::platform;

/// Four touches that move right a little each frame, so every step is a tracking change.
std::vector<std::vector<TouchPoint>> trackingFrames() {
    testing::FrameScript script;
    script.land(4, {0.3f, 0.5f}, 0.05f, 0).swipe(0.4f, 0, 0, 1, 1000);
    std::vector<std::vector<TouchPoint>> frames;
    for (const auto& frame : script.frames()) frames.push_back(frame.touches);
    return frames;
}

void BM_RecognizerTrackingFrame(benchmark::State& state) {
    const auto frames = trackingFrames();
    FourFingerRecognizer recognizer;
    recognizer.feed(frames[0], 0);
    recognizer.feed(frames[1], 0.001);
    std::size_t i = 1;
    double t = 0.001;
    for (auto _ : state) {
        if (++i == frames.size()) i = 1;  // back and forth within tracking
        t += 0.001;
        benchmark::DoNotOptimize(recognizer.feed(frames[i], t));
    }
}
BENCHMARK(BM_RecognizerTrackingFrame);

struct Scene {
    ManualRuntime runtime;
    SimDesktop desktop{runtime};
    RecordingUI ui;
    FakeTrackpads pads{runtime.mainQueue()};
    InputTrace trace{"/nonexistent/orvane-bench-marker", "/nonexistent/orvane-bench.log",
                     runtime.clock()};
    std::shared_ptr<MultitouchGestureMonitor> monitor = MultitouchGestureMonitor::create(
        {&pads, desktop, runtime.mainQueue(), runtime.clock(), ui, trace},
        [](const FourFingerEvent&) {});
};

void BM_MonitorProcessTraceOff(benchmark::State& state) {
    Scene scene;
    const auto frames = trackingFrames();
    scene.monitor->process(frames[0], 0);
    scene.monitor->process(frames[1], 0.001);
    std::size_t i = 1;
    double t = 0.001;
    for (auto _ : state) {
        if (++i == frames.size()) i = 1;
        t += 0.001;
        scene.monitor->process(frames[i], t);
    }
}
BENCHMARK(BM_MonitorProcessTraceOff);

void BM_GuardFilterPressWithoutHand(benchmark::State& state) {
    Scene scene;
    SimEventTaps taps;
    FourFingerInputGuard guard({taps, scene.runtime.clock(), scene.ui, scene.trace, nullptr},
                               scene.monitor);
    guard.installOnCallingThread();
    auto tap = taps.chain().front();
    TapEvent press;
    press.type = InputEvent::Type::leftMouseDown;
    TapEvent release = press;
    release.type = InputEvent::Type::leftMouseUp;
    bool down = true;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tap->decide(down ? press : release, std::nullopt));
        down = !down;
    }
}
BENCHMARK(BM_GuardFilterPressWithoutHand);

void BM_EvdevFourSlotFrame(benchmark::State& state) {
    EvdevDeviceFacts facts;
    facts.pointer = facts.hasPositionX = facts.hasPositionY = true;
    facts.slotCount = 5;
    facts.maximumX = 1200;
    facts.maximumY = 800;
    EvdevFrameAssembler assembler(facts);
    for (int s = 0; s < 4; ++s) assembler.setSlot(s, 10 + s, 300 + 100 * s, 400);
    std::vector<EvdevEvent> frame;
    for (int s = 0; s < 4; ++s) {
        frame.push_back({EV_ABS, ABS_MT_SLOT, s, 0});
        frame.push_back({EV_ABS, ABS_MT_POSITION_X, 301 + 100 * s, 0});
        frame.push_back({EV_ABS, ABS_MT_POSITION_Y, 401, 0});
    }
    frame.push_back({EV_SYN, SYN_REPORT, 0, 1});
    for (auto _ : state) {
        for (const EvdevEvent& event : frame) benchmark::DoNotOptimize(assembler.feed(event));
        benchmark::DoNotOptimize(assembler.frame().data());
    }
}
BENCHMARK(BM_EvdevFourSlotFrame);

}  // namespace
