/*
 * Measures the two costs of the palette: building its search index and ranking a typed query
 * against it. The data is layered through function-local statics. The word list names the windows
 * of a sample desktop and the installed apps, the catalog turns both into one item list, and the
 * benchmarks read that list. Each layer is built on first use and then shared.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Palette/PaletteCatalog.h"
#include "Palette/PaletteIndex.h"
#include "Palette/PaletteRanking.h"
#include "TestSupport/SampleStates.h"

namespace orvane {
namespace {

const std::vector<std::string>& words() {
    static const std::vector<std::string> list{
        "Atlas",  "Beacon",   "Cinder",  "Delta",   "Ember",  "Fable",  "Garnet",
        "Harbor", "Indigo",   "Juniper", "Kestrel", "Lumen",  "Meadow", "Nimbus",
        "Orbit",  "Pixel",    "Quartz",  "Raven",   "Sable",  "Tundra", "Umber",
        "Vesper", "Willow",   "Xenon",   "Yarrow",  "Zephyr", "Studio", "Notes",
        "Mail",   "Terminal", "Player",  "Editor",  "Viewer", "Sync",   "Draw",
        "Chat",   "Maps",     "Photos",  "Books",   "Calc",   "Forge",  "Keys"};
    return list;
}

// A desktop of 10 workspaces and 300 windows of 30 apps, and 1,680 installed apps besides:
// with the commands, about 2,000 items.
const OrvaneState& desktop() {
    static const OrvaneState state = [] {
        OrvaneState built = testing::largeState(10, 300);
        int n = 0;
        // The key is already in the map, so the assignment below replaces a record and adds none
        // while the loop runs. App names cycle through 30 words. Titles step by 7 modulo 42 and so
        // use six: n = 3 gives word 21, "Vesper".
        for (const auto& [id, record] : built.windows) {
            WindowRecord changed = record;
            changed.appName = "Running " + words()[static_cast<std::size_t>(n % 30)];
            changed.title = "file-" + std::to_string(id) + ".txt \u2014 " +
                            words()[static_cast<std::size_t>(n * 7 % 42)] + " project";
            built.windows[id] = changed;
            ++n;
        }
        return built;
    }();
    return state;
}

const std::vector<PaletteCatalog::App>& installedApps() {
    static const std::vector<PaletteCatalog::App> apps = [] {
        std::vector<PaletteCatalog::App> list;
        for (std::size_t i = 0; i < 1680; ++i) {
            // The first word turns fastest, so the pairs do not repeat: i = 0 gives "Atlas Atlas"
            // and i = 42 gives "Atlas Beacon", the name in a boost key below.
            std::string name = words()[i % 42] + " " + words()[(i / 42) % 42];
            if (i >= 42 * 40) name += " " + std::to_string(i);
            list.push_back({name, "/usr/share/applications/app-" + std::to_string(i) + ".desktop"});
        }
        return list;
    }();
    return apps;
}

const std::vector<PaletteItem>& paletteItems() {
    static const std::vector<PaletteItem> items =
        PaletteCatalog::items(desktop(), installedApps(), 100);
    return items;
}

// Every palette opening builds one index over all items.
void paletteIndexBuild(benchmark::State& bench) {
    const std::vector<PaletteItem>& items = paletteItems();
    for (auto _ : bench) {
        PaletteIndex index(items);
        benchmark::DoNotOptimize(index);
    }
    bench.counters["items"] = static_cast<double>(items.size());
}
BENCHMARK(paletteIndexBuild)->Unit(benchmark::kMillisecond);

// One keystroke: the ranking of a query of 1 to 20 characters over that index.
void paletteKeystroke(benchmark::State& bench) {
    // Built on the first call, outside the timed loop, and kept for the other query lengths. The
    // static item list is finished earlier and so outlives it.
    static const PaletteIndex index(paletteItems());
    static const PaletteBoosts boosts{{"app:Atlas Beacon", 15}, {"ws:WS-2", 30}, {"cmd:tidy", 5}};
    // The full text has 20 characters, the largest argument; 4 gives "term" and 8 gives
    // "terminal".
    const std::string typed =
        std::string("terminal file projec").substr(0, static_cast<std::size_t>(bench.range(0)));
    for (auto _ : bench) {
        auto sections = PaletteRanking::sections(typed, index, boosts);
        benchmark::DoNotOptimize(sections);
    }
}
BENCHMARK(paletteKeystroke)
    ->DenseRange(1, 4)
    ->Arg(8)
    ->Arg(12)
    ->Arg(20)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvane
