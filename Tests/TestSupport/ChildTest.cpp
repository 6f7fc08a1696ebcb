/*
 * Runs a test of this same program in a forked child and reports how it ended. The parent drains
 * one pipe holding the child's output until end of file or the deadline, then reaps the child and
 * derives the outcome from its status and text. An environment variable marks the child.
 */
#include "TestSupport/ChildTest.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace orvane::testing {

namespace {
constexpr const char* childMarker = "ORVANE_CHILD_TEST";
}

bool inChildTest() {
    return std::getenv(childMarker) != nullptr;
}

ChildTestOutcome runTestInChild(const std::string& fullTestName, std::chrono::seconds limit) {
    ChildTestOutcome outcome;
    int pipeFDs[2];
    // Close-on-exec drops the child's original pipe ends, so only its standard output and error
    // keep the pipe open.
    if (::pipe2(pipeFDs, O_CLOEXEC) != 0) return outcome;
    std::string filter = "--gtest_filter=" + fullTestName;
    pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipeFDs[1], STDOUT_FILENO);
        ::dup2(pipeFDs[1], STDERR_FILENO);
        ::setenv(childMarker, "1", 1);
        const char* arguments[] = {"/proc/self/exe", filter.c_str(),
                                   "--gtest_also_run_disabled_tests", nullptr};
        ::execv(arguments[0], const_cast<char* const*>(arguments));
        ::_exit(127);
    }
    ::close(pipeFDs[1]);
    if (child < 0) {
        ::close(pipeFDs[0]);
        return outcome;
    }

    auto deadline = std::chrono::steady_clock::now() + limit;
    char buffer[4096];
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // The cast cuts fractions, so less than 1 ms left already counts as timed out.
        if (left.count() <= 0) {
            outcome.timedOut = true;
            ::kill(child, SIGKILL);
            break;
        }
        pollfd polled{pipeFDs[0], POLLIN, 0};
        // A timeout or an interrupted wait returns to the deadline check above.
        if (::poll(&polled, 1, static_cast<int>(left.count())) <= 0) continue;
        ssize_t count = ::read(pipeFDs[0], buffer, sizeof buffer);
        if (count <= 0) break;
        outcome.output.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(pipeFDs[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    outcome.exited = !outcome.timedOut && WIFEXITED(status);
    if (outcome.exited) outcome.exitCode = WEXITSTATUS(status);
    outcome.skipped = outcome.output.find("[  SKIPPED ]") != std::string::npos;
    return outcome;
}

}  // namespace orvane::testing
