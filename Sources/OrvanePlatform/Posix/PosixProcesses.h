#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "Processes.h"

namespace orvane::platform {

/// Processes of a real system: programs are started with posix_spawn (no shell), their
/// arguments passed as given.
class PosixProcesses final : public Processes {
  public:
    /// `arguments` is the command line, program path first (argv as main received it).
    explicit PosixProcesses(std::vector<std::string> arguments);

    std::optional<std::string> ownExecutablePath() override;
    std::vector<std::string> arguments() override { return arguments_; }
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
    /// Flushes the standard streams and ends the process at once, without running static
    /// destructors while other threads still work.
    [[noreturn]] void exit(int status) override;

  private:
    Result<RunOutcome, LaunchError> run(std::string_view path,
                                        const std::vector<std::string>& arguments,
                                        std::optional<std::chrono::milliseconds> timeLimit);

    std::vector<std::string> arguments_;
};

}  // namespace orvane::platform
