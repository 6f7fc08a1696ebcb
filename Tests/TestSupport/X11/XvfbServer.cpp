/*
 * Runs a throwaway X server and short helper programs as child processes with bounded waits.
 * `start` hands Xvfb one end of a pipe, reads the display number written there and keeps it with
 * the process id in the object; the destructor uses that id to stop the server. `xrandr` adds the
 * stored display to its arguments and goes through `runProgram`, as does the monitor split built
 * on it. The destructor and `runProgram` both rely on `waitFor`, which polls for the child's end
 * and reaps it.
 */
#include "TestSupport/X11/XvfbServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <thread>

extern char** environ;

namespace orvane::test {

namespace {

/// Waits for a child's end for at most `seconds`; its status, or none.
std::optional<int> waitFor(pid_t pid, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        int status = 0;
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        // Death by a signal is reported the way shells do it: SIGKILL (9) gives 137.
        if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (r < 0) return -1;
        if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The pointers reach into `strings`, which must outlive the list and stay unchanged; the spawn
// call finds the end by the trailing null.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> list;
    for (auto& s : strings) list.push_back(s.data());
    list.push_back(nullptr);
    return list;
}

}  // namespace

std::unique_ptr<XvfbServer> XvfbServer::start(int width, int height, std::string* error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<XvfbServer> {
        if (error) *error = why;
        return nullptr;
    };
    int fds[2];
    if (::pipe(fds) != 0) return fail("pipe failed");
    ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    // Xvfb gets the write end's number as text. That end is left without FD_CLOEXEC, so it stays
    // open across the exec.
    std::vector<std::string> args = {
        "Xvfb",      "-displayfd", std::to_string(fds[1]),
        "-screen",   "0",          std::to_string(width) + "x" + std::to_string(height) + "x24",
        "-nolisten", "tcp",        "-noreset"};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    auto argv = pointers(args);
    pid_t pid = -1;
    const int spawned = ::posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0) {
        ::close(fds[0]);
        return fail("cannot run Xvfb");
    }
    // From here the object owns the child, so giving up further down also stops Xvfb through the
    // destructor.
    std::unique_ptr<XvfbServer> server(new XvfbServer());
    server->pid_ = pid;
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The number may come in pieces: "9", then "9\n" gives ":99". Our own write end is closed by
    // now, so an Xvfb that dies early ends the read instead of using up the 10 s.
    while (number.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        char buffer[32];
        const auto n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        number.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    if (number.find('\n') == std::string::npos) return fail("Xvfb named no display");
    number.erase(number.find('\n'));
    server->display_ = ":" + number;
    return server;
}

XvfbServer::~XvfbServer() {
    // kill with -1 would signal every process it may reach, so an object without a child must stop
    // here.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    if (!waitFor(pid_, 10)) {
        ::kill(pid_, SIGKILL);
        waitFor(pid_, 10);
    }
}

int XvfbServer::xrandr(const std::vector<std::string>& arguments) const {
    std::vector<std::string> argv = {"xrandr", "--display", display_};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return runProgram(argv);
}

// Two halves of 960 pixels fill the default 1920x1080 screen, "Right" starting at x = 960. The
// first failing step ends the chain.
bool XvfbServer::splitIntoTwoMonitors() const {
    // The first monitor takes the screen's output, so the automatic whole-screen one goes.
    return xrandr({"--setmonitor", "Left", "960/254x1080/286+0+0", "screen"}) == 0 &&
           xrandr({"--setmonitor", "Right", "960/254x1080/286+960+0", "none"}) == 0 &&
           xrandr({"--output", "screen", "--primary"}) == 0;
}

int runProgram(const std::vector<std::string>& argvIn, const std::vector<std::string>& environment,
               double timeoutSeconds) {
    std::vector<std::string> args = argvIn;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.insert(env.end(), environment.begin(), environment.end());
    auto argv = pointers(args);
    auto envp = pointers(env);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    // A failed start and a timeout both give -1; after a timeout the child is killed and waited
    // for, so that no zombie stays.
    if (auto status = waitFor(pid, timeoutSeconds)) return *status;
    ::kill(pid, SIGKILL);
    waitFor(pid, 5);
    return -1;
}

}  // namespace orvane::test
