#include <benchmark/benchmark.h>

#include <string>

#include "Daemon/PublishedState.h"
#include "Shortcuts/GreenButtonInterceptor.h"
#include "Shortcuts/HotkeyManager.h"
#include "Sim/ManualRuntime.h"
#include "Sim/SimDesktop.h"
#include "Sim/SimEventTaps.h"
#include "TestSupport/SampleStates.h"

namespace orvane {
namespace {

// The sample desktop: 3 workspaces (and a fourth, "3") over 2 displays, 100 windows, as
// the controller publishes it.
PublishedState& published() {
    static PublishedState state;
    static const bool filled = [] {
        OrvaneState s = testing::largeState(3, 100);
        s.workspaces.push_back(Workspace{"3", "Three", {}});
        state.replace(std::make_shared<const OrvaneState>(std::move(s)));
        return true;
    }();
    (void)filled;
    return state;
}

/// A manager over the sim whose `hasWorkspace` copies the published state, as the
/// controller's does, and whose command sender is a stub.
struct KeyBench {
    platform::ManualRuntime runtime;
    platform::SimDesktop desktop{runtime};
    platform::SimEventTaps taps;
    KeyboardBindings bindings;
    int commands = 0;
    HotkeyManager manager{
        HotkeyManager::Services{
            desktop, taps, runtime.mainQueue(), [] { return true; }, {}, {}, {}, {}},
        [this]() -> const KeyboardBindings& { return bindings; },
        [](const std::string& id) {
            for (const auto& workspace : published().read()->workspaces)
                if (workspace.id == id) return true;
            return false;
        },
        [this](const OrvaneCommand&) { ++commands; }};
};

platform::TapEvent key(std::uint16_t code, std::uint32_t flags) {
    platform::TapEvent event;
    event.type = platform::InputEvent::Type::keyDown;
    event.keyCode = code;
    event.modifiers = flags;
    return event;
}

// ⌥Z: a chord that matches no binding (target ≤ 5 µs).
void hotkeyUnmatchedChord(benchmark::State& bench) {
    KeyBench b;
    const auto event = key(6, platform::ModifierFlag::option);
    for (auto _ : bench) benchmark::DoNotOptimize(b.manager.handleKeyDown(event));
}

// ⌥3 with workspace "3" in the published state and the command stubbed (target ≤ 0.1 ms).
void hotkeyWorkspaceChord(benchmark::State& bench) {
    KeyBench b;
    const auto event = key(20, platform::ModifierFlag::option);
    for (auto _ : bench) benchmark::DoNotOptimize(b.manager.handleKeyDown(event));
    if (b.commands == 0) bench.SkipWithError("no command");
}

// A left click outside every button region as the interceptor's callback decides it: the
// copy of the published state and the region test, no Accessibility query (target ≤ 0.1 ms).
void zoomButtonClickOutsideTheRegions(benchmark::State& bench) {
    const platform::Point point{700, 500};
    for (auto _ : bench) {
        const OrvaneState state = *published().read();
        benchmark::DoNotOptimize(GreenButtonInterceptor::window(point, state));
    }
}

}  // namespace

BENCHMARK(hotkeyUnmatchedChord);
BENCHMARK(hotkeyWorkspaceChord);
BENCHMARK(zoomButtonClickOutsideTheRegions);

}  // namespace orvane
