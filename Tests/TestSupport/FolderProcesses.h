/*
 * Passes process calls on to a real POSIX backend and replaces the answers about our own process:
 * its path, its arguments and its exit. Piped spawns are also noted under a mutex, which
 * `spawnAttempts` and `pids` take to return copies.
 */
#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "Posix/PosixProcesses.h"

namespace orvane::testing {

/// Real processes, except that our own executable lives in `folder`, so that a test or a
/// benchmark decides which programs are found beside it. Spawns are counted and their
/// children remembered. Header-only: users link the POSIX backend themselves.
class FolderProcesses final : public platform::Processes {
  public:
    explicit FolderProcesses(std::filesystem::path folder) : folder_(std::move(folder)) {}

    // Only builds a path: nothing checks that a file exists there.
    std::optional<std::string> ownExecutablePath() override {
        return (folder_ / "Orvane").string();
    }
    std::vector<std::string> arguments() override { return {}; }
    std::optional<std::string> environment(std::string_view name) override {
        return real_.environment(name);
    }
    bool isExecutableFile(std::string_view path) override { return real_.isExecutableFile(path); }
    Result<std::unique_ptr<platform::ChildProcess>, platform::LaunchError> spawnPiped(
        std::string_view path, const std::vector<std::string>& arguments) override {
        // The spawn runs before the lock is taken, so a slow launch holds up no other caller.
        // Failed launches count as attempts but add no pid: three calls with one failure give 3
        // attempts and 2 pids.
        auto child = real_.spawnPiped(path, arguments);
        std::lock_guard guard(mutex_);
        ++spawnAttempts_;
        if (child) pids_.push_back((*child)->pid());
        return child;
    }
    Result<platform::RunOutcome, platform::LaunchError> runToExit(
        std::string_view path, const std::vector<std::string>& arguments) override {
        return real_.runToExit(path, arguments);
    }
    Result<platform::RunOutcome, platform::LaunchError> runToExitWithin(
        std::string_view path, const std::vector<std::string>& arguments,
        std::chrono::milliseconds timeLimit) override {
        return real_.runToExitWithin(path, arguments, timeLimit);
    }
    // Goes straight through, as the other detached and run-to-exit calls do; the counter and the
    // pid list cover `spawnPiped` alone.
    Result<platform::Pid, platform::LaunchError> spawnDetached(
        std::string_view path, const std::vector<std::string>& arguments) override {
        return real_.spawnDetached(path, arguments);
    }
    Result<platform::Pid, platform::LaunchError> spawnDetachedIn(
        std::string_view workingDirectory, std::string_view path,
        const std::vector<std::string>& arguments) override {
        return real_.spawnDetachedIn(workingDirectory, path, arguments);
    }
    void ignoreSigpipe() override { real_.ignoreSigpipe(); }
    // Throws instead of ending the process, so the caller can catch the status and go on; leaving
    // by an exception still honours `[[noreturn]]`.
    [[noreturn]] void exit(int status) override { throw platform::ProcessExit{status}; }

    int spawnAttempts() {
        std::lock_guard guard(mutex_);
        return spawnAttempts_;
    }
    std::vector<platform::Pid> pids() {
        std::lock_guard guard(mutex_);
        return pids_;
    }

  private:
    std::filesystem::path folder_;
    platform::PosixProcesses real_{{}};
    std::mutex mutex_;
    int spawnAttempts_ = 0;
    std::vector<platform::Pid> pids_;
};

}  // namespace orvane::testing
