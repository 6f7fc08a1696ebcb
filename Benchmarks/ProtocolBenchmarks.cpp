/*
 * Measures the request protocol in two ways: whole ping round trips over a Unix socket, and the
 * JSON codec alone on the sample commands. The round trips go to a server in a forked child
 * process, so its CPU time can be read apart from the clients'. The parent waits on a pipe until
 * the child reports whether the server started, and a pid of zero or less tells the benchmark to
 * skip.
 */
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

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

// Echoes the request's id and does no other work, so the round trip shows the cost of transport
// and codec.
IPCResponse pong(const IPCRequest& request) {
    IPCResponse response;
    response.id = request.id;
    response.ok = true;
    return response;
}

/// One server with a trivial handler in a process of its own, as the daemon is, shared by
/// every benchmark of the run; its CPU time is read through the process's CPU clock.
struct PingServer {
    testing::SocketDirectory directory;
    std::string path = directory.path() + "/orvane.sock";
    pid_t pid = -1;
    clockid_t cpuClock{};

    PingServer() {
        int ready[2];
        if (::pipe(ready) != 0) return;
        pid = ::fork();  // first used by a one-thread benchmark, before any thread starts
        if (pid == 0) {
            ::close(ready[0]);
            UnixSocketServer server{path, pong};
            bool started = server.start().ok();
            char byte = started ? 1 : 0;
            [[maybe_unused]] auto written = ::write(ready[1], &byte, 1);
            ::pause();  // until the benchmark program ends it
            ::_exit(0);
        }
        ::close(ready[1]);
        // The parent has closed its own write end by now. If the child dies before it writes, the
        // read therefore returns 0 instead of blocking, and pid becomes -1.
        char byte = 0;
        if (::read(ready[0], &byte, 1) != 1 || byte != 1) pid = -1;
        ::close(ready[0]);
        if (pid > 0 && ::clock_getcpuclockid(pid, &cpuClock) != 0) pid = -1;
    }
    ~PingServer() {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }
    // Needs a positive pid, since only then has cpuClock been set. For example, 2 s and 500,000 ns
    // give 2,000,500 µs.
    double cpuMicros() const {
        timespec now{};
        ::clock_gettime(cpuClock, &now);
        return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
    }
};

PingServer& pingServer() {
    // The first caller forks the server, and other threads wait for that to finish. The destructor
    // ends and reaps the child at exit.
    static PingServer shared;
    return shared;
}

void pingRoundTrip(benchmark::State& bench) {
    PingServer& server = pingServer();
    if (server.pid <= 0) {
        bench.SkipWithError("the server did not start");
        return;
    }
    IPCRequest request{"00000000-0000-4000-8000-000000000001", commands::Ping{}};
    std::vector<double> micros;
    // Read before the loop, where the threads wait for each other, so no request of this run has
    // been sent yet.
    double serverCPUBefore = bench.thread_index() == 0 ? server.cpuMicros() : 0;
    for (auto _ : bench) {
        // Each request is timed by itself because the framework keeps only totals, from which no
        // percentile can be drawn.
        auto began = std::chrono::steady_clock::now();
        auto response = UnixSocketClient::send(request, server.path);
        micros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - began)
                .count());
        if (!response.ok() || !response->ok) bench.SkipWithError("no answer");
        benchmark::DoNotOptimize(response);
    }
    bench.SetItemsProcessed(bench.iterations());
    // The mean hides the typical request behind scheduling outliers; report the median too.
    if (!micros.empty() && bench.thread_index() == 0) {
        // Every thread has left its loop by now: the server's time covers all their requests.
        double requests = static_cast<double>(bench.iterations()) * bench.threads();
        // Iterations count per thread: 1,000 on 8 threads make 8,000 requests. Only thread 0 sets
        // the counters, as the framework would otherwise add up the threads' values.
        bench.counters["server_cpu_us"] = (server.cpuMicros() - serverCPUBefore) / requests;
        std::sort(micros.begin(), micros.end());
        // The percentiles cover thread 0's own requests. With 200 samples they are the entries at
        // 100 and 198; the index stays below the size for any non-empty list.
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
    // One item is one command, so the rate does not depend on how many samples there are.
    bench.SetItemsProcessed(bench.iterations() * static_cast<int64_t>(commands.size()));
}
BENCHMARK(encodeEveryCommand)->Unit(benchmark::kMicrosecond);

void decodeEveryCommand(benchmark::State& bench) {
    std::vector<std::string> texts;
    // Encoded ahead of the loop, so that only decoding is timed.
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
