// The window-list service's costs: one query through the real helper code in a real
// process over the pipes (request, the helper's listing and encoding, the reply, our
// decoding), the in-process fallback for the same rows, and the two codings alone.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "Plist/PropertyList.h"
#include "TestSupport/BuiltPath.h"
#include "TestSupport/FolderProcesses.h"
#include "TestSupport/TemporaryDirectory.h"
#include "WindowList.h"
#include "Windows/WindowListService.h"

namespace {

using namespace orvane;
using namespace orvane::platform;

/// A window server that answers with rows it was given.
class GivenRows final : public WindowServer {
  public:
    PlistArray rows;
    std::optional<PlistArray> copyWindowInfo(std::uint32_t, WindowNumber) override { return rows; }
    std::optional<SkyLight> loadSkyLight() override { return std::nullopt; }
};

/// A folder whose helper is the helper's loop over a simulated desktop of 300 windows.
struct HelperFolder {
    testing::TemporaryDirectory folder;
    testing::FolderProcesses processes{folder.path()};
    HelperFolder() {
        std::filesystem::create_symlink(test::builtPath(ORVANE_WINDOWLIST_TEST_HELPER),
                                        folder.path() / WindowListService::helperFileName);
    }
};

/// The 300 rows the helper lists, taken once through it.
PlistArray rows300() {
    HelperFolder helper;
    GivenRows none;
    WindowListService service(helper.processes, none);
    return service.windowInfo(WindowList::optionExcludeDesktopElements, 0);
}

void BM_WindowListQueryThroughHelper300(benchmark::State& state) {
    HelperFolder helper;
    GivenRows none;
    WindowListService service(helper.processes, none);
    for (auto _ : state) {
        auto rows = service.windowInfo(WindowList::optionExcludeDesktopElements, 0);
        if (rows.size() != 300) state.SkipWithError("the helper did not answer");
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_WindowListQueryThroughHelper300)->Unit(benchmark::kMicrosecond);

void BM_WindowListWindowsThroughHelper300(benchmark::State& state) {
    HelperFolder helper;
    GivenRows none;
    WindowListService service(helper.processes, none);
    for (auto _ : state) {
        auto windows = service.windows();
        if (windows.size() != 300) state.SkipWithError("the helper did not answer");
        benchmark::DoNotOptimize(windows);
    }
}
BENCHMARK(BM_WindowListWindowsThroughHelper300)->Unit(benchmark::kMicrosecond);

// No helper beside our executable: each query looks for it, then lists in this process.
void BM_WindowListQueryFallback300(benchmark::State& state) {
    testing::TemporaryDirectory empty;
    testing::FolderProcesses processes(empty.path());
    GivenRows own;
    own.rows = rows300();
    WindowListService service(processes, own);
    for (auto _ : state) {
        auto rows = service.windowInfo(WindowList::optionExcludeDesktopElements, 0);
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_WindowListQueryFallback300)->Unit(benchmark::kMicrosecond);

void BM_PropertyListEncode300(benchmark::State& state) {
    const PlistValue rows(rows300());
    for (auto _ : state) {
        auto bytes = PropertyList::encodeBinary(rows);
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = static_cast<double>(PropertyList::encodeBinary(rows)->size());
}
BENCHMARK(BM_PropertyListEncode300)->Unit(benchmark::kMicrosecond);

void BM_PropertyListDecode300(benchmark::State& state) {
    const auto bytes = *PropertyList::encodeBinary(PlistValue(rows300()));
    for (auto _ : state) {
        auto rows = PropertyList::decode(bytes);
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_PropertyListDecode300)->Unit(benchmark::kMicrosecond);

}  // namespace
