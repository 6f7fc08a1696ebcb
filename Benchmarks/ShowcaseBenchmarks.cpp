// One frame of each showcase scene at 512 × 320 points, shadows included: the cost a
// playing loop pays 60 times a second. Frames step through the whole loop at 1/60 s, so the
// figure mixes resting frames (their shadow masks cached) with moving ones (new masks).

#include <benchmark/benchmark.h>

#include <cmath>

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

BENCHMARK(BM_ShowcaseCentreStageFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowcaseDisplaysFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowcaseFloatingAppsFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowcaseGesturesFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvane::showcase
