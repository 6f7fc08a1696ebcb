/*
 * Checks that FakeProcesses gives scripted answers, records the calls made to it and hands out
 * piped children whose far ends the test holds. Outcomes and failures are set up per program path
 * before the call they are meant for.
 */
#include "Sim/FakeProcesses.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace orvane::platform {
namespace {

TEST(FakeProcesses, RecordsCallsScriptsOutcomesAndThrowsOnExit) {
    FakeProcesses processes;
    processes.scriptRun("/usr/bin/osascript",
                        RunOutcome{{false, 1}, "execution error: Not authorized (-1743)"});
    processes.failNextSpawn("/opt/tindra/bin/Orvane", LaunchError{2, "No such file or directory"});

    auto run = processes.runToExit("/usr/bin/osascript", {"-e", "beep"});
    ASSERT_TRUE(run.ok());
    EXPECT_EQ(run->status, (ExitStatus{false, 1}));
    // A program without a script counts as run, with the default status.
    EXPECT_EQ(processes.runToExit("/usr/bin/open", {"-na"})->status, ExitStatus{});
    // The scripted failure is used up by one spawn: the same call succeeds on the next line.
    EXPECT_FALSE(processes.spawnDetached("/opt/tindra/bin/Orvane", {"--paused"}).ok());
    EXPECT_TRUE(processes.spawnDetached("/opt/tindra/bin/Orvane", {"--paused"}).ok());

    const auto calls = processes.calls();
    // Two runs and two spawns: the failed spawn is recorded too, so index 3 is the one that
    // succeeded.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].arguments, (std::vector<std::string>{"-e", "beep"}));
    EXPECT_EQ(calls[3].kind, FakeProcesses::Kind::detached);

    try {
        // The fake throws where a real exit would end the test program, so the status can be
        // checked and code after the call still does not run.
        processes.exit(3);
        FAIL() << "exit returned";
    } catch (const ProcessExit& exit) {
        EXPECT_EQ(exit.status, 3);
    }
}

TEST(FakeProcesses, PipedChildTalksToTheTest) {
    FakeProcesses processes;
    auto child = processes.spawnPiped("/opt/tindra/bin/orvane-windowlist", {});
    ASSERT_TRUE(child.ok());
    // The peer is the child's side: the test reads from childInput what was sent to the child and
    // writes its replies to childOutput.
    const auto peer = processes.pipedChildren().at(0);
    ASSERT_EQ(::write((*child)->inputFD(), "ping", 4), 4);
    char buffer[8] = {};
    ASSERT_EQ(::read(peer.childInput, buffer, sizeof buffer), 4);
    EXPECT_EQ(std::string(buffer, 4), "ping");
    ASSERT_EQ(::write(peer.childOutput, "pong", 4), 4);
    ASSERT_EQ(::read((*child)->outputFD(), buffer, sizeof buffer), 4);
    EXPECT_EQ(std::string(buffer, 4), "pong");
    EXPECT_TRUE((*child)->isRunning());
    (*child)->terminate();
    EXPECT_FALSE((*child)->isRunning());
    // The peer above is a copy taken before terminate, so the list is asked again.
    EXPECT_TRUE(processes.pipedChildren().at(0).terminated);
}

}  // namespace
}  // namespace orvane::platform
