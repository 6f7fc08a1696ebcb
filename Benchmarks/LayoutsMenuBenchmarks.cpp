// The status menu's layout submenus off the main thread, and the history preview's diagrams:
// the read behind "Layouts" (200 saved layouts, the two automatic saves of 100 windows each,
// 40 history entries) with the titles its completion makes; one history entry of 100
// windows over 10 workspaces and 2 displays loaded and previewed; the preview view of 20 rows
// built and drawn to its first screen.

#include <benchmark/benchmark.h>

#include "History/LayoutHistoryPreview.h"
#include "History/LayoutMenuText.h"
#include "LayoutPreview/LayoutHistoryPreviewView.h"
#include "Persistence/LayoutAutosave.h"
#include "Persistence/LayoutHistory.h"
#include "Persistence/SavedWorkspaceStore.h"
#include "Sim/ManualRuntime.h"
#include "StatusMenu/LayoutsMenu.h"
#include "TestSupport/SampleStates.h"
#include "TestSupport/TemporaryDirectory.h"

namespace orvane {
namespace {

// Built on first use and shared by the benchmarks below, so making the state is not repeated. A
// caller that needs a change must edit a copy.
const OrvaneState& hundredWindows() {
    static const OrvaneState state = testing::largeState(10, 100);
    return state;
}

void layoutsMenuRead(benchmark::State& bench) {
    testing::TemporaryDirectory directory;
    SavedWorkspaceStore store(directory.path());
    LayoutHistory history(directory.path());
    const OrvaneState small = testing::singleWindowState();
    // Names run from "Layout 0" to "Layout 197"; with the two automatic saves below, that makes
    // the 200 saved layouts.
    for (int i = 0; i < 198; ++i)
        (void)store.save(SavedWorkspaceSnapshot::capturing(small, "Layout " + std::to_string(i),
                                                           Date{800000000}, true));
    for (const char* name : {LayoutAutosave::name, LayoutAutosave::previousSessionName})
        (void)store.save(
            SavedWorkspaceSnapshot::capturing(hundredWindows(), name, Date{800000000}, true));
    // Each entry is stamped one second after the one before, so no two share a time. when ends at
    // the newest entry's time, which then serves as now: the entries are 0 to 39 seconds old.
    auto when = std::chrono::system_clock::now();
    for (int i = 0; i < 40; ++i)
        (void)history.archive(small, "before tidy", when += std::chrono::seconds(1));
    const Date now = Date::fromTimePoint(when);
    for (auto _ : bench) {
        // Reading the lists, fetching the local date settings and making the titles are all timed.
        // Summing the lengths gives every title a use, so the work cannot be optimised away.
        const LayoutsMenu::Lists lists = LayoutsMenu::read(store, history);
        const LocalDates dates = LocalDates::user();
        std::size_t length = 0;
        for (const auto& [name, savedAt] : lists.automatic)
            length += LayoutMenuText::automaticSaveTitle(name, savedAt, dates).size();
        for (const auto& name : lists.history)
            length += LayoutMenuText::readableHistoryName(name, now, dates).size();
        benchmark::DoNotOptimize(length);
    }
}
BENCHMARK(layoutsMenuRead)->Unit(benchmark::kMillisecond);

void historyEntryPreview(benchmark::State& bench) {
    testing::TemporaryDirectory directory;
    LayoutHistory history(directory.path());
    const auto entry =
        history.archive(hundredWindows(), "before tidy", std::chrono::system_clock::now());
    // A copy, so the rename leaves the shared state alone. It makes the live state differ from the
    // archived one in a workspace name.
    OrvaneState live = hundredWindows();
    live.workspaces[0].name = "Changed";
    for (auto _ : bench) {
        // The archive was written once before the loop; a pass loads that entry again and compares
        // it with the live state.
        auto saved = history.load(*entry);
        auto preview = LayoutHistoryPreview::make(live, *saved);
        benchmark::DoNotOptimize(preview.rows.size());
    }
}
BENCHMARK(historyEntryPreview)->Unit(benchmark::kMillisecond);

void previewViewFirstScreen(benchmark::State& bench) {
    platform::ManualRuntime runtime;
    ui::Theme theme;
    auto text = ui::makePangoTextSystem();
    const LayoutHistoryPreview preview =
        LayoutHistoryPreview::make(hundredWindows(), hundredWindows());
    std::vector<LayoutHistoryPreview::Row> rows = preview.rows;
    // Cuts the list to 20 rows or pads it with copies of the first one, so the preview must have
    // at least one row for front() to be valid.
    rows.resize(20, rows.front());
    for (auto _ : bench) {
        // A new view each pass, so building it is timed too. Drawing goes over builtRows(), not
        // all 20 rows, and the summed widths keep the rendered pictures in use.
        ui::LayoutHistoryPreviewView view(rows, {runtime, theme, *text, nullptr}, {0, 0, 660, 390});
        std::size_t drawn = 0;
        for (std::size_t i = 0; i < view.builtRows(); ++i)
            drawn += view.rowHost(i)->render(1).width();
        benchmark::DoNotOptimize(drawn);
    }
}
BENCHMARK(previewViewFirstScreen)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvane
