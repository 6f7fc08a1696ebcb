// The settings window in the program as its entry assembles it on the simulated desktop.
// "SettingsSnapshot" is the bridge's snapshot with 2 displays, 4 microphones, 3 detected
// assistants (configuration files of 10 KB each, under a home folder of their own) and 10
// floating apps: it runs every second while the window is open. "SettingsShowFirst" is the
// first `showSettings` up to the window's first picture (model, window, views, layout,
// drawing); "SettingsShowAgain" a later one after a close. "VoicePageAfterSnapshotChange" is
// the Voice page, on real text shaping, after the window's refresh published a snapshot with a
// microphone unplugged or plugged back in: rebuilt, laid out and drawn.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>

#include "Assistants/AIIntegrations.h"
#include "Assistants/AssistantEnvironment.h"
#include "Daemon/SettingsBridge/SettingsBridge.h"
#include "KeyPanel.h"
#include "Settings/SettingsPanel.h"
#include "Settings/SettingsSection.h"
#include "Settings/SettingsSnapshot.h"
#include "Sim/SimAudioDevices.h"
#include "TestSupport/SimProgram.h"
#include "TestSupport/TemporaryDirectory.h"

namespace orvane {
namespace {

struct SettingsScene {
    testing::SimProgram sim;
    platform::SimAudioDevices microphones{sim.runtime};
    testing::TemporaryDirectory home;
    OrvaneDaemonController* daemon = nullptr;

    /// `realText`: the program's own text shaping instead of the fixed-advance stand-in.
    explicit SettingsScene(bool realText = false) : sim({.systemFonts = realText}) {
        sim.desktop.addDisplay(platform::SimDisplaySpec{{0, 0, 1920, 1080}, "Main", "MAIN"});
        sim.desktop.addDisplay(platform::SimDisplaySpec{{1920, 0, 1600, 900}, "Side", "SIDE"});
        microphones.devices = {{1, "a", "Built-in", MicrophoneTransport::builtIn},
                               {2, "b", "Desk", MicrophoneTransport::wired},
                               {3, "c", "Pods", MicrophoneTransport::wireless},
                               {4, "d", "Loopback", MicrophoneTransport::other}};
        sim.platform.audioDevices = &microphones;
        makeAssistants();
        daemon = &sim.start({.settle = false});
        sim.runtime.advance(3);
        for (int i = 0; i < 10; ++i)
            daemon->handle(
                IPCRequest{"f" + std::to_string(i),
                           commands::SetAppFloating{"com.example.app" + std::to_string(i),
                                                    "App " + std::to_string(9 - i), true}});
        sim.runtime.drain();
    }
    /// The program uses `microphones`, which go before `sim` does.
    ~SettingsScene() { sim.stop(); }
    /// The first three assistants of the catalogue, each with a 10 KB configuration file.
    void makeAssistants() {
        ::setenv("HOME", home.path().c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home.path() / ".config").c_str(), 1);
        const AssistantEnvironment environment = AssistantEnvironment::current();
        int made = 0;
        for (const auto& client : AIIntegrations::allClients()) {
            if (made == 3 || client.isTOML || client.detectPaths.empty()) continue;
            const auto detect = environment.resolve(client.detectPaths.front());
            std::filesystem::create_directories(detect);
            const auto config = environment.resolve(client.configPath);
            std::filesystem::create_directories(config.parent_path());
            std::ofstream out(config);
            out << "{\"padding\": \"" << std::string(10 * 1024, 'x') << "\"}\n";
            ++made;
        }
    }
    platform::WindowNumber window() {
        return daemon->settings().panel()->panel()->window().number();
    }
};

void BM_SettingsSnapshot(benchmark::State& state) {
    SettingsScene scene;
    scene.daemon->settings().show(std::nullopt);
    const auto snapshot = scene.daemon->settings().settingsSnapshot();
    state.counters["assistants"] = static_cast<double>(snapshot.assistants.size());
    state.counters["microphones"] = static_cast<double>(snapshot.microphones.size());
    for (auto _ : state) benchmark::DoNotOptimize(scene.daemon->settings().settingsSnapshot());
}
BENCHMARK(BM_SettingsSnapshot)->Unit(benchmark::kMillisecond);

void BM_SettingsShowFirst(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<SettingsScene>();
        state.ResumeTiming();
        scene->daemon->settings().show(std::nullopt);
        benchmark::DoNotOptimize(scene->sim.host.render(scene->window()).bytes.data());
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SettingsShowFirst)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SettingsShowAgain(benchmark::State& state) {
    SettingsScene scene;
    scene.daemon->settings().show(std::nullopt);
    scene.sim.runtime.advance(0.5);
    for (auto _ : state) {
        state.PauseTiming();
        scene.daemon->settings().panel()->close();
        scene.sim.runtime.advance(0.3);
        state.ResumeTiming();
        scene.daemon->settings().show(std::nullopt);
        benchmark::DoNotOptimize(scene.sim.host.render(scene.window()).bytes.data());
    }
}
BENCHMARK(BM_SettingsShowAgain)->Unit(benchmark::kMillisecond);

void BM_VoicePageAfterSnapshotChange(benchmark::State& state) {
    SettingsScene scene(true);
    scene.daemon->settings().show(SettingsSection::voice);
    scene.sim.runtime.advance(0.5);
    SettingsPanel& panel = *scene.daemon->settings().panel();
    const auto plugged = scene.microphones.devices;
    auto unplugged = plugged;
    unplugged.erase(unplugged.begin() + 1);
    const int builds = panel.host()->buildCount();
    std::int64_t changes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scene.sim.runtime.advance(1.0 / 60);
        scene.sim.runtime.drain();  // the gallery's own frame, drawn in its turn
        scene.microphones.devices = changes % 2 ? plugged : unplugged;
        SettingsSnapshot snapshot = scene.daemon->settings().settingsSnapshot();
        state.ResumeTiming();
        panel.model().snapshot.set(std::move(snapshot));
        scene.sim.runtime.drain();
        ++changes;
    }
    state.counters["rebuilds_per_change"] =
        static_cast<double>(panel.host()->buildCount() - builds) / static_cast<double>(changes);
}
BENCHMARK(BM_VoicePageAfterSnapshotChange)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvane
