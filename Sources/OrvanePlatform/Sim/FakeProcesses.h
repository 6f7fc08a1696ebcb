#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Processes.h"

namespace orvane::platform {

/// Processes for tests: nothing is started. Every spawn and run is recorded; runs answer
/// with scripted outcomes (by program path, else the default: status 0, no error text);
/// `exit` throws `ProcessExit`. A piped spawn gives a child whose pipes are real, the
/// test holding the other ends (`pipedChildren`), so a protocol can be played by hand.
class FakeProcesses final : public Processes {
  public:
    enum class Kind { piped, run, detached };
    struct Call {
        Kind kind;
        std::string path;
        std::vector<std::string> arguments;
        std::string workingDirectory;  ///< empty: the caller's
        /// The limit of a `runToExitWithin`; none for every other call.
        std::optional<std::chrono::milliseconds> timeLimit;
    };
    /// The test's side of a piped child.
    struct PipedPeer {
        Pid pid = 0;
        int childInput = -1;   ///< read what the parent wrote to the child
        int childOutput = -1;  ///< write what the child answers
        bool terminated = false;
    };

    FakeProcesses();
    ~FakeProcesses() override;

    std::optional<std::string> ownExecutablePath() override;
    std::vector<std::string> arguments() override;
    std::optional<std::string> environment(std::string_view name) override;
    bool isExecutableFile(std::string_view path) override;
    Result<std::unique_ptr<ChildProcess>, LaunchError> spawnPiped(
        std::string_view path, const std::vector<std::string>& arguments) override;
    Result<RunOutcome, LaunchError> runToExit(std::string_view path,
                                              const std::vector<std::string>& arguments) override;
    Result<RunOutcome, LaunchError> runToExitWithin(std::string_view path,
                                                    const std::vector<std::string>& arguments,
                                                    std::chrono::milliseconds timeLimit) override;
    Result<Pid, LaunchError> spawnDetachedIn(std::string_view workingDirectory,
                                             std::string_view path,
                                             const std::vector<std::string>& arguments) override;
    Result<Pid, LaunchError> spawnDetached(std::string_view path,
                                           const std::vector<std::string>& arguments) override;
    void ignoreSigpipe() override;
    [[noreturn]] void exit(int status) override;

    // Scripting.
    void setOwnExecutablePath(std::optional<std::string> path);
    void setArguments(std::vector<std::string> arguments);
    void setEnvironment(std::string name, std::optional<std::string> value);
    void addExecutable(std::string path);
    /// The outcome of every later run of `path` (a launch error or an outcome).
    void scriptRun(std::string path, Result<RunOutcome, LaunchError> outcome);
    /// The next spawn of `path` (piped or detached) fails with this error; once each.
    void failNextSpawn(std::string path, LaunchError error);

    // Inspection.
    std::vector<Call> calls() const;
    bool ignoresSigpipe() const;
    /// The peers of piped children, in spawn order.
    std::vector<PipedPeer> pipedChildren() const;

    /// The state children share with their parent object.
    struct Shared;

  private:
    std::shared_ptr<Shared> shared_;
};

}  // namespace orvane::platform
