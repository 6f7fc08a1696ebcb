// Opening the Overview in the program as its entry assembles it on the simulated desktop:
// one 1920 × 1080 display whose shown workspace holds 20 windows. "OverviewShow" is the
// opening up to its first frame drawn (layout, views, the panel's picture); the arrow key is
// the key through the panel's table to the panel drawn again with the moved selection.

#include <benchmark/benchmark.h>

#include "Daemon/CheckpointRecovery.h"
#include "Daemon/DaemonAssembly.h"
#include "Overview/OverviewController.h"
#include "Sim/EventInjector.h"
#include "Sim/SimCaptureService.h"
#include "TestSupport/SimPlatformParts.h"
#include "TestSupport/SocketTestSupport.h"

namespace orvane {
namespace {

struct TwentyWindows {
    testing::SimPlatformParts sim;
    platform::SimCaptureService captures{sim.desktop, sim.runtime};
    testing::SocketDirectory directory;
    std::unique_ptr<DaemonAssembly> assembly;
    std::shared_ptr<OrvaneDaemonController> daemon;

    TwentyWindows() {
        auto& desktop = sim.desktop;
        sim.platform.capture = &captures;
        desktop.addDisplay(platform::SimDisplaySpec{{0, 0, 1920, 1080}, "Main", "MAIN"});
        platform::SimAppSpec app;
        app.name = "Editor";
        app.bundleID = "com.example.editor";
        const platform::Pid pid = desktop.launchApp(app);
        for (int i = 0; i < 20; ++i) {
            platform::SimWindowSpec spec;
            spec.pid = pid;
            spec.frame = {40.0 + 20 * i, 60.0 + 10 * i, 800, 600};
            spec.title = "Window " + std::to_string(i);
            desktop.openWindow(spec);
        }
        assembly = std::make_unique<DaemonAssembly>(
            sim.platform,
            DaemonAssembly::Options{false, [] { return ui::makeFixedAdvanceTextSystem(); },
                                    [](std::string_view) {}, [](std::string_view) {}});
        auto store = std::make_shared<CheckpointStore>(directory.path() + "/data");
        (void)store->read();
        daemon = assembly->start(
            {directory.path() + "/d.sock", directory.path() + "/data", false, false}, store,
            CheckpointRecovery::defaultState());
        sim.runtime.advance(3);
    }
    ~TwentyWindows() {
        daemon->shutdown();
        sim.runtime.advance(1);
    }
    OverviewController& overview() { return *daemon->overviewController(); }
    platform::WindowNumber panel() {
        return overview().panels().begin()->second->window()->number();
    }
};

void BM_OverviewShowTwentyWindows(benchmark::State& state) {
    TwentyWindows scene;
    for (auto _ : state) {
        scene.overview().show(scene.daemon->lockedState());
        benchmark::DoNotOptimize(scene.sim.host.render(scene.panel()).bytes.data());
        state.PauseTiming();
        scene.overview().dismissImmediately();
        scene.sim.runtime.advance(0.5);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OverviewShowTwentyWindows)->Unit(benchmark::kMillisecond);

/// The opening alone, without the panel's picture: where the time of the one above goes.
void BM_OverviewShowTwentyWindowsViewsOnly(benchmark::State& state) {
    TwentyWindows scene;
    for (auto _ : state) {
        scene.overview().show(scene.daemon->lockedState());
        state.PauseTiming();
        scene.overview().dismissImmediately();
        scene.sim.runtime.advance(0.5);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OverviewShowTwentyWindowsViewsOnly)->Unit(benchmark::kMillisecond);

void BM_OverviewArrowKeyToRedrawnSelection(benchmark::State& state) {
    TwentyWindows scene;
    platform::EventInjector input{scene.sim.host};
    scene.overview().show(scene.daemon->lockedState());
    scene.sim.runtime.advance(1);
    const std::uint16_t keys[] = {ui::KeyCode::right, ui::KeyCode::left};
    std::size_t next = 0;
    for (auto _ : state) {
        platform::InputEvent e;
        e.type = platform::InputEvent::Type::keyDown;
        e.keyCode = keys[next++ % 2];
        input.inject(e);
        benchmark::DoNotOptimize(scene.sim.host.render(scene.panel()).bytes.data());
    }
}
BENCHMARK(BM_OverviewArrowKeyToRedrawnSelection)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvane
