/*
 * Starts a daemon with its output going to files, and lets a test watch, signal and await it. The
 * constructor prepares the data folder, environment and arguments before spawning, because the
 * child gets them as they are at that moment. Output is read back from the files, so it remains
 * available after the process has ended. The stored exit status also tells the destructor whether
 * there is still a process to kill and reap.
 */
#include "TestSupport/DaemonProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

#include "TestSupport/SocketTestSupport.h"

extern char** environ;

namespace orvane::test {

namespace {

std::string readFile(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace

void DaemonProcess::markOnboarded(const std::string& dataDir) {
    std::filesystem::create_directories(dataDir);
    std::ofstream(dataDir + "/onboarding-complete.v1", std::ios::binary) << "started";
}

void DaemonProcess::startAsALaterRun(const std::vector<std::string>& arguments) {
    // Gives the argument behind the first occurrence of the option, or none when the option is
    // missing or comes last.
    const auto after = [&arguments](const char* option) -> std::optional<std::string> {
        auto it = std::find(arguments.begin(), arguments.end(), option);
        if (it == arguments.end() || it + 1 == arguments.end()) return std::nullopt;
        return *(it + 1);
    };
    const bool headless =
        std::find(arguments.begin(), arguments.end(), "--headless") != arguments.end();
    // The null backend has no windows, so it never asks.
    if (headless || after("--backend") == "null") return;
    if (auto dataDir = after("--data-dir")) markOnboarded(*dataDir);
}

DaemonProcess::DaemonProcess(const std::string& program, const std::string& folder,
                             const std::string& name, std::vector<std::string> arguments,
                             std::optional<std::string> display, bool firstRun)
    : out_(folder + "/" + name + ".out"),
      err_(folder + "/" + name + ".err"),
      configHome_(folder + "/" + name + ".config") {
    // The marker has to be on disk before the process starts and looks for it.
    if (!firstRun) startAsALaterRun(arguments);
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view text(*entry);
        // The inherited entries are dropped so that the ones added below are the only ones with
        // these names.
        if (!text.starts_with("DISPLAY=") && !text.starts_with("XDG_CONFIG_HOME="))
            environment.push_back(*entry);
    }
    if (display) environment.push_back("DISPLAY=" + *display);
    environment.push_back("XDG_CONFIG_HOME=" + configHome_);
    std::vector<char*> rawEnvironment;
    // These pointers go into the strings of `environment`, so they are taken only after its last
    // push_back, which could move the strings. The same holds for `argv` below.
    for (auto& entry : environment) rawEnvironment.push_back(entry.data());
    rawEnvironment.push_back(nullptr);
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> raw;
    for (auto& argument : argv) raw.push_back(argument.data());
    raw.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // posix_spawn does not search PATH, so `program` must be a path.
    if (posix_spawn(&pid_, raw[0], &actions, nullptr, raw.data(), rawEnvironment.data()) != 0)
        pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
}

DaemonProcess::~DaemonProcess() {
    // Once the status is known the process has been reaped, and its id may belong to another one.
    if (pid_ > 0 && !status_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

std::string DaemonProcess::output() const {
    return readFile(out_);
}

std::string DaemonProcess::errors() const {
    return readFile(err_);
}

bool DaemonProcess::waitForOutput(const std::string& text) {
    // Each try reads the whole file again, so text written before this call is found too.
    return testing::waitUntil([&] { return output().find(text) != std::string::npos; },
                              std::chrono::seconds(20));
}

void DaemonProcess::signal(int signo) {
    if (pid_ > 0) ::kill(pid_, signo);
}

// A status once reaped is kept, so a second call returns the same code although waitpid can no
// longer find the child. A process that never started, or that a signal ended, gives none.
std::optional<int> DaemonProcess::waitForExit(std::chrono::seconds limit) {
    testing::waitUntil(
        [&] {
            int status = 0;
            if (pid_ <= 0) return true;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
            return status_.has_value();
        },
        limit);
    if (!status_ || !WIFEXITED(*status_)) return std::nullopt;
    return WEXITSTATUS(*status_);
}

}  // namespace orvane::test
