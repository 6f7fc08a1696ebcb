/*
 * Measures writing a large state as JSON and reading it back, in several text styles. Encoding and
 * both ways of decoding share one sample, so their figures can be compared. The decoders prepare
 * their text before the loop, which keeps encoding out of their time.
 */
#include <benchmark/benchmark.h>

#include "Codec/JSONCodec.h"
#include "Model/OrvaneState.h"
#include "TestSupport/SampleStates.h"

namespace orvane {
namespace {

// A desktop of 10 workspaces over 2 displays with 300 windows.
const OrvaneState& sampleDesktop() {
    // Built on first use and kept, so later benchmarks reuse it.
    static const OrvaneState state = testing::largeState(10, 300);
    return state;
}

void encodeState(benchmark::State& bench, JSONStyle style) {
    const OrvaneState& state = sampleDesktop();
    for (auto _ : bench) {
        auto text = encodeJSON(state, style);
        benchmark::DoNotOptimize(text);
    }
}

void decodeState(benchmark::State& bench, JSONStyle style) {
    // Dereferenced unchecked: the sample must encode.
    const std::string text = *encodeJSON(sampleDesktop(), style);
    for (auto _ : bench) {
        auto state = decodeJSON<OrvaneState>(text);
        benchmark::DoNotOptimize(state);
    }
    // Gives throughput as well as time: a text of 1,000 bytes decoded 50 times counts as 50,000
    // bytes.
    bench.SetBytesProcessed(static_cast<int64_t>(bench.iterations() * text.size()));
}

// The same through nlohmann's tree alone: what every decode cost before simdjson, and what
// a text simdjson refuses costs now.
void decodeStateAsTree(benchmark::State& bench, JSONStyle style) {
    const std::string text = *encodeJSON(sampleDesktop(), style);
    for (auto _ : bench) {
        // Both steps are timed, building the tree and reading the state out of it.
        auto document = JSONDocument::parseAsTree(text);
        auto state = readJSON<OrvaneState>(document->root());
        benchmark::DoNotOptimize(state);
    }
    bench.SetBytesProcessed(static_cast<int64_t>(bench.iterations() * text.size()));
}

BENCHMARK_CAPTURE(encodeState, prettySorted, JSONStyle::prettySorted())
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(encodeState, compact, JSONStyle::compact())->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(encodeState, compactSorted, JSONStyle::compactSorted())
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(decodeState, prettySorted, JSONStyle::prettySorted())
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(decodeState, compact, JSONStyle::compact())->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(decodeStateAsTree, prettySorted, JSONStyle::prettySorted())
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(decodeStateAsTree, compact, JSONStyle::compact())->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orvane
