// What a preference change costs the thread that makes it (a slider drag, a palette usage
// record), and what the write behind it costs the writer queue: the whole file replaced
// crash-safe, here with 200 palette usage records in it.

#include <benchmark/benchmark.h>

#include <string>

#include "Posix/FilePreferences.h"
#include "TestSupport/TemporaryDirectory.h"

namespace {

using namespace orvane;
using namespace orvane::platform;

PlistValue paletteUsage(std::int64_t uses) {
    PlistDict records;
    for (int i = 0; i < 200; ++i)
        records.insert_or_assign("com.example.App" + std::to_string(i), PlistValue(uses + i));
    return PlistValue(std::move(records));
}

void BM_FilePreferencesSetOnTheCallersThread(benchmark::State& state) {
    testing::TemporaryDirectory folder;
    FilePreferences preferences(folder.path());
    preferences.set(Preferences::ownDomain, "PaletteUsage", paletteUsage(0));
    std::int64_t step = 0;
    for (auto _ : state) {
        preferences.set(Preferences::ownDomain, "centerStageSize", 0.5 + (++step % 100) / 1000.0);
    }
}
BENCHMARK(BM_FilePreferencesSetOnTheCallersThread);

void BM_FilePreferencesWriteBehind(benchmark::State& state) {
    testing::TemporaryDirectory folder;
    FilePreferences preferences(folder.path());
    std::int64_t step = 0;
    for (auto _ : state) {
        preferences.set(Preferences::ownDomain, "PaletteUsage", paletteUsage(++step));
        benchmark::DoNotOptimize(preferences.flush());
    }
}
BENCHMARK(BM_FilePreferencesWriteBehind)->Unit(benchmark::kMillisecond);

}  // namespace
