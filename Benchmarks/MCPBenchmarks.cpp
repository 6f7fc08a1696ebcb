#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "OrvaneMCPServer.h"
#include "SortedJSONText.h"
#include "TestSupport/BuiltPath.h"
#include "TestSupport/FakeDaemon.h"
#include "TestSupport/SampleStates.h"
#include "TestSupport/SocketTestSupport.h"

extern char** environ;

namespace orvane {
namespace {

constexpr const char* toolsListLine = R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})";
constexpr const char* getStateLine =
    R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"get_state","arguments":{}}})";

/// A fake daemon answering every request with a state of 100 windows.
struct StateDaemon {
    testing::SocketDirectory directory;
    std::string path = directory.path() + "/orvane.sock";
    testing::FakeDaemon daemon{path};
    bool started = false;

    StateDaemon() {
        IPCResponse response;
        response.ok = true;
        response.state = testing::largeState(3, 100);
        daemon.answer(response);
        started = daemon.start();
    }
};

void mcpToolsList(benchmark::State& bench) {
    OrvaneMCPServer server("/nonexistent/orvane.sock");
    for (auto _ : bench) benchmark::DoNotOptimize(server.handleLine(toolsListLine));
}
BENCHMARK(mcpToolsList)->Unit(benchmark::kMicrosecond);

/// The server's whole work for one call, in this process: reading the line, the socket round
/// trip to the fake daemon (whose encoding of the state is counted too) and the reply.
void mcpGetStateInProcess(benchmark::State& bench) {
    StateDaemon daemon;
    if (!daemon.started) return bench.SkipWithError("the fake daemon did not start");
    OrvaneMCPServer server(daemon.path);
    for (auto _ : bench) benchmark::DoNotOptimize(server.handleLine(getStateLine));
}
BENCHMARK(mcpGetStateInProcess)->Unit(benchmark::kMicrosecond)->UseRealTime();

/// The two codec passes of a get_state call that dominate the server's share: reading the
/// daemon's answer and writing it again, sorted, as the tool's text.
IPCResponse stateResponse() {
    IPCResponse response;
    response.id = "00000000-0000-4000-8000-000000000001";
    response.ok = true;
    response.state = testing::largeState(3, 100);
    return response;
}

void mcpGetStateDecodeResponse(benchmark::State& bench) {
    std::string text = *encodeJSON(stateResponse());
    for (auto _ : bench) benchmark::DoNotOptimize(decodeJSON<IPCResponse>(text));
    bench.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(mcpGetStateDecodeResponse)->Unit(benchmark::kMicrosecond);

/// What replaces both passes for the daemon's own text: its members put in order as they are.
void mcpGetStateSortAnswer(benchmark::State& bench) {
    std::string text = *encodeJSON(stateResponse());
    for (auto _ : bench) benchmark::DoNotOptimize(SortedJSONText::sort(text));
}
BENCHMARK(mcpGetStateSortAnswer)->Unit(benchmark::kMicrosecond);

/// Quoting the tool's text into the reply line.
void mcpGetStateQuoteResult(benchmark::State& bench) {
    std::string text = *encodeJSON(stateResponse(), JSONStyle::compactSorted());
    for (auto _ : bench) benchmark::DoNotOptimize(encodeJSON(JSONValue(text)));
}
BENCHMARK(mcpGetStateQuoteResult)->Unit(benchmark::kMicrosecond);

void mcpGetStateEncodeResult(benchmark::State& bench) {
    IPCResponse response = stateResponse();
    for (auto _ : bench) benchmark::DoNotOptimize(encodeJSON(response, JSONStyle::compactSorted()));
}
BENCHMARK(mcpGetStateEncodeResult)->Unit(benchmark::kMicrosecond);

/// orvane-mcp as a client runs it: a process of its own on pipes. The round trip runs from
/// writing the request line to reading the whole reply line; the server's own share is its
/// process's CPU time per call.
void mcpGetStateRoundTrip(benchmark::State& bench) {
    StateDaemon daemon;
    if (!daemon.started) return bench.SkipWithError("the fake daemon did not start");
    int toServer[2], fromServer[2];
    if (::pipe2(toServer, O_CLOEXEC) != 0 || ::pipe2(fromServer, O_CLOEXEC) != 0)
        return bench.SkipWithError("no pipes");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toServer[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromServer[1], STDOUT_FILENO);
    std::string binary = test::builtPath(ORVANE_MCP_BINARY);
    std::vector<char*> argv{binary.data(), const_cast<char*>("--socket"), daemon.path.data(),
                            nullptr};
    pid_t pid = -1;
    int spawned = ::posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(toServer[0]);
    ::close(fromServer[1]);
    clockid_t cpuClock{};
    if (spawned != 0 || ::clock_getcpuclockid(pid, &cpuClock) != 0) {
        ::close(toServer[1]);
        ::close(fromServer[0]);
        return bench.SkipWithError("orvane-mcp did not start");
    }
    auto cpuMicros = [&] {
        timespec now{};
        ::clock_gettime(cpuClock, &now);
        return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
    };

    std::string request = std::string(getStateLine) + "\n";
    std::string reply;
    char buffer[64 * 1024];
    std::vector<double> micros;
    double cpuBefore = cpuMicros();
    for (auto _ : bench) {
        auto began = std::chrono::steady_clock::now();
        if (::write(toServer[1], request.data(), request.size()) !=
            static_cast<ssize_t>(request.size()))
            return bench.SkipWithError("the server stopped reading");
        reply.clear();
        while (reply.empty() || reply.back() != '\n') {
            ssize_t count = ::read(fromServer[0], buffer, sizeof buffer);
            if (count <= 0) return bench.SkipWithError("the server stopped answering");
            reply.append(buffer, static_cast<std::size_t>(count));
        }
        micros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - began)
                .count());
    }
    double cpuAfter = cpuMicros();
    if (reply.find("\"isError\"") != std::string::npos) bench.SkipWithError(reply.c_str());
    ::close(toServer[1]);
    ::waitpid(pid, nullptr, 0);
    ::close(fromServer[0]);

    if (!micros.empty()) {
        bench.counters["server_cpu_us"] =
            (cpuAfter - cpuBefore) / static_cast<double>(micros.size());
        bench.counters["reply_bytes"] = static_cast<double>(reply.size());
        std::sort(micros.begin(), micros.end());
        bench.counters["p50_us"] = micros[micros.size() / 2];
        bench.counters["p99_us"] = micros[micros.size() * 99 / 100];
    }
}
BENCHMARK(mcpGetStateRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace orvane
