#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ChildProcess.h"
#include "Geometry.h"
#include "Support/Result.h"

namespace orvane::platform {

/// Why a program could not be started: the system's error number and its text.
struct LaunchError {
    int errorNumber = 0;
    std::string description;

    bool operator==(const LaunchError&) const = default;
};

/// What a program run to its end left behind.
struct RunOutcome {
    ExitStatus status;
    /// Everything it wrote to its standard error.
    std::string standardError;
    /// It was still running at the time limit and was ended; `status` is how it ended then.
    bool timedOut = false;

    bool operator==(const RunOutcome&) const = default;
};

/// What `Processes::exit` of a test double throws, so that a test can assert the status of
/// a code path that ends the process.
struct ProcessExit {
    int status = 0;
};

/// This process and the programs it starts.
class Processes {
  public:
    virtual ~Processes() = default;

    /// The path of this program's executable file; none when it cannot be found.
    virtual std::optional<std::string> ownExecutablePath() = 0;
    /// The command line, program path first.
    virtual std::vector<std::string> arguments() = 0;
    virtual std::optional<std::string> environment(std::string_view name) = 0;
    virtual bool isExecutableFile(std::string_view path) = 0;

    /// Starts `path` with `arguments` (program path not included), its standard input and
    /// output on new pipes; standard error and the environment are inherited.
    virtual Result<std::unique_ptr<ChildProcess>, LaunchError> spawnPiped(
        std::string_view path, const std::vector<std::string>& arguments) = 0;
    /// Runs `path` to its end: standard output to the null device, standard error captured
    /// (drained while it runs), standard input inherited. Blocks the calling thread.
    virtual Result<RunOutcome, LaunchError> runToExit(
        std::string_view path, const std::vector<std::string>& arguments) = 0;
    /// `runToExit`, but a program still running after `timeLimit` is ended (SIGTERM, then
    /// SIGKILL when it does not end within a second) and the outcome says it timed out.
    virtual Result<RunOutcome, LaunchError> runToExitWithin(
        std::string_view path, const std::vector<std::string>& arguments,
        std::chrono::milliseconds timeLimit) = 0;
    /// Starts `path` with the standard streams and environment inherited, and does not wait.
    virtual Result<Pid, LaunchError> spawnDetached(std::string_view path,
                                                   const std::vector<std::string>& arguments) = 0;
    /// `spawnDetached` with `workingDirectory` as the program's working folder.
    virtual Result<Pid, LaunchError> spawnDetachedIn(std::string_view workingDirectory,
                                                     std::string_view path,
                                                     const std::vector<std::string>& arguments) = 0;

    /// Makes writes to a closed pipe fail with an error instead of ending the process.
    virtual void ignoreSigpipe() = 0;
    /// Ends the process with `status` (test doubles throw `ProcessExit` instead).
    [[noreturn]] virtual void exit(int status) = 0;
};

}  // namespace orvane::platform
