// One frame of each showcase scene at 512 × 320 points, shadows included: the cost a
// playing loop pays 60 times a second. Frames step through the whole loop at 1/60 s, so the
// figure mixes resting frames (their shadow masks cached) with moving ones (new masks). Then
// the exporter's whole run, drawing and PNG files together.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>

#include "Bitmap.h"
#include "Canvas.h"
#include "Showcase/CentreStageScene.h"
#include "Showcase/CentreStageShowcase.h"
#include "Showcase/DisplaysScene.h"
#include "Showcase/DisplaysShowcase.h"
#include "Showcase/FloatingAppsScene.h"
#include "Showcase/FloatingAppsShowcase.h"
#include "Showcase/GesturesScene.h"
#include "Showcase/GesturesShowcase.h"
#include "Showcase/ShowcaseDrawing.h"
#include "Showcase/ShowcaseExporter.h"
#include "Showcase/VoiceScene.h"
#include "Showcase/VoiceShowcase.h"
#include "Sim/ManualRuntime.h"
#include "Sim/SimDesktop.h"
#include "TextSystem.h"
#include "Theme.h"

namespace orvane::showcase {
namespace {

template <typename Scene>
void frames(benchmark::State& state, const Scene& scene, double duration) {
    const double scale = static_cast<double>(state.range(0));
    ui::Bitmap bitmap(static_cast<int>(512 * scale), static_cast<int>(320 * scale));
    ui::Theme theme;
    auto text = ui::makePangoTextSystem();
    double t = 0;
    for (auto _ : state) {
        bitmap.clear();
        {
            ui::Canvas canvas(bitmap);
            canvas.scale(scale, scale);
            ShowcaseDrawing d{canvas, theme, *text};
            scene.draw(d, {0, 0, 512, 320}, t);
        }
        benchmark::DoNotOptimize(bitmap.data());
        t = std::fmod(t + 1.0 / 60, duration);
    }
}

void BM_ShowcaseCentreStageFrame(benchmark::State& state) {
    frames(state, CentreStageShowcase{0.75}, CentreStageScene::duration);
}
void BM_ShowcaseDisplaysFrame(benchmark::State& state) {
    frames(state, DisplaysShowcase{}, DisplaysScene::duration);
}
void BM_ShowcaseFloatingAppsFrame(benchmark::State& state) {
    frames(state, FloatingAppsShowcase{{0.35, 0.68, 0.76, 1}, {0.56, 0.56, 0.58, 1}},
           FloatingAppsScene::duration);
}
void BM_ShowcaseGesturesFrame(benchmark::State& state) {
    frames(state, GesturesShowcase{}, GesturesScene::duration);
}

void BM_ShowcaseVoiceFrame(benchmark::State& state) {
    frames(state, VoiceShowcase{VoiceExample::centre, VoiceTrigger::rightCommand, false},
           VoiceScene::duration);
}

// The whole default export (every scene, 1088 × 704 pixels a frame, PNG files included) run
// once; the figure to read is the time per frame.
void BM_ShowcaseExport(benchmark::State& state) {
    platform::ManualRuntime runtime;
    platform::SimDesktop desktop(runtime);
    const auto dir = std::filesystem::temp_directory_path() / "orvane-showcase-benchmark";
    int frames = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        frames = ShowcaseExporter::exportTo(
            dir, 2, [](const std::string&) { return std::optional<std::string>(); }, desktop,
            runtime);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    std::filesystem::remove_all(dir);
    state.counters["frames"] = frames;
    state.counters["ms_per_frame"] = frames ? 1000 * seconds / frames : 0;
}

BENCHMARK(BM_ShowcaseCentreStageFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowcaseDisplaysFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowcaseFloatingAppsFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowcaseGesturesFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowcaseVoiceFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowcaseExport)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace orvane::showcase
