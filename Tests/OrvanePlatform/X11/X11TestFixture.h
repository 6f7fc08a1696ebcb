#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Sim/ManualRuntime.h"
#include "TestSupport/BuiltPath.h"
#include "TestSupport/X11/TestClientProcess.h"
#include "TestSupport/X11/XvfbServer.h"
#include "WindowList.h"
#include "X11/X11Desktop.h"

namespace orvane::platform {

/// A private Xvfb, our desktop connected to it on a virtual-time runtime whose main queue
/// the test drains, and test clients started on demand. Waits are bounded: real processes
/// answer in their own time.
class X11Test : public ::testing::Test {
  protected:
    /// Called before the desktop connects (to split the screen, say).
    virtual void prepareServer(test::XvfbServer&) {}

    void SetUp() override {
        std::string error;
        server = test::XvfbServer::start(1920, 1080, &error);
        ASSERT_TRUE(server) << error;
        prepareServer(*server);
        auto connected = X11Desktop::connect(runtime, server->display());
        ASSERT_TRUE(connected.ok()) << connected.error();
        desktop = std::move(connected).value();
    }

    void TearDown() override {
        desktop.reset();
        clients.clear();
        server.reset();
    }

    test::TestClientProcess& startClient() {
        auto client =
            test::TestClientProcess::start(test::builtPath(ORVANE_TESTCLIENT), server->display());
        EXPECT_TRUE(client);
        clients.push_back(std::move(client));
        return *clients.back();
    }

    /// Drains the main queue until `done` holds, for at most 10 s.
    template <class Predicate>
    bool waitUntil(Predicate done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            runtime.drain();
            if (done()) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    /// The element of window `xid` among its application's windows (or their children),
    /// once the desktop has seen what the clients did so far.
    AXElement windowElement(Pid pid, std::uint32_t xid) {
        desktop->settle();
        AXValue windows;
        if (desktop->copyAttribute(desktop->application(pid), "AXWindows", windows) !=
            AXError::success)
            return {};
        std::vector<AXElement> queue = *axElements(windows);
        for (std::size_t i = 0; i < queue.size(); ++i) {
            WindowNumber number = 0;
            if (desktop->windowNumber(queue[i], number) == AXError::success && number == xid)
                return queue[i];
            AXValue children;
            if (desktop->copyAttribute(queue[i], "AXChildren", children) == AXError::success)
                for (const auto& c : *axElements(children)) queue.push_back(c);
        }
        return {};
    }

    /// An attribute as the desktop answers it once it has seen what the clients did so far.
    AXValue read(const AXElement& element, std::string_view attribute) {
        desktop->settle();
        AXValue value;
        last = desktop->copyAttribute(element, attribute, value);
        return value;
    }

    ManualRuntime runtime;
    std::unique_ptr<test::XvfbServer> server;
    std::vector<std::unique_ptr<test::TestClientProcess>> clients;
    std::unique_ptr<X11Desktop> desktop;
    AXError last = AXError::success;
};

}  // namespace orvane::platform
