/*
 * Times the two stages that follow the recognised text of a command: the grammar turning text into
 * a plan, and a plan turning into steps. Both run against one state of 10 workspaces and 100
 * windows, and the grammar also gets a list of 300 installed names. These inputs are built on
 * first use and then shared unchanged, and each benchmark fetches what it needs before its loop so
 * that the building is not timed.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "TestSupport/SampleStates.h"
#include "Voice/VoiceGrammar.h"
#include "Voice/VoicePlan.h"

namespace orvane {
namespace {

const std::vector<std::string>& appNames() {
    static const std::vector<std::string> names{
        "Safari",        "Mail",   "Notes",   "Terminal", "Visual Studio Code",
        "Google Chrome", "Slack",  "Figma",   "Calendar", "Music",
        "Preview",       "Finder", "Xcode",   "Photos",   "Maps",
        "Messages",      "Zoom",   "Spotify", "Books",    "Pages"};
    return names;
}

// 10 workspaces and 100 windows of 20 apps.
const OrvaneState& desktop() {
    static const OrvaneState state = [] {
        OrvaneState built = testing::largeState(10, 100);
        std::size_t n = 0;
        // The assignment below overwrites a key that is already there, so nothing is inserted into
        // the container while it is being walked. Names are dealt out in turn, and window 21 gets
        // "Safari" again.
        for (const auto& [id, record] : built.windows) {
            WindowRecord changed = record;
            changed.appName = appNames()[n++ % appNames().size()];
            built.windows[id] = changed;
        }
        return built;
    }();
    return state;
}

// 300 installed application names.
const std::vector<std::string>& installedApps() {
    static const std::vector<std::string> names = [] {
        const std::vector<std::string> words{"Atlas", "Beacon", "Cinder", "Delta",  "Ember",
                                             "Fable", "Garnet", "Harbor", "Indigo", "Juniper",
                                             "Lumen", "Meadow", "Nimbus", "Orbit",  "Pixel"};
        std::vector<std::string> list;
        for (std::size_t i = 0; i < 300; ++i) {
            // The first word changes with each name, the second after every 15: i = 17 gives
            // "Cinder Beacon 17". Word pairs repeat from i = 225, and the number keeps the names
            // distinct.
            list.push_back(words[i % words.size()] + " " + words[(i / words.size()) % 15] + " " +
                           std::to_string(i));
        }
        return list;
    }();
    return names;
}

// A text every rule tries and none accepts: the centring pattern asks whether the app is
// known (windows, pins, floating apps, the installed walk), the workspace and app prefixes
// try "open ", the pin pattern and the bare workspace rule run last.
void BM_VoiceGrammarRejectsAfterEveryRule(benchmark::State& state) {
    const OrvaneState& model = desktop();
    const std::vector<std::string>& installed = installedApps();
    for (auto _ : state) {
        auto plan = VoiceGrammar::plan("Open the zebra notebook centred, please", model, installed);
        benchmark::DoNotOptimize(plan);
    }
}
BENCHMARK(BM_VoiceGrammarRejectsAfterEveryRule)->Unit(benchmark::kMicrosecond);

void BM_VoicePlanStepsOfFourPaneArrange(benchmark::State& state) {
    using Item = VoicePlan::Item;
    using Pane = VoicePlan::Pane;
    auto app = [](std::string name) {
        return Item{Item::Kind::app, std::move(name), std::nullopt, std::nullopt, std::nullopt};
    };
    // Mixes panes with and without a size, and app, url and terminal items, so that steps() meets
    // several cases in one plan. The first pane holds two apps, the others one item each.
    const VoicePlan plan(
        VoicePlan::Action::arrange, "dev", std::nullopt, std::nullopt,
        {Pane{40, {app("Safari"), app("Mail")}, Pane::Position::left},
         Pane{std::nullopt, {app("Notes")}, Pane::Position::none},
         Pane{20,
              {Item{Item::Kind::url, "example.com/docs", std::nullopt, std::nullopt, std::nullopt}},
              Pane::Position::right},
         Pane{std::nullopt,
              {Item{Item::Kind::terminal, "", "make test", "~/src", std::nullopt}},
              Pane::Position::bottom}});
    // Fetched before the loop: if this benchmark runs alone, this call builds the state.
    const OrvaneState& model = desktop();
    for (auto _ : state) {
        auto steps = plan.steps(model);
        benchmark::DoNotOptimize(steps);
    }
}
BENCHMARK(BM_VoicePlanStepsOfFourPaneArrange)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orvane
