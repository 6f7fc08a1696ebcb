// The paused menu as a real process: it shows only its status item, has no socket, and on
// "Resume Tindra" starts a managing instance that reads the checkpoint the pause sealed.
// With no menu bar to click in, the test chooses the menu item through the process's
// standard input (ORVANE_STATUS_MENU_INPUT=stdin), one item path per line; the managing
// daemon's own status menu is reached the same way.

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Persistence/CheckpointStore.h"
#include "Persistence/CheckpointWriter.h"
#include "Socket/UnixSocketClient.h"
#include "TestSupport/BuiltPath.h"
#include "TestSupport/DaemonProcess.h"
#include "TestSupport/SocketTestSupport.h"
#include "TestSupport/StateBuilder.h"

// Has to stand outside the namespaces: declared inside one, it would name a different variable and
// not the C library's.
extern char** environ;

namespace orvane {
namespace {

using testing::SocketDirectory;
using testing::waitUntil;

// A file that does not exist reads as an empty text, so the polling helpers need no case for
// output not yet created. Reading to the end also suits files under /proc, whose reported size is
// 0.
std::string readText(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

/// One run of the program with its standard input on a pipe the test writes and its output
/// and errors in files (which the processes it starts inherit). DISPLAY is left out.
class PipedProgram {
  public:
    PipedProgram(const std::string& folder, std::vector<std::string> arguments)
        : out_(folder + "/out"), err_(folder + "/err") {
        test::DaemonProcess::startAsALaterRun(arguments);
        std::vector<std::string> environment{"ORVANE_STATUS_MENU_INPUT=stdin"};
        for (char** entry = environ; *entry; ++entry) {
            const std::string_view text(*entry);
            // An inherited value of the menu variable is dropped because the one set above must be
            // the only entry with that name.
            if (text.rfind("DISPLAY=", 0) != 0 && text.rfind("ORVANE_STATUS_MENU_INPUT=", 0) != 0)
                environment.emplace_back(text);
        }
        std::vector<char*> rawEnvironment;
        // These pointers lead into the strings of the vector, so it must not grow or be changed
        // from here until the spawn. The arguments follow the same rule: the program's path is
        // inserted before their pointers are taken.
        for (auto& entry : environment) rawEnvironment.push_back(entry.data());
        rawEnvironment.push_back(nullptr);
        arguments.insert(arguments.begin(), test::builtPath(ORVANE_DAEMON));
        std::vector<char*> raw;
        for (auto& argument : arguments) raw.push_back(argument.data());
        raw.push_back(nullptr);
        int input[2];
        // With close-on-exec the child does not keep a copy of the writing end. If it did, its
        // input would never end, even after the test closed its own. A failure here leaves both
        // pid_ and input_ at -1.
        if (::pipe2(input, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The duplicate on descriptor 0 does not carry the close-on-exec flag, so it survives into
        // the program.
        posix_spawn_file_actions_adddup2(&actions, input[0], 0);
        posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        // posix_spawn returns its error and may leave anything in the pid, so it is set back to
        // -1, which the destructor takes as nothing to kill.
        if (posix_spawn(&pid_, raw[0], &actions, nullptr, raw.data(), rawEnvironment.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        input_ = input[1];
    }
    ~PipedProgram() {
        if (input_ >= 0) ::close(input_);
        // A recorded status means the child has been reaped and its number may already belong to
        // another process, so it is signalled only while no status is known. The waitpid after the
        // kill keeps a zombie from staying behind.
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    void writeLine(const std::string& line) {
        const std::string text = line + "\n";
        // The assertion returns from this method only; the calling test goes on and is marked as
        // failed.
        ASSERT_EQ(::write(input_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    std::string output() const { return readText(out_); }
    std::string errors() const { return readText(err_); }
    bool waitFor(const std::string& path, const std::string& text) const {
        // The whole file is searched at each look, so text written before the call counts as well.
        // Waiting twice for the same text therefore does not wait for a second occurrence.
        return waitUntil([&] { return readText(path).find(text) != std::string::npos; },
                         std::chrono::seconds(20));
    }
    bool waitForOutput(const std::string& text) const { return waitFor(out_, text); }
    bool waitForErrors(const std::string& text) const { return waitFor(err_, text); }
    std::optional<int> waitForExit() {
        waitUntil(
            [&] {
                int status = 0;
                // Polls without blocking, so that a hanging program costs 20 seconds and not the
                // whole run. Once the child is reaped waitpid fails, but status_ keeps the result
                // and a further call gives the same answer.
                if (::waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
                return status_.has_value();
            },
            std::chrono::seconds(20));
        // Death by a signal gives no value, just like a timeout, so neither can pass for exit
        // status 0.
        if (!status_ || !WIFEXITED(*status_)) return std::nullopt;
        return WEXITSTATUS(*status_);
    }
    void signal(int signo) { ::kill(pid_, signo); }

  private:
    std::string out_;
    std::string err_;
    pid_t pid_ = -1;
    int input_ = -1;
    std::optional<int> status_;
};

/// The process serving the socket, from the peer credentials of one connection.
std::optional<pid_t> serverPid(const std::string& socketPath) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Cuts a path that is too long for sun_path instead of writing past it.
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    std::optional<pid_t> pid;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        ucred credentials{};
        socklen_t length = sizeof credentials;
        // For a connecting client, Linux reports the process that called listen on the socket.
        // That finds the managing process although the test did not start it and never learned its
        // pid.
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0)
            pid = credentials.pid;
    }
    ::close(fd);
    return pid;
}

/// Ended, or left as a zombie for a parent that does not reap.
bool hasEnded(pid_t pid) {
    const std::string stat = readText("/proc/" + std::to_string(pid) + "/stat");
    if (stat.empty()) return true;
    // The state follows the program name, which stands in parentheses and may itself hold spaces
    // or a parenthesis, so the last one counts. In "42 (x)y) Z 1" it is at index 7, and index 9
    // holds the Z of a zombie.
    const auto close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
}

// The kernel ends each argument with a NUL, so an argument is stored when its NUL is met and an
// empty one is kept: "a", NUL, "--b", NUL gives two entries.
std::vector<std::string> commandLine(pid_t pid) {
    const std::string raw = readText("/proc/" + std::to_string(pid) + "/cmdline");
    std::vector<std::string> arguments;
    std::string current;
    for (char c : raw) {
        if (c == '\0') {
            arguments.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    return arguments;
}

class PausedProcessTest : public ::testing::Test {
  protected:
    std::string socketPath() const { return folder.path() + "/d.sock"; }
    std::string dataDir() const { return folder.path() + "/data"; }
    SocketDirectory folder;
};

TEST_F(PausedProcessTest, ResumesIntoAManagingProcessThatReadsTheSealedCheckpoint) {
    // The checkpoint as a pause leaves it: sealed by the managing process's writer.
    OrvaneState sealed = orvane::testing::StateBuilder()
                             .display("D1")
                             .workspace("W1", "Sealed")
                             .workspace("W2", "Away")
                             .active("W2")
                             .build();
    {
        // The block lets go of the test's store and writer before the program opens the same data
        // folder.
        auto store = std::make_shared<CheckpointStore>(dataDir());
        ASSERT_TRUE(store->read().ok());
        auto writer = CheckpointWriter::create(store, 0.3);
        ASSERT_TRUE(writer->sealForPause(sealed).ok());
    }

    PipedProgram paused(folder.path(), {"--paused", "--backend", "null", "--socket", socketPath(),
                                        "--data-dir", dataDir()});
    // The line on standard error shows that the menu is up; only from then on does a missing
    // socket mean something.
    ASSERT_TRUE(
        paused.waitForErrors("status item: Paused (Tindra is leaving your windows alone)\n"))
        << paused.errors();
    EXPECT_FALSE(std::filesystem::exists(socketPath()));
    EXPECT_EQ(paused.output(), "");

    paused.writeLine("Resume Tindra");
    EXPECT_EQ(paused.waitForExit(), 0) << paused.errors();

    // The managing process inherits the output file of the paused one, so its ready line can be
    // awaited here although the process this object started has already exited.
    ASSERT_TRUE(paused.waitForOutput("ORVANE_READY socket=" + socketPath())) << paused.errors();
    auto answer = UnixSocketClient::send(IPCRequest{"s", commands::GetState{}}, socketPath());
    ASSERT_TRUE(answer.ok());
    ASSERT_TRUE(answer.value().state);
    // The active workspace and the name below are those of the state built above, which shows that
    // the sealed checkpoint was read.
    EXPECT_EQ(answer.value().state->activeWorkspaceID, "W2");
    ASSERT_EQ(answer.value().state->workspaces.size(), 2u);
    EXPECT_EQ(answer.value().state->workspaces[0].name, "Sealed");

    auto managing = serverPid(socketPath());
    ASSERT_TRUE(managing);
    // Not the test's child: it is ended by hand, whatever the checks below find.
    struct Ender {
        // A failed assertion leaves the test early, and the destructor still runs then. After a
        // normal end hasEnded is true and nothing is signalled.
        pid_t pid;
        ~Ender() {
            if (!hasEnded(pid)) ::kill(pid, SIGKILL);
        }
    } ender{*managing};
    // The new process gets the same options in the same order, with "--resume-management" in place
    // of "--paused".
    EXPECT_EQ(commandLine(*managing),
              (std::vector<std::string>{test::builtPath(ORVANE_DAEMON), "--resume-management",
                                        "--backend", "null", "--socket", socketPath(), "--data-dir",
                                        dataDir()}));
    ::kill(*managing, SIGTERM);
    // waitpid works only for the caller's own children, so the end of this process has to be read
    // from /proc.
    EXPECT_TRUE(waitUntil([&] { return hasEnded(*managing); }, std::chrono::seconds(20)));
}

TEST_F(PausedProcessTest, QuitEndsThePausedProcessWithZeroAndStartsNothing) {
    PipedProgram paused(folder.path(), {"--paused", "--backend", "null", "--socket", socketPath(),
                                        "--data-dir", dataDir()});
    ASSERT_TRUE(paused.waitForErrors("status item: Paused")) << paused.errors();
    // A line that matches no item must be passed over without ending the program or blocking the
    // line after it.
    paused.writeLine("Not an item");
    paused.writeLine("Quit Tindra");
    EXPECT_EQ(paused.waitForExit(), 0);
    EXPECT_FALSE(std::filesystem::exists(socketPath()));
    // A paused process that is quit leaves no trace on disk: not even the data folder named in its
    // arguments may be created.
    EXPECT_FALSE(std::filesystem::exists(dataDir()));
    EXPECT_EQ(paused.output(), "");
}

TEST_F(PausedProcessTest, HeadlessWinsOverPaused) {
    PipedProgram daemon(folder.path(), {"--headless", "--paused", "--backend", "null", "--socket",
                                        socketPath(), "--data-dir", dataDir()});
    ASSERT_TRUE(daemon.waitForOutput("ORVANE_READY socket=" + socketPath())) << daemon.errors();
    // Checked after the ready line, when the daemon has started, so the missing status item is not
    // just one that is still to come.
    EXPECT_EQ(daemon.errors().find("status item"), std::string::npos);
    daemon.signal(SIGTERM);
    EXPECT_EQ(daemon.waitForExit(), 0);
}

using StatusMenuProcessTest = PausedProcessTest;

TEST_F(StatusMenuProcessTest, TheManagingDaemonsMenuCreatesSwitchesDeletesAndQuits) {
    PipedProgram daemon(folder.path(),
                        {"--backend", "sim", "--socket", socketPath(), "--data-dir", dataDir()});
    ASSERT_TRUE(daemon.waitForOutput("ORVANE_READY socket=" + socketPath())) << daemon.errors();
    ASSERT_TRUE(daemon.waitForErrors("status item: 1 \u00B7 Main")) << daemon.errors();
    // A request that fails gives an empty state, so a poll for names simply looks again.
    auto model = [&] {
        auto answer = UnixSocketClient::send(IPCRequest{"s", commands::GetState{}}, socketPath());
        return answer.ok() && answer.value().state ? *answer.value().state : OrvaneState{};
    };
    auto names = [&] {
        std::vector<std::string> all;
        for (const auto& workspace : model().workspaces) all.push_back(workspace.name);
        return all;
    };
    const auto soon = std::chrono::seconds(20);
    using Names = std::vector<std::string>;

    daemon.writeLine("Workspaces > New Workspace");
    ASSERT_TRUE(waitUntil([&] { return names().size() == 4; }, soon)) << daemon.errors();
    // The sim starts with three workspaces, so the new one is the fourth and takes its number as
    // its name.
    EXPECT_EQ(names(), (Names{"Main", "Dev", "Comms", "Workspace 4"}));
    EXPECT_TRUE(waitUntil(
        [&] {
            auto s = model();
            // Waited for separately, as the new workspace may be listed before it becomes active.
            // One reply supplies both sides of the comparison.
            return s.activeWorkspaceID == s.workspaces.back().id;
        },
        soon));

    daemon.writeLine("2 \u00B7 Dev");
    // The switch must have happened before the next line is sent, because that item deletes
    // whichever workspace is current.
    EXPECT_TRUE(waitUntil([&] { return model().activeWorkspaceID == "2"; }, soon));
    daemon.writeLine("Workspaces > Delete Current Workspace");
    EXPECT_TRUE(waitUntil(
        [&] {
            // Dev is gone and the others keep their names and order: "Workspace 4" is not
            // renumbered although only three are left.
            return names() == Names{"Main", "Comms", "Workspace 4"};
        },
        soon))
        << daemon.errors();

    daemon.writeLine("Quit Tindra");
    EXPECT_EQ(daemon.waitForExit(), 0) << daemon.errors();
}

TEST_F(StatusMenuProcessTest, TheLayoutsMenuSavesTheDesktopAndListsItOnceRead) {
    PipedProgram daemon(folder.path(),
                        {"--backend", "sim", "--socket", socketPath(), "--data-dir", dataDir()});
    ASSERT_TRUE(daemon.waitForOutput("ORVANE_READY socket=" + socketPath())) << daemon.errors();
    ASSERT_TRUE(daemon.waitForErrors("status item: 1 \u00B7 Main")) << daemon.errors();
    auto saved = [&] {
        auto answer =
            UnixSocketClient::send(IPCRequest{"l", commands::ListSavedWorkspaces{}}, socketPath());
        std::vector<std::string> names;
        if (answer.ok() && answer.value().savedWorkspaces)
            for (const auto& name : *answer.value().savedWorkspaces)
                if (name.rfind("Layout ", 0) == 0) names.push_back(name);
        return names;
    };
    // Without a user the prompt keeps its proposal, "Layout " and the moment.
    daemon.writeLine("Layouts > Save Layout As\u2026");
    ASSERT_TRUE(waitUntil([&] { return saved().size() == 1; }, std::chrono::seconds(20)))
        << daemon.errors();
    // The saved layouts are read after the menu opens: the item is chosen once they are there
    // (its confirmation, answered by its first button, "Cancel", restores nothing).
    daemon.writeLine("Layouts > Restore Layout > " + saved()[0]);
    // The question on standard error names the layout, which proves that the item was found in the
    // submenu and chosen.
    EXPECT_TRUE(daemon.waitForErrors("Restore " + saved()[0] + "?")) << daemon.errors();
    // The daemon must still take menu lines after the confirmation has been answered.
    daemon.writeLine("Quit Tindra");
    EXPECT_EQ(daemon.waitForExit(), 0) << daemon.errors();
}

}  // namespace
}  // namespace orvane
