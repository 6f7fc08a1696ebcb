// The Orvane daemon as a real process: its handshake, its start-up failures, its orderly
// shutdown on SIGTERM and its refusal to start twice.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "Socket/UnixSocketClient.h"
#include "TestSupport/SocketTestSupport.h"
#include "TestSupport/X11/XvfbServer.h"

extern char** environ;

namespace orvane {
namespace {

using testing::SocketDirectory;
using testing::waitUntil;

std::string readFile(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

/// One run of the daemon, its standard output and error in files of the test's folder. The
/// test's environment is passed on, with DISPLAY only when `display` is given.
class DaemonProcess {
  public:
    DaemonProcess(const std::string& folder, const std::string& name,
                  std::vector<std::string> arguments,
                  std::optional<std::string> display = std::nullopt)
        : out_(folder + "/" + name + ".out"), err_(folder + "/" + name + ".err") {
        std::vector<std::string> environment;
        for (char** entry = environ; *entry; ++entry) {
            if (std::string_view(*entry).rfind("DISPLAY=", 0) != 0) environment.push_back(*entry);
        }
        if (display) environment.push_back("DISPLAY=" + *display);
        std::vector<char*> rawEnvironment;
        for (auto& entry : environment) rawEnvironment.push_back(entry.data());
        rawEnvironment.push_back(nullptr);
        std::vector<std::string> argv = {ORVANE_DAEMON};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::vector<char*> raw;
        for (auto& argument : argv) raw.push_back(argument.data());
        raw.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        if (posix_spawn(&pid_, raw[0], &actions, nullptr, raw.data(), rawEnvironment.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~DaemonProcess() {
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    std::string output() const { return readFile(out_); }
    std::string errors() const { return readFile(err_); }
    bool waitForOutput(const std::string& text) {
        return waitUntil([&] { return output().find(text) != std::string::npos; },
                         std::chrono::seconds(20));
    }
    void signal(int signo) { ::kill(pid_, signo); }
    /// The exit status, or none when the process did not end by itself within the limit.
    std::optional<int> waitForExit(std::chrono::seconds limit = std::chrono::seconds(20)) {
        waitUntil(
            [&] {
                int status = 0;
                if (::waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
                return status_.has_value();
            },
            limit);
        if (!status_ || !WIFEXITED(*status_)) return std::nullopt;
        return WEXITSTATUS(*status_);
    }

  private:
    std::string out_;
    std::string err_;
    pid_t pid_ = -1;
    std::optional<int> status_;
};

/// Every path under `root` with its modification time.
std::map<std::string, std::filesystem::file_time_type> tree(const std::string& root) {
    std::map<std::string, std::filesystem::file_time_type> entries;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(root, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        entries[it->path().string()] = it->last_write_time();
    }
    entries[root] = std::filesystem::last_write_time(root, error);
    return entries;
}

class DaemonProcessTest : public ::testing::Test {
  protected:
    std::string socketPath() const { return folder.path() + "/d.sock"; }
    std::string dataDir() const { return folder.path() + "/data"; }
    std::vector<std::string> arguments(std::vector<std::string> more = {}) const {
        std::vector<std::string> all = {"--headless", "--socket", socketPath(), "--data-dir",
                                        dataDir()};
        all.insert(all.end(), more.begin(), more.end());
        return all;
    }
    SocketDirectory folder;
};

TEST_F(DaemonProcessTest, ReadyLineNamesTheSocketParkingAndDisplayCount) {
    DaemonProcess daemon(folder.path(), "daemon",
                         arguments({"--backend", "sim", "--sim-displays", "2"}));
    ASSERT_TRUE(daemon.waitForOutput("\n")) << daemon.errors();
    EXPECT_EQ(daemon.output(),
              "ORVANE_READY socket=" + socketPath() + " parking=corner-park displays=2\n");
    auto answer = UnixSocketClient::send(IPCRequest{"p", commands::Ping{}}, socketPath());
    ASSERT_TRUE(answer.ok());
    EXPECT_TRUE(answer.value().ok);
    daemon.signal(SIGTERM);
    EXPECT_EQ(daemon.waitForExit(), 0);
}

TEST_F(DaemonProcessTest, ASocketPathTooLongIsAnErrorLineAndStatus1) {
    std::string longPath = folder.path() + "/" + std::string(110, 'x');
    DaemonProcess daemon(folder.path(), "daemon",
                         {"--headless", "--socket", longPath, "--data-dir", dataDir()});
    EXPECT_EQ(daemon.waitForExit(), 1);
    EXPECT_EQ(daemon.errors(), "ORVANE_ERROR Socket path too long: " + longPath + "\n");
    EXPECT_EQ(daemon.output(), "");
}

TEST_F(DaemonProcessTest, ACorruptCheckpointIsReportedExactlyAndNothingStarts) {
    std::filesystem::create_directories(dataDir());
    std::ofstream(dataDir() + "/checkpoint.json") << "{\"broken\":";
    DaemonProcess daemon(folder.path(), "daemon", arguments());
    EXPECT_EQ(daemon.waitForExit(), 1);
    std::string errors = daemon.errors();
    const std::string heading = "Tindra couldn\u2019t open your saved session\n";
    ASSERT_EQ(errors.rfind(heading, 0), 0u) << errors;
    const std::string tail =
        " Tindra left the original untouched.\n\n" + dataDir() +
        "/checkpoint.json\n\nCheck file permissions or restore a backup, then restart "
        "Tindra. To start fresh, move checkpoint.json to a safe location first.\n";
    ASSERT_GE(errors.size(), heading.size() + tail.size());
    EXPECT_EQ(errors.substr(errors.size() - tail.size()), tail);
    EXPECT_EQ(daemon.output(), "");
    EXPECT_FALSE(std::filesystem::exists(socketPath()));
    EXPECT_EQ(readFile(dataDir() + "/checkpoint.json"), "{\"broken\":");
}

// The autosave's flush at shutdown is covered in process by the controller's tests: with the
// placeholder window system this daemon sees no windows, and a windowless desktop is never
// autosaved.
TEST_F(DaemonProcessTest, ACorruptCheckpointWithoutHeadlessEndsTooSinceNoAlertCanBeAnswered) {
    std::filesystem::create_directories(dataDir());
    std::ofstream(dataDir() + "/checkpoint.json") << "[]";
    DaemonProcess daemon(folder.path(), "daemon",
                         {"--socket", socketPath(), "--data-dir", dataDir()});
    EXPECT_EQ(daemon.waitForExit(), 1);
    EXPECT_EQ(daemon.errors().rfind("Tindra couldn\u2019t open your saved session\n", 0), 0u)
        << daemon.errors();
    EXPECT_EQ(daemon.output(), "");
}

TEST_F(DaemonProcessTest, SigtermFlushesThePendingCheckpointAndExits0) {
    DaemonProcess daemon(folder.path(), "daemon", arguments({"--backend", "sim"}));
    ASSERT_TRUE(daemon.waitForOutput("ORVANE_READY")) << daemon.errors();
    // A change whose checkpoint write is still waiting for its debounce when the signal comes.
    auto created =
        UnixSocketClient::send(IPCRequest{"c", commands::CreateWorkspace{"Later"}}, socketPath());
    ASSERT_TRUE(created.ok());
    ASSERT_TRUE(created.value().ok) << created.value().error.value_or("");
    daemon.signal(SIGTERM);
    EXPECT_EQ(daemon.waitForExit(), 0);
    EXPECT_NE(readFile(dataDir() + "/checkpoint.json").find("\"Later\""), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(socketPath()));
}

TEST_F(DaemonProcessTest, AHeadlessDaemonAnswersArrangeAndOpenItemOverItsSocket) {
    DaemonProcess daemon(folder.path(), "daemon", arguments({"--backend", "sim"}));
    ASSERT_TRUE(daemon.waitForOutput("ORVANE_READY")) << daemon.errors();
    auto opened = UnixSocketClient::send(
        IPCRequest{"o", commands::OpenItem{ArrangeItem{ArrangeItem::App{"Safari", true}}}},
        socketPath());
    ASSERT_TRUE(opened.ok());
    EXPECT_FALSE(opened.value().ok);
    EXPECT_EQ(opened.value().error, "A headless Tindra cannot open apps");
    ArrangeSpec spec;
    spec.layout = ArrangeNode::tabs({ArrangeItem{ArrangeItem::Window{7}}});
    auto arranged = UnixSocketClient::send(IPCRequest{"a", commands::Arrange{spec}}, socketPath());
    ASSERT_TRUE(arranged.ok());
    EXPECT_EQ(arranged.value().error, "Nothing could be opened: window 7: Window not found: 7");
    daemon.signal(SIGTERM);
    EXPECT_EQ(daemon.waitForExit(), 0);
}

TEST_F(DaemonProcessTest, ASecondInstanceIsRefusedBeforeTouchingTheData) {
    DaemonProcess first(folder.path(), "first", arguments());
    ASSERT_TRUE(first.waitForOutput("ORVANE_READY")) << first.errors();
    ASSERT_TRUE(UnixSocketClient::send(IPCRequest{"s", commands::SaveWorkspace{"Kept", false}},
                                       socketPath())
                    .ok());
    auto before = tree(dataDir());
    ASSERT_FALSE(before.empty());
    DaemonProcess second(folder.path(), "second", arguments());
    EXPECT_EQ(second.waitForExit(), 1);
    EXPECT_EQ(second.errors(),
              "ORVANE_ERROR another Orvane daemon is already answering on " + socketPath() + "\n");
    EXPECT_EQ(second.output(), "");
    EXPECT_EQ(tree(dataDir()), before);
    // The first one still answers.
    auto answer = UnixSocketClient::send(IPCRequest{"p", commands::Ping{}}, socketPath());
    ASSERT_TRUE(answer.ok());
    EXPECT_TRUE(answer.value().ok);
    first.signal(SIGTERM);
    EXPECT_EQ(first.waitForExit(), 0);
}

TEST_F(DaemonProcessTest, TheX11BackendRunsOnAReachableServerAndIsTheDefaultWithOne) {
    std::string error;
    auto server = test::XvfbServer::start(1280, 800, &error);
    ASSERT_TRUE(server) << error;
    const std::string ready = "ORVANE_READY socket=" + socketPath() + " parking=corner-park";
    for (const auto& backend : std::vector<std::vector<std::string>>{{"--backend", "x11"}, {}}) {
        DaemonProcess daemon(folder.path(), "daemon", arguments(backend), server->display());
        ASSERT_TRUE(daemon.waitForOutput("\n")) << daemon.errors();
        EXPECT_EQ(daemon.output(), ready + " displays=1\n") << backend.size();
        daemon.signal(SIGTERM);
        EXPECT_EQ(daemon.waitForExit(), 0);
    }
}

TEST_F(DaemonProcessTest, AnUnreachableXServerIsAnErrorWhenAskedForElseTheNullBackendRuns) {
    // No server listens on this display number.
    const std::string unreachable = ":4711";
    DaemonProcess asked(folder.path(), "asked", arguments({"--backend", "x11"}), unreachable);
    EXPECT_EQ(asked.waitForExit(), 1);
    EXPECT_EQ(asked.errors().rfind("ORVANE_ERROR cannot use the X server: ", 0), 0u)
        << asked.errors();
    EXPECT_EQ(asked.output(), "");

    DaemonProcess fallback(folder.path(), "fallback", arguments(), unreachable);
    ASSERT_TRUE(fallback.waitForOutput("\n")) << fallback.errors();
    EXPECT_EQ(fallback.output(),
              "ORVANE_READY socket=" + socketPath() + " parking=corner-park displays=0\n");
    fallback.signal(SIGTERM);
    EXPECT_EQ(fallback.waitForExit(), 0);
}

TEST_F(DaemonProcessTest, AnUnknownBackendIsRefused) {
    DaemonProcess daemon(folder.path(), "daemon", arguments({"--backend", "wayland"}));
    EXPECT_EQ(daemon.waitForExit(), 1);
    EXPECT_EQ(daemon.errors(),
              "ORVANE_ERROR unknown backend \"wayland\" (this build has: sim, x11, null)\n");
}

}  // namespace
}  // namespace orvane
