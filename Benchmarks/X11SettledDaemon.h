#pragma once

// `Orvane --backend x11` on a private Xvfb with 20 client windows of 4 processes, started
// once the windows are up and awaited until its model holds all of them: the desktop the
// idle and memory benchmarks read the daemon on.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Socket/UnixSocketClient.h"
#include "TestSupport/BuiltPath.h"
#include "TestSupport/DaemonProcess.h"
#include "TestSupport/SocketTestSupport.h"
#include "TestSupport/X11/TestClientProcess.h"
#include "TestSupport/X11/XvfbServer.h"

namespace orvane::bench {

struct X11SettledDaemon {
    static constexpr std::size_t windows = 20;

    testing::SocketDirectory folder;
    std::unique_ptr<test::XvfbServer> server;
    std::vector<std::unique_ptr<test::TestClientProcess>> clients;
    std::unique_ptr<test::DaemonProcess> daemon;

    /// Null when it is running and manages every window; otherwise what failed.
    const char* start(bool withInterface) {
        server = test::XvfbServer::start(1920, 1080);
        if (!server) return "Xvfb could not start";
        for (int c = 0; c < 4; ++c) {
            clients.push_back(test::TestClientProcess::start(test::builtPath(ORVANE_TESTCLIENT),
                                                             server->display()));
            if (!clients.back()) return "the test client could not start";
        }
        for (std::size_t i = 0; i < windows; ++i) {
            const auto at = std::to_string((i % 5) * 300) + " y=" + std::to_string((i / 5) * 200);
            if (!clients[i % clients.size()]->openWindow("W" + std::to_string(i) + " x=" + at +
                                                         " w=500 h=400 class=App" +
                                                         std::to_string(i % clients.size())))
                return "a window did not open";
        }
        const std::string socket = folder.path() + "/d.sock";
        std::vector<std::string> arguments{"--backend", "x11",        "--socket",
                                           socket,      "--data-dir", folder.path() + "/data"};
        if (!withInterface) arguments.insert(arguments.begin(), "--headless");
        daemon = std::make_unique<test::DaemonProcess>(
            test::builtPath(ORVANE_DAEMON), folder.path(), "daemon", arguments, server->display());
        const bool managed = testing::waitUntil(
            [&] {
                auto answer = UnixSocketClient::send(IPCRequest{"b", commands::GetState{}}, socket);
                return answer.ok() && answer->ok && answer->state &&
                       answer->state->windows.size() == windows;
            },
            std::chrono::seconds(30));
        if (!managed || daemon->pid() <= 0) return "the daemon did not start";
        return nullptr;
    }
};

}  // namespace orvane::bench
