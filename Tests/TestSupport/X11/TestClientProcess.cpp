/*
 * Runs the test client with two pipes as its standard input and output and talks to it in lines.
 * Commands are written to one pipe; readLine cuts the other's bytes into lines, keeping what
 * follows a line in buffer_ for the next call. Notices can come between a command and its answer,
 * so command sets them aside in notices_, which nextNotice empties before it reads on.
 */
#include "TestSupport/X11/TestClientProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

extern char** environ;

namespace orvane::test {

std::unique_ptr<TestClientProcess> TestClientProcess::start(const std::string& program,
                                                            const std::string& display) {
    int in[2], out[2];
    // Close-on-exec keeps our ends out of the child, which would otherwise hold its own input open
    // and not see it end.
    if (::pipe2(in, O_CLOEXEC) != 0) return nullptr;
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]), ::close(in[1]);
        return nullptr;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicates on 0 and 1 lose close-on-exec, so they alone of the pipes survive into the
    // client.
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::vector<std::string> args = {program, "--display", display};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned =
        ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    // The child's ends are closed next in either case: with out[1] still open here, reading would
    // not end when the client dies.
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(in[1]), ::close(out[0]);
        return nullptr;
    }
    // From here the object owns the pid and both pipes, so the early return below also stops the
    // client.
    std::unique_ptr<TestClientProcess> client(new TestClientProcess());
    client->pid_ = pid;
    client->input_ = in[1];
    client->output_ = out[0];
    auto ready = client->readLine();
    if (!ready || ready->rfind("ready", 0) != 0) return nullptr;
    return client;
}

TestClientProcess::~TestClientProcess() {
    if (input_ >= 0) ::close(input_);
    if (output_ >= 0) ::close(output_);
    // After a successful exit() pid_ is -1, as the child is already reaped and its number may be
    // reused.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status;
        ::waitpid(pid_, &status, 0);
    }
}

std::optional<std::string> TestClientProcess::readLine() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        // Looked at before polling, because one read may bring several lines: after "a\nb\n" the
        // second call returns "b" without waiting.
        if (auto end = buffer_.find('\n'); end != std::string::npos) {
            std::string line = buffer_.substr(0, end);
            buffer_.erase(0, end + 1);
            return line;
        }
        // The time left is worked out anew each round, so output trickling in without a newline
        // cannot stretch the 10 s.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd p{output_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
        char chunk[4096];
        const auto n = ::read(output_, chunk, sizeof chunk);
        if (n <= 0) return std::nullopt;
        buffer_.append(chunk, static_cast<std::size_t>(n));
    }
}

std::string TestClientProcess::command(const std::string& line) {
    const std::string text = line + "\n";
    if (::write(input_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return {};
    while (auto answer = readLine()) {
        // Each notice is followed by a fresh readLine with its own 10 s.
        if (answer->rfind("deleted ", 0) == 0 || answer->rfind("key ", 0) == 0) {
            notices_.push_back(*answer);
            continue;
        }
        return *answer;
    }
    return {};
}

std::uint32_t TestClientProcess::openWindow(const std::string& nameAndOptions) {
    const auto answer = command("window " + nameAndOptions);
    // The number follows the last space: "window A 4194305" gives 4194305.
    const auto space = answer.rfind(' ');
    if (answer.rfind("window ", 0) != 0 || space == std::string::npos) return 0;
    return static_cast<std::uint32_t>(std::strtoul(answer.c_str() + space + 1, nullptr, 10));
}

std::optional<std::string> TestClientProcess::nextNotice() {
    if (!notices_.empty()) {
        auto line = notices_.front();
        notices_.pop_front();
        return line;
    }
    return readLine();
}

int TestClientProcess::exit(int status) {
    const std::string text = "exit " + std::to_string(status) + "\n";
    [[maybe_unused]] auto n = ::write(input_, text.data(), text.size());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        int s = 0;
        if (::waitpid(pid_, &s, WNOHANG) == pid_) {
            pid_ = -1;
            // A client ended by a signal has no exit status and gives -1.
            return WIFEXITED(s) ? WEXITSTATUS(s) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // pid_ stays set after a timeout, so the destructor still terminates the client.
    return -1;
}

}  // namespace orvane::test
