/*
 * Runs real programs through PosixProcesses and checks what comes back: exit status, captured
 * error text, pipes, process state and failures to start. Programs awaited to their end go through
 * runToExit and runToExitWithin, children that talk over pipes through spawnPiped, and programs
 * left on their own through the detached calls. readUntil is the shared way to wait for a child's
 * output, and the signal test uses it to stay in step with its probe program.
 */
#include "Posix/PosixProcesses.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "TestSupport/BuiltPath.h"
#include "TestSupport/TemporaryDirectory.h"

namespace orvane::platform {
namespace {

/// Reads from `fd` until `expected` has arrived, end of file, or five seconds pass.
std::string readUntil(int fd, const std::string& expected) {
    std::string text;
    char buffer[256];
    // The whole text is searched after each read, since the expected part can arrive split over
    // two reads.
    while (text.find(expected) == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        // The limit holds for one wait, so each chunk that arrives starts a new five seconds. A
        // timeout gives 0 and a failed or interrupted wait -1; both return the text so far, and
        // the caller's comparison then fails.
        if (::poll(&p, 1, 5000) <= 0) break;
        const auto n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

TEST(PosixProcesses, RunToExitGivesTheStatusAndTheErrorText) {
    PosixProcesses processes({"test"});
    struct Case {
        const char* script;
        // The flag says whether a signal ended the program, and the number is then that signal:
        // the shell that kills itself gives {true, 9}, while exit 3 gives {false, 3}.
        ExitStatus status;
        std::string standardError;
    };
    const std::vector<Case> cases{
        {"exit 0", {false, 0}, ""},
        {"echo quiet; exit 3", {false, 3}, ""},  // standard output goes nowhere
        {"echo 'execution error: Not authorized (-1743)' >&2; exit 1",
         {false, 1},
         "execution error: Not authorized (-1743)\n"},
        {"kill -9 $$", {true, 9}, ""},
    };
    for (const auto& c : cases) {
        auto outcome = processes.runToExit("/bin/sh", {"-c", c.script});
        ASSERT_TRUE(outcome.ok()) << c.script;
        EXPECT_EQ(outcome->status, c.status) << c.script;
        EXPECT_EQ(outcome->standardError, c.standardError) << c.script;
    }
    // A long error text is drained while the program runs, so it cannot stall.
    auto long_ =
        processes.runToExit("/bin/sh", {"-c", "head -c 300000 /dev/zero | tr '\\0' x >&2; exit 2"});
    ASSERT_TRUE(long_.ok());
    // This is far more than a pipe holds by default on Linux (64 KiB). tr turns each zero byte
    // into one x, so the count must come back exact.
    EXPECT_EQ(long_->standardError.size(), 300000u);
    EXPECT_EQ(long_->status, (ExitStatus{false, 2}));

    auto missing = processes.runToExit("/no/such/program", {});
    // A program that cannot be started is an error of the call, which keeps it apart from one that
    // ran and exited with a nonzero status.
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().errorNumber, ENOENT);
    EXPECT_FALSE(missing.error().description.empty());
}

TEST(PosixProcesses, RunToExitWithinEndsAProgramAtTheTimeLimit) {
    PosixProcesses processes({"test"});
    // Ignoring SIGTERM does not keep it alive: it is killed a second later.
    auto stuck = processes.runToExitWithin(
        "/bin/sh", {"-c", "trap '' TERM; echo started >&2; while :; do sleep 1; done"},
        std::chrono::milliseconds(1000));
    ASSERT_TRUE(stuck.ok());
    EXPECT_TRUE(stuck->timedOut);
    // What was written before the limit is kept even though the program had to be ended.
    EXPECT_EQ(stuck->standardError, "started\n");
    EXPECT_TRUE(stuck->status.signalled);

    auto quick = processes.runToExitWithin("/bin/sh", {"-c", "echo no >&2; exit 4"},
                                           std::chrono::milliseconds(20'000));
    ASSERT_TRUE(quick.ok());
    EXPECT_FALSE(quick->timedOut);
    EXPECT_EQ(quick->status, (ExitStatus{false, 4}));
    EXPECT_EQ(quick->standardError, "no\n");
}

TEST(PosixProcesses, PipedChildDetachedChildAndOwnExecutable) {
    PosixProcesses processes({"test", "--flag"});
    auto cat = processes.spawnPiped("/bin/cat", {});
    ASSERT_TRUE(cat.ok());
    ASSERT_EQ(::write((*cat)->inputFD(), "hello\n", 6), 6);
    EXPECT_EQ(readUntil((*cat)->outputFD(), "\n"), "hello\n");
    (*cat)->closeInput();  // cat sees the end of its input and exits by itself
    // The input has to be closed first: cat reads until end of file, so with the pipe still open
    // this wait would not return.
    EXPECT_EQ((*cat)->waitForExit(), (ExitStatus{false, 0}));
    EXPECT_FALSE((*cat)->isRunning());

    auto sleeper = processes.spawnPiped("/bin/sleep", {"30"});
    ASSERT_TRUE(sleeper.ok());
    EXPECT_TRUE((*sleeper)->isRunning());
    (*sleeper)->terminate();
    // Nothing waits between the two calls, so terminate itself must leave the child ended, long
    // before its 30 seconds are over.
    EXPECT_FALSE((*sleeper)->isRunning());

    EXPECT_FALSE(processes.spawnPiped("/no/such/helper", {}).ok());
    auto detached = processes.spawnDetached("/bin/true", {});
    ASSERT_TRUE(detached.ok());
    EXPECT_GT(*detached, 0);
    // A detached program in a working folder of its own (a terminal in the folder it opens).
    testing::TemporaryDirectory folder;
    ASSERT_TRUE(processes
                    .spawnDetachedIn(folder.path().string(), "/bin/sh",
                                     {"-c", "pwd > here.tmp && mv here.tmp here"})
                    .ok());
    // The script writes under another name and then renames, so once the file exists its text is
    // complete. 500 turns of 10 ms give it about five seconds.
    for (int i = 0; i < 500 && !std::filesystem::exists(folder.path() / "here"); ++i)
        ::usleep(10'000);
    EXPECT_EQ(testing::readFileText(folder.path() / "here"), folder.path().string() + "\n");
    EXPECT_FALSE(processes.spawnDetachedIn("/no/such/folder", "/bin/true", {}).ok());

    EXPECT_EQ(processes.arguments(), (std::vector<std::string>{"test", "--flag"}));
    const auto own = processes.ownExecutablePath();
    ASSERT_TRUE(own);
    EXPECT_TRUE(processes.isExecutableFile(*own));
    EXPECT_FALSE(processes.isExecutableFile("/etc/passwd"));
    // A directory usually has execute bits too, where they mean search, so the permission alone
    // does not make something a program.
    EXPECT_FALSE(processes.isExecutableFile("/tmp"));
}

TEST(PosixProgram, SignalsReachTheMainLoopAndExitStatusesPass) {
    PosixProcesses processes({"test"});
    auto probe = processes.spawnPiped(test::builtPath(ORVANE_PLATFORM_PROBE), {"signals"});
    ASSERT_TRUE(probe.ok());
    const int out = (*probe)->outputFD();
    // The first signal must wait for this line: the default action of SIGUSR1 ends a process, so a
    // probe without its handler in place would die.
    ASSERT_EQ(readUntil(out, "ready\n"), "ready\n");
    ::kill((*probe)->pid(), SIGUSR1);
    EXPECT_EQ(readUntil(out, "usr1\n"), "usr1\n");
    ::kill((*probe)->pid(), SIGTERM);
    // The whole text is compared, not just the marker, so the probe must report the signal first
    // and the end of its loop after it.
    EXPECT_EQ(readUntil(out, "stopped\n"), "term\nstopped\n");
    // A plain exit with 0 shows that SIGTERM was handled; its default action would have set the
    // signalled flag.
    EXPECT_EQ((*probe)->waitForExit(), (ExitStatus{false, 0}));

    auto exiting = processes.spawnPiped(test::builtPath(ORVANE_PLATFORM_PROBE), {"exit", "7"});
    ASSERT_TRUE(exiting.ok());
    EXPECT_EQ((*exiting)->waitForExit(), (ExitStatus{false, 7}));
}

}  // namespace
}  // namespace orvane::platform
