// Typed voice requests over the socket of the built daemon (headless, on the sim backend):
// the report a client reads, a performed switch, one undo point, and a request only a
// language model would understand, which this platform has none for.

#include <gtest/gtest.h>

#include <csignal>

#include "Socket/UnixSocketClient.h"
#include "TestSupport/DaemonProcess.h"
#include "TestSupport/SocketTestSupport.h"

namespace orvane {
namespace {

class VoiceProcessTest : public ::testing::Test {
  protected:
    VoiceProcessTest()
        : daemon(ORVANE_DAEMON, folder.path(), "daemon",
                 {"--headless", "--socket", socketPath(), "--data-dir", folder.path() + "/data",
                  "--backend", "sim"}) {}
    ~VoiceProcessTest() override {
        daemon.signal(SIGTERM);
        EXPECT_EQ(daemon.waitForExit(), 0);
    }

    std::string socketPath() const { return folder.path() + "/d.sock"; }
    IPCResponse send(OrvaneCommand command) {
        auto response = UnixSocketClient::send(IPCRequest{"v", std::move(command)}, socketPath());
        EXPECT_TRUE(response.ok());
        return response.ok() ? response.value() : IPCResponse{};
    }
    IPCResponse say(std::string text, bool dryRun = false) {
        return send(commands::VoiceText{std::move(text), dryRun});
    }
    std::string activeWorkspace() { return send(commands::GetState{}).state->activeWorkspaceID; }

    testing::SocketDirectory folder;
    test::DaemonProcess daemon;
};

TEST_F(VoiceProcessTest, ADryRunReportsThePlanAndItsCommandsAndChangesNothing) {
    ASSERT_TRUE(daemon.waitForOutput("ORVANE_READY")) << daemon.errors();
    IPCResponse dry = say("switch to dev", true);
    EXPECT_TRUE(dry.ok);
    EXPECT_EQ(dry.error, std::nullopt);
    EXPECT_EQ(dry.message,
              R"x({"ok":true,"plan":{"action":"switchWorkspace","panes":[],"vertical":false,)x"
              R"x("workspace":"dev"},"source":"grammar",)x"
              R"x("summary":"switchWorkspace(target: \"2\")","transcript":"switch to dev"})x");
    EXPECT_EQ(activeWorkspace(), "1");

    IPCResponse slash = say("switch to dev/ops", true);
    ASSERT_TRUE(slash.message) << slash.error.value_or("");
    EXPECT_NE(slash.message->find(R"("transcript":"switch to dev/ops")"), std::string::npos)
        << *slash.message;
}

TEST_F(VoiceProcessTest, APerformedSwitchAndOneUndoPointThatADryRunLeavesInPlace) {
    ASSERT_TRUE(daemon.waitForOutput("ORVANE_READY")) << daemon.errors();
    IPCResponse switched = say("switch to dev");
    EXPECT_TRUE(switched.ok) << switched.error.value_or("");
    EXPECT_NE(switched.message->find(R"("summary":"Switched to Dev")"), std::string::npos)
        << *switched.message;
    EXPECT_EQ(activeWorkspace(), "2");
    EXPECT_EQ(send(commands::VoiceUndo{}).error, "Nothing to undo") << "a switch keeps none";

    IPCResponse tidied = say("tidy");
    EXPECT_TRUE(tidied.ok) << tidied.error.value_or("");
    EXPECT_TRUE(say("switch to main", true).ok);
    IPCResponse undone = send(commands::VoiceUndo{});
    EXPECT_TRUE(undone.ok) << undone.error.value_or("");
    EXPECT_EQ(undone.message, "undone");
    IPCResponse again = send(commands::VoiceUndo{});
    EXPECT_FALSE(again.ok);
    EXPECT_EQ(again.error, "Nothing to undo");
    EXPECT_EQ(again.message, std::nullopt);
}

TEST_F(VoiceProcessTest, ARequestOutsideTheGrammarNeedsTheMissingLanguageModel) {
    ASSERT_TRUE(daemon.waitForOutput("ORVANE_READY")) << daemon.errors();
    IPCResponse response = say("put mail on the left and safari on the right");
    EXPECT_FALSE(response.ok);
    EXPECT_EQ(response.error, "Apple Intelligence model unavailable (deviceNotEligible)");
    EXPECT_EQ(response.message, std::nullopt);
}

}  // namespace
}  // namespace orvane
