/*
 * Starts other programs with posix_spawn in three ways: with pipes to a child the caller controls,
 * run to the end with standard error collected, or detached. Every started process has to be
 * reaped once by waitpid, and each way settles who does so: the child object, the run itself or a
 * background thread. Pipes are opened close-on-exec, so programs started at the same time by other
 * threads do not inherit them and hold them open.
 */
#include "Posix/PosixProcesses.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

extern char** environ;

namespace orvane::platform {

namespace {

LaunchError launchError(int error) {
    return LaunchError{error, std::strerror(error)};
}

// The flag tells whether a signal ended the process, and so whether the number is a signal or an
// exit code: a process killed by SIGTERM gives {true, 15}.
ExitStatus statusOf(int raw) {
    if (WIFSIGNALED(raw)) return ExitStatus{true, WTERMSIG(raw)};
    return ExitStatus{false, WEXITSTATUS(raw)};
}

/// argv for posix_spawn: the program path, then the arguments; the strings must outlive it.
std::vector<char*> argvOf(const std::string& path, const std::vector<std::string>& arguments) {
    // posix_spawn takes pointers to non-const characters, hence the casts, and finds the end of
    // the list by the null pointer.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

/// Reaps a child that nobody waits for, so it does not stay a zombie.
void reapLater(Pid pid) {
    // The thread sleeps in waitpid until the child ends, however long that takes, so the caller
    // goes on at once.
    std::thread([pid] {
        int raw;
        while (::waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

// Owns the parent's two pipe ends and the duty to reap the child. `mutex_` makes checking and
// reaping one step, so two threads cannot both wait for the same process.
class PosixChild final : public ChildProcess {
  public:
    PosixChild(Pid pid, int input, int output) : pid_(pid), input_(input), output_(output) {}
    // Closing the input first lets a child that reads to the end of its input finish by itself. No
    // signal is sent, and a child still running is left to a background thread, so destruction
    // does not block.
    ~PosixChild() override {
        closeInput();
        if (output_ >= 0) ::close(output_);
        std::lock_guard lock(mutex_);
        if (!reaped_) reapLater(pid_);
    }
    Pid pid() const override { return pid_; }
    int inputFD() const override { return input_; }
    int outputFD() const override { return output_; }
    void closeInput() override {
        if (input_ >= 0) ::close(input_);
        // Marks the descriptor as closed. The destructor calls this method again, and by then the
        // same number could belong to another open file.
        input_ = -1;
    }
    bool isRunning() override {
        std::lock_guard lock(mutex_);
        if (reaped_) return false;
        int raw;
        // With WNOHANG the call returns 0 while the child runs and its pid once it has ended,
        // which also reaps it; the status must be kept now, as the kernel gives it out only once.
        if (::waitpid(pid_, &raw, WNOHANG) == pid_) {
            reaped_ = true;
            status_ = statusOf(raw);
        }
        return !reaped_;
    }
    void terminate() override {
        std::lock_guard lock(mutex_);
        if (reaped_) return;
        ::kill(pid_, SIGTERM);
        // Blocks, with the lock held, until the child has really ended; a child that ignores
        // SIGTERM keeps the caller here.
        waitLocked();
    }
    std::optional<ExitStatus> waitForExit() override {
        std::lock_guard lock(mutex_);
        if (reaped_) return std::nullopt;
        waitLocked();
        return status_;
    }

  private:
    // The caller holds `mutex_`. If waitpid fails for a reason other than an interruption, the
    // child still counts as reaped, but no status is stored.
    void waitLocked() {
        int raw;
        Pid result;
        while ((result = ::waitpid(pid_, &raw, 0)) < 0 && errno == EINTR) {
        }
        reaped_ = true;
        if (result == pid_) status_ = statusOf(raw);
    }

    Pid pid_;
    int input_;
    int output_;
    std::mutex mutex_;
    // Once true, the kernel may give `pid_` to another process, so no signal or wait may use it
    // any more.
    bool reaped_ = false;
    std::optional<ExitStatus> status_;
};

}  // namespace

PosixProcesses::PosixProcesses(std::vector<std::string> arguments)
    : arguments_(std::move(arguments)) {}

std::optional<std::string> PosixProcesses::ownExecutablePath() {
    char buffer[4096];
    // readlink adds no terminating null, so the string is built from the returned length.
    const auto n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return std::nullopt;
    return std::string(buffer, static_cast<std::size_t>(n));
}

std::optional<std::string> PosixProcesses::environment(std::string_view name) {
    // The name is copied because a string_view need not end in a null, which getenv requires. A
    // variable set to nothing gives an empty string, not none.
    const char* value = std::getenv(std::string(name).c_str());
    if (!value) return std::nullopt;
    return std::string(value);
}

bool PosixProcesses::isExecutableFile(std::string_view path) {
    const std::string p(path);
    struct stat info {};
    // The file type is checked as well, because a directory with search permission also passes
    // X_OK.
    return ::stat(p.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(p.c_str(), X_OK) == 0;
}

Result<std::unique_ptr<ChildProcess>, LaunchError> PosixProcesses::spawnPiped(
    std::string_view path, const std::vector<std::string>& arguments) {
    int toChild[2];
    int fromChild[2];
    if (::pipe2(toChild, O_CLOEXEC) != 0) return Failure{launchError(errno)};
    if (::pipe2(fromChild, O_CLOEXEC) != 0) {
        // Saved first, since close may change errno.
        const int error = errno;
        ::close(toChild[0]);
        ::close(toChild[1]);
        return Failure{launchError(error)};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicates on descriptors 0 and 1 lose the close-on-exec flag, so the program keeps them
    // while the original pipe ends close when it starts. Standard error is shared with this
    // process.
    posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
    const std::string program(path);
    auto argv = argvOf(program, arguments);
    Pid pid = 0;
    // posix_spawn returns the error number itself and does not report through errno.
    const int error = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    // The parent then closes its copies of the child's ends. If it kept the write end, reading the
    // child's output would never reach an end.
    posix_spawn_file_actions_destroy(&actions);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    if (error != 0) {
        ::close(toChild[1]);
        ::close(fromChild[0]);
        return Failure{launchError(error)};
    }
    return std::unique_ptr<ChildProcess>(
        std::make_unique<PosixChild>(pid, toChild[1], fromChild[0]));
}

Result<RunOutcome, LaunchError> PosixProcesses::runToExit(
    std::string_view path, const std::vector<std::string>& arguments) {
    return run(path, arguments, std::nullopt);
}

Result<RunOutcome, LaunchError> PosixProcesses::runToExitWithin(
    std::string_view path, const std::vector<std::string>& arguments,
    std::chrono::milliseconds timeLimit) {
    return run(path, arguments, timeLimit);
}

// Discards standard output, collects standard error until its end or the deadline, then reaps the
// program. A program that ran but failed is still a result; LaunchError means that it could not be
// started.
Result<RunOutcome, LaunchError> PosixProcesses::run(
    std::string_view path, const std::vector<std::string>& arguments,
    std::optional<std::chrono::milliseconds> timeLimit) {
    int errorPipe[2];
    if (::pipe2(errorPipe, O_CLOEXEC) != 0) return Failure{launchError(errno)};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, errorPipe[1], STDERR_FILENO);
    const std::string program(path);
    auto argv = argvOf(program, arguments);
    Pid pid = 0;
    const int error = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(errorPipe[1]);
    if (error != 0) {
        ::close(errorPipe[0]);
        return Failure{launchError(error)};
    }
    using Clock = std::chrono::steady_clock;
    // A fixed point on the steady clock, so the limit covers the whole run however often poll
    // returns, and setting the system time does not shift it.
    const auto deadline = timeLimit ? std::optional(Clock::now() + *timeLimit) : std::nullopt;
    // Drain standard error while the program runs, so a long text cannot stall it. The end
    // of its standard error is the end of the program, unless it handed the pipe on to a
    // program of its own; the time limit covers that too.
    RunOutcome outcome;
    char buffer[4096];
    for (;;) {
        int wait = -1;
        if (deadline) {
            // Rounded up: with 0.4 ms left, cutting off would give 0 and report the timeout too
            // early.
            auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now());
            if (left.count() <= 0) {
                outcome.timedOut = true;
                break;
            }
            // Capped at a minute so that it fits poll's int; the loop works out the rest anew.
            // With 90 seconds left it waits up to 60, then about 30.
            wait = static_cast<int>(std::min<std::int64_t>(left.count(), 60'000));
        }
        pollfd ready{errorPipe[0], POLLIN, 0};
        const int polled = ::poll(&ready, 1, wait);
        if (polled < 0 && errno == EINTR) continue;
        // No data in this slice; the top of the loop decides whether the deadline has passed.
        if (polled == 0) continue;
        if (polled < 0) break;
        const auto n = ::read(errorPipe[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        outcome.standardError.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(errorPipe[0]);
    int raw = 0;
    if (outcome.timedOut) {
        ::kill(pid, SIGTERM);
        // A second to end, then it is killed.
        bool ended = false;
        // 100 tries with 10 ms of sleep make up the second. Polling is used because waitpid has no
        // time limit of its own.
        for (int tries = 0; tries < 100 && !ended; ++tries) {
            pid_t reaped = ::waitpid(pid, &raw, WNOHANG);
            if (reaped == pid)
                ended = true;
            else if (reaped < 0 && errno != EINTR)
                ended = true;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!ended) {
            ::kill(pid, SIGKILL);
            // SIGKILL cannot be ignored, so a blocking wait is enough here.
            while (::waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
            }
        }
    } else {
        while (::waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
        }
    }
    outcome.status = statusOf(raw);
    return outcome;
}

Result<Pid, LaunchError> PosixProcesses::spawnDetached(std::string_view path,
                                                       const std::vector<std::string>& arguments) {
    const std::string program(path);
    auto argv = argvOf(program, arguments);
    Pid pid = 0;
    const int error = ::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (error != 0) return Failure{launchError(error)};
    // The pid goes back to the caller while the thread may already be reaping it, so it can be out
    // of date by the time it is used.
    reapLater(pid);
    return pid;
}

Result<Pid, LaunchError> PosixProcesses::spawnDetachedIn(
    std::string_view workingDirectory, std::string_view path,
    const std::vector<std::string>& arguments) {
    // Copies that end in a null and live until posix_spawn has returned. The folder change is
    // carried out in the child, so this process, whose working directory all its threads share,
    // stays where it is.
    const std::string program(path), folder(workingDirectory);
    auto argv = argvOf(program, arguments);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    Pid pid = 0;
    const int error = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (error != 0) return Failure{launchError(error)};
    reapLater(pid);
    return pid;
}

// Writing to a child that has closed its input then fails with EPIPE instead of ending this
// process. Programs started afterwards inherit the ignored signal.
void PosixProcesses::ignoreSigpipe() {
    ::signal(SIGPIPE, SIG_IGN);
}

// _Exit runs no destructors and no atexit handlers, so buffered output is flushed by hand first;
// anything else that is saved on destruction, such as pending FilePreferences changes, must be
// written before this call.
void PosixProcesses::exit(int status) {
    std::fflush(nullptr);
    std::_Exit(status);
}

}  // namespace orvane::platform
