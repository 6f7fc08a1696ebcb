#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "Palette/CommandPalette.h"
#include "Sim/ManualRuntime.h"
#include "Sim/SimDesktop.h"
#include "Sim/SimWindowHost.h"

namespace orvane {
namespace {

/// A daemon of 300 windows and about 1,700 installed apps: with the workspaces and the
/// commands, some 2,000 palette items.
class BenchDaemon final : public PaletteDaemon {
  public:
    BenchDaemon() {
        state.workspaces = {Workspace{"1", "Main", {}}, Workspace{"2", "Dev", {}}};
        state.activeWorkspaceID = "1";
        // The windows are shared out over 40 apps, 7 or 8 each, all on workspace 1. Window 41, for
        // example, belongs to app 1 with process id 101 and sits at (410, 110), as 41 % 50 is 41
        // and 41 % 30 is 11.
        for (uint32_t i = 1; i <= 300; ++i)
            state.windows.insert_or_assign(
                i,
                WindowRecord::make(i, static_cast<int32_t>(100 + i % 40),
                                   "com.example.app" + std::to_string(i % 40),
                                   "App " + std::to_string(i % 40), "Document " + std::to_string(i),
                                   std::nullopt, {10.0 * (i % 50), 10.0 * (i % 30), 600, 400},
                                   "MAIN", "1", false, false, std::nullopt, std::nullopt));
        for (int i = 0; i < 1700; ++i)
            apps.push_back({"Application " + std::to_string(i), "/apps/" + std::to_string(i)});
    }
    OrvaneState state;
    std::vector<PaletteCatalog::App> apps;
    // State and app list are returned by value, so whenever the palette asks for them during an
    // opening, copying 300 windows or 1,700 apps counts in the time.
    OrvaneState publishedState() override { return state; }
    // Accepts every request without doing anything and echoes its id, which ties the answer to the
    // request.
    IPCResponse handle(const IPCRequest& request) override {
        IPCResponse response;
        response.id = request.id;
        response.ok = true;
        return response;
    }
    bool runAnimated(const OrvaneCommand&) override { return false; }
    void spotlight(uint32_t) override {}
    void openAsTab(const std::string&, uint32_t) override {}
    PaletteVoice* voice() override { return nullptr; }
    std::vector<PaletteCatalog::App> installedApps() override { return apps; }
    void showOpening(const Rect&, const std::string&, const std::optional<std::string>&) override {}
    void dismissOpening() override {}
    bool readsFocusedWindows() override { return false; }
    std::optional<uint32_t> focusedWindowID(int32_t) override { return std::nullopt; }
};

// From `show(query: "")` to the card's first frame drawn (the sim host's display cycle
// presents the panel's picture), 2,000 items; the panel is hidden between openings.
void paletteOpen(benchmark::State& bench) {
    platform::ManualRuntime runtime;
    platform::SimDesktop desktop{runtime};
    desktop.addDisplay(platform::SimDisplaySpec{{0, 0, 1600, 900}, "Main", "MAIN"});
    platform::SimWindowHost host{desktop, runtime};
    ui::Animator animator{runtime};
    auto text = ui::makePangoTextSystem();
    ui::Theme theme;
    CenteredSymbol symbols;
    // The icon loader gives back an empty image for every path, so no icon file is read or
    // decoded.
    PaletteIconCache icons{runtime, [](const std::string&) { return ui::SharedImage{}; }};
    OmniboxContext context{*text, theme, symbols, &icons};
    PaletteUsage usage{desktop, runtime.clock()};
    PaletteEnvironment environment{runtime, host, desktop, desktop, animator, context, usage};
    BenchDaemon daemon;
    auto palette = CommandPalette::make(daemon, environment);
    for (auto _ : bench) {
        bool presented = false;
        palette->show("");
        // The flag is a local of this round and is set from inside `drain`, so the loop must not
        // be left before the callback has run. If no frame were ever presented, this would spin
        // without end.
        palette->panel()->whenPresented([&] { presented = true; });
        while (!presented) runtime.drain();
        bench.PauseTiming();
        palette->hide();
        // Moves the clock on after hiding so that timed work left by the closing runs here,
        // unmeasured, and not in the next opening.
        runtime.advance(0.2);
        bench.ResumeTiming();
    }
    bench.counters["items"] = static_cast<double>(palette->index().items.size());
}
BENCHMARK(paletteOpen)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvane
