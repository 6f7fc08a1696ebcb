#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "Codec/JSONCodec.h"
#include "Socket/UnixSocketClient.h"
#include "Socket/UnixSocketServer.h"
#include "TestSupport/SampleCommands.h"
#include "TestSupport/SocketTestSupport.h"

namespace orvane {
namespace {

IPCResponse pong(const IPCRequest& request) {
    IPCResponse response;
    response.id = request.id;
    response.ok = true;
    return response;
}

/// One server with a trivial handler, shared by every benchmark of the run.
struct PingServer {
    testing::SocketDirectory directory;
    std::string path = directory.path() + "/orvane.sock";
    UnixSocketServer server{path, pong};
    PingServer() { (void)server.start(); }
};

const std::string& pingServerPath() {
    static PingServer shared;
    return shared.path;
}

void pingRoundTrip(benchmark::State& bench) {
    const std::string& path = pingServerPath();
    IPCRequest request{"00000000-0000-4000-8000-000000000001", commands::Ping{}};
    std::vector<double> micros;
    for (auto _ : bench) {
        auto began = std::chrono::steady_clock::now();
        auto response = UnixSocketClient::send(request, path);
        micros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - began)
                .count());
        if (!response.ok() || !response->ok) bench.SkipWithError("no answer");
        benchmark::DoNotOptimize(response);
    }
    bench.SetItemsProcessed(bench.iterations());
    // The mean hides the typical request behind scheduling outliers; report the median too.
    if (!micros.empty() && bench.thread_index() == 0) {
        std::sort(micros.begin(), micros.end());
        bench.counters["p50_us"] = micros[micros.size() / 2];
        bench.counters["p99_us"] = micros[micros.size() * 99 / 100];
    }
}
BENCHMARK(pingRoundTrip)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(pingRoundTrip)
    ->Name("pingRoundTrip/8clients")
    ->Threads(8)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

void encodeEveryCommand(benchmark::State& bench) {
    const auto commands = testing::sampleCommands();
    for (auto _ : bench) {
        for (const auto& command : commands) {
            auto text = encodeJSON(command);
            benchmark::DoNotOptimize(text);
        }
    }
    bench.SetItemsProcessed(bench.iterations() * static_cast<int64_t>(commands.size()));
}
BENCHMARK(encodeEveryCommand)->Unit(benchmark::kMicrosecond);

void decodeEveryCommand(benchmark::State& bench) {
    std::vector<std::string> texts;
    for (const auto& command : testing::sampleCommands()) texts.push_back(*encodeJSON(command));
    for (auto _ : bench) {
        for (const auto& text : texts) {
            auto command = decodeJSON<OrvaneCommand>(text);
            benchmark::DoNotOptimize(command);
        }
    }
    bench.SetItemsProcessed(bench.iterations() * static_cast<int64_t>(texts.size()));
}
BENCHMARK(decodeEveryCommand)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orvane
