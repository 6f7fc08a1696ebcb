#include <benchmark/benchmark.h>

#include "Animator.h"
#include "Sim/ManualRuntime.h"
#include "Symbols.h"
#include "TextSystem.h"
#include "View.h"

namespace orvane::ui {
namespace {

class TabView : public View {
  public:
    TabView(ViewRect frame, TextSystem& text, std::string title)
        : View(frame), text_(text), title_(std::move(title)) {
        setFlipped(true);
        updateLayer([](Layer& l) {
            l.backgroundColor = Color::white(0.8);
            l.cornerRadius = 8;
            l.borderWidth = 1;
            l.borderColor = Color::black(0.15);
        });
    }
    void draw(Canvas& canvas) override {
        static const auto close = Symbols::find("xmark");
        close->draw(canvas, 8, 12, 12, 500, Color::black(0.6));
        text_.draw(canvas, title_, {"DejaVu Sans", 13, 500}, Color::black(0.85),
                   {28, 0, frame().width - 36, frame().height});
    }

  private:
    TextSystem& text_;
    std::string title_;
};

// A tab bar as the overlays draw it: a rounded translucent strip with three titled tabs.
void BM_RenderTabBar(benchmark::State& state) {
    auto text = makePangoTextSystem();
    View bar({0, 0, 600, 36});
    bar.updateLayer([](Layer& l) {
        l.backgroundColor = Color{0.9, 0.9, 0.92, 0.9};
        l.cornerRadius = 10;
    });
    const char* titles[] = {"Terminal — zsh — 80×24", "Safari — A rather long page title", "Notes"};
    for (int i = 0; i < 3; ++i)
        bar.addSubview(
            std::make_shared<TabView>(ViewRect{4.0 + i * 198, 2, 194, 32}, *text, titles[i]));
    Bitmap bitmap(600, 36);
    for (auto _ : state) {
        bitmap.clear();
        Canvas canvas(bitmap);
        bar.renderTree(canvas);
        canvas.flush();
        benchmark::DoNotOptimize(bitmap.data());
    }
}
BENCHMARK(BM_RenderTabBar)->Unit(benchmark::kMicrosecond);

// One frame of 20 windows' alpha fades.
void BM_AnimatorStepTwentyAlphas(benchmark::State& state) {
    platform::ManualRuntime runtime;
    Animator animator(runtime);
    double alphas[20] = {};
    for (int i = 0; i < 20; ++i)
        animator.animateValue("alpha:" + std::to_string(i), 0, 1, 1e9, TimingCurve::easeInEaseOut(),
                              [&alphas, i](double v) { alphas[i] = v; });
    runtime.manualClock().advance(std::chrono::milliseconds(16));
    for (auto _ : state) {
        animator.step();
        benchmark::DoNotOptimize(alphas);
    }
}
BENCHMARK(BM_AnimatorStepTwentyAlphas)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orvane::ui
