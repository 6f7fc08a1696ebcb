/*
 * Times the palette control for typing and for scrolling, drawing the whole card each time. Both
 * benchmarks build the same kind of card and give it a rank callback, which reload uses to get the
 * rows. Typing ranks a shared index anew at each step, while scrolling loads one fixed list
 * beforehand and then only moves the clip view.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "Omnibox/OmniboxView.h"
#include "Palette/PaletteIndex.h"
#include "Palette/PaletteRanking.h"
#include "Sim/ManualRuntime.h"
#include "View.h"

namespace orvane {
namespace {

// 2,000 items: workspaces, windows, apps and commands with two-word titles.
std::vector<PaletteItem> omniboxItems() {
    static const char* words[] = {"Atlas",  "Beacon", "Cinder",   "Delta",   "Ember", "Fable",
                                  "Garnet", "Harbor", "Indigo",   "Juniper", "Lumen", "Meadow",
                                  "Nimbus", "Orbit",  "Pixel",    "Quartz",  "Raven", "Sable",
                                  "Tundra", "Willow", "Terminal", "Notes",   "Mail",  "Studio"};
    // The word count, 24, taken from the array so that the title arithmetic follows any change to
    // the list.
    constexpr std::size_t n = sizeof words / sizeof *words;
    std::vector<PaletteItem> items;
    for (std::size_t i = 0; i < 2000; ++i) {
        PaletteItem item;
        item.kind = PaletteItem::allKinds[i % 4];
        item.id = "app:" + std::to_string(i);
        // The first word changes with each item and the second every 24 items: item 25 is "Beacon
        // Beacon", item 26 "Cinder Beacon". After 24 × 24 = 576 items the titles repeat, and only
        // ID and subtitle tell them apart.
        item.title = std::string(words[i % n]) + " " + words[(i / n) % n];
        item.subtitle = "file-" + std::to_string(i) + ".txt";
        item.hint = "Open";
        item.icon = PaletteItem::Icon::symbol(i % 2 ? "macwindow" : "gearshape");
        items.push_back(std::move(item));
    }
    return items;
}

/// The palette-style control in a 660-point card, sized by its own height callback.
struct Card {
    Card() {
        view->maxListHeight = 568;
        // The callback holds this card's address, so a card must stay where it was built.
        view->onHeightChange = [this](double h) { view->setFrameSize(660, h); };
        view->setFrameSize(660, 58);
    }
    platform::ManualRuntime runtime;
    std::unique_ptr<ui::TextSystem> text = ui::makePangoTextSystem();
    ui::Theme theme;
    CenteredSymbol symbols;
    // Members are built in declared order: the text system, theme and symbols must come before the
    // context, and the context before the view.
    OmniboxContext context{*text, theme, symbols};
    std::shared_ptr<OmniboxView> view =
        std::make_shared<OmniboxView>(OmniboxStyle::palette(), context);
};

// One keystroke: ranking 2,000 items, `show` over the rows, tiling and drawing the card.
void omniboxKeystroke(benchmark::State& bench) {
    Card card;
    static const PaletteIndex index(omniboxItems());
    card.view->rank = [](const std::string& query) {
        return PaletteRanking::sections(query, index, {});
    };
    const std::vector<std::string> queries{"t", "te", "ter", "term", "termi"};
    std::size_t at = 0;
    for (auto _ : bench) {
        // Cycles through the five queries, growing from "t" to "termi" and then falling back to
        // "t".
        card.view->reload(queries[at++ % queries.size()], false);
        ui::Bitmap drawn = ui::renderView(*card.view, static_cast<double>(bench.range(0)));
        benchmark::DoNotOptimize(drawn);
    }
    bench.counters["height"] = card.view->frame().height;
}
BENCHMARK(omniboxKeystroke)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// One wheel step of a 2,000-row list: the tiling it causes and the card's redraw.
void omniboxWheelStep(benchmark::State& bench) {
    Card card;
    static const std::vector<PaletteItem> items = omniboxItems();
    card.view->rank = [](const std::string&) {
        PaletteSection all{"Apps", {}};
        for (const auto& item : items) {
            PaletteResult row;
            row.item = item;
            all.results.push_back(std::move(row));
        }
        return std::vector<PaletteSection>{all};
    };
    card.view->reload(std::string(), false);
    ui::ClipView& clip = card.view->scroll().contentView();
    // The furthest the clip can scroll: list height less visible height.
    const double end = card.view->list().frame().height - clip.frame().height;
    double direction = -1;
    auto step = [&] {
        // Turns round at either end, so any number of iterations keeps scrolling. A direction of
        // -1 moves down the list, 1 back up.
        if (clip.origin().y <= 0) direction = -1;
        if (clip.origin().y >= end) direction = 1;
        clip.scrollWheel({ui::MouseEvent::Kind::moved, {}, 0, 0, 0, 0, direction});
    };
    // Warm the pools: down to the end and back up once.
    do step();
    while (clip.origin().y > 0);
    // Taken after the warm-up, so the counter shows only views made during the measured steps; 0
    // means every row view was reused.
    const int warm = card.view->list().viewsMade();
    for (auto _ : bench) {
        step();
        ui::Bitmap drawn = ui::renderView(*card.view, static_cast<double>(bench.range(0)));
        benchmark::DoNotOptimize(drawn);
    }
    bench.counters["new views"] = card.view->list().viewsMade() - warm;
}
BENCHMARK(omniboxWheelStep)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvane
