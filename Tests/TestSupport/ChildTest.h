#pragma once

#include <chrono>
#include <string>

namespace orvane::testing {

/// How a test run again in a child process ended.
struct ChildTestOutcome {
    bool exited = false;  ///< ended by itself (not by a signal, nor killed for taking too long)
    int exitCode = -1;
    bool timedOut = false;
    bool skipped = false;  ///< the child test skipped itself
    std::string output;    ///< its standard output and error
};

/// Runs one test of this test program (usually a DISABLED_ one) again in a child process of
/// its own, for tests that lower the process's limits or might bring it down. The child is
/// killed once `limit` has passed.
ChildTestOutcome runTestInChild(const std::string& fullTestName, std::chrono::seconds limit);

/// True inside a process started by `runTestInChild`.
bool inChildTest();

}  // namespace orvane::testing
