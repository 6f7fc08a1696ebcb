// The Orvane daemon as a real process: its handshake, its start-up failures, its orderly
// shutdown on SIGTERM and its refusal to start twice.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Reconcile/LayoutReconciler.h"
#include "Socket/UnixSocketClient.h"
#include "TestSupport/BuiltPath.h"
#include "TestSupport/DaemonProcess.h"
#include "TestSupport/PNGReading.h"
#include "TestSupport/SocketTestSupport.h"
#include "TestSupport/TemporaryDirectory.h"
#include "TestSupport/X11/TestClientProcess.h"
#include "TestSupport/X11/XvfbServer.h"

namespace orvane {
namespace {

using testing::SocketDirectory;

/// The daemon of this build, run by the tests of this file.
class DaemonProcess : public test::DaemonProcess {
  public:
    // Adds the path of the built daemon and hands on the rest. `name` also decides the run's
    // configuration folder, so runs that are to have separate preferences need different names.
    DaemonProcess(const std::string& folder, const std::string& name,
                  std::vector<std::string> arguments,
                  std::optional<std::string> display = std::nullopt)
        : test::DaemonProcess(test::builtPath(ORVANE_DAEMON), folder, name, std::move(arguments),
                              std::move(display)) {}
};

/// Every path under `root` with its modification time.
std::map<std::string, std::filesystem::file_time_type> tree(const std::string& root) {
    std::map<std::string, std::filesystem::file_time_type> entries;
    std::error_code error;
    // Advances with `increment(error)` because `++` would throw on a folder that cannot be read;
    // here the error ends the loop instead. A root that cannot be opened gives the end iterator at
    // once.
    for (auto it = std::filesystem::recursive_directory_iterator(root, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        entries[it->path().string()] = it->last_write_time();
    }
    // The iterator visits what lies under the root but not the root itself. Its own time matters
    // because it changes when an entry directly inside is added or removed.
    entries[root] = std::filesystem::last_write_time(root, error);
    return entries;
}

// Gives each test a folder of its own for the socket and the data, so that two daemons in one test
// meet on the same socket and checkpoint unless told otherwise.
class DaemonProcessTest : public ::testing::Test {
  protected:
    std::string socketPath() const { return folder.path() + "/d.sock"; }
    std::string dataDir() const { return folder.path() + "/data"; }
    // Puts the extra options after the common ones. `--headless` is part of these, so tests of a
    // daemon with its interface write out their own list.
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
    // Waits for the line end and not for the first word, since the whole line is compared next and
    // could otherwise be read half written.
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
    // A Unix socket address on Linux has room for 108 bytes of path, so 110 characters are too
    // many however short the folder is.
    std::string longPath = folder.path() + "/" + std::string(110, 'x');
    DaemonProcess daemon(folder.path(), "daemon",
                         {"--headless", "--socket", longPath, "--data-dir", dataDir()});
    EXPECT_EQ(daemon.waitForExit(), 1);
    EXPECT_EQ(daemon.errors(), "ORVANE_ERROR Socket path too long: " + longPath + "\n");
    EXPECT_EQ(daemon.output(), "");
}

TEST_F(DaemonProcessTest, ACorruptCheckpointIsReportedExactlyAndNothingStarts) {
    std::filesystem::create_directories(dataDir());
    // JSON that breaks off after a key. The stream is a temporary, so the file is complete before
    // the daemon starts.
    std::ofstream(dataDir() + "/checkpoint.json") << "{\"broken\":";
    DaemonProcess daemon(folder.path(), "daemon", arguments());
    EXPECT_EQ(daemon.waitForExit(), 1);
    std::string errors = daemon.errors();
    const std::string heading = "Tindra couldn\u2019t open your saved session\n";
    ASSERT_EQ(errors.rfind(heading, 0), 0u) << errors;
    // Only the start and the end of the message are pinned. The text between them, which gives the
    // cause, may change without breaking the test.
    const std::string tail =
        " Tindra left the original untouched.\n\n" + dataDir() +
        "/checkpoint.json\n\nCheck file permissions or restore a backup, then restart "
        "Tindra. To start fresh, move checkpoint.json to a safe location first.\n";
    // Must stop the test on failure: with a shorter text the unsigned subtraction below would wrap
    // round and `substr` would throw.
    ASSERT_GE(errors.size(), heading.size() + tail.size());
    EXPECT_EQ(errors.substr(errors.size() - tail.size()), tail);
    EXPECT_EQ(daemon.output(), "");
    EXPECT_FALSE(std::filesystem::exists(socketPath()));
    // The original must survive the refusal unchanged, as it may be all the user has left to
    // repair.
    EXPECT_EQ(testing::readFileText(dataDir() + "/checkpoint.json"), "{\"broken\":");
}

// The autosave's flush at shutdown is covered in process by the controller's tests: with the
// placeholder window system this daemon sees no windows, and a windowless desktop is never
// autosaved.
TEST_F(DaemonProcessTest, ACorruptCheckpointWithoutHeadlessEndsTooSinceNoAlertCanBeAnswered) {
    std::filesystem::create_directories(dataDir());
    // Well-formed JSON, but an array: a checkpoint that parses and has the wrong shape is refused
    // like one that does not parse.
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
    // Sent straight after the answer, without waiting for the file. A pause here would let the
    // debounce run out, and the test would no longer show that shutdown writes the change.
    daemon.signal(SIGTERM);
    EXPECT_EQ(daemon.waitForExit(), 0);
    EXPECT_NE(testing::readFileText(dataDir() + "/checkpoint.json").find("\"Later\""),
              std::string::npos);
    // An orderly shutdown also removes the socket file.
    EXPECT_FALSE(std::filesystem::exists(socketPath()));
}

/// How often `text` occurs in `in`.
std::size_t occurrences(const std::string& in, const std::string& text) {
    std::size_t count = 0;
    // Moves on by one character after a match, so overlapping matches count too: "aa" occurs twice
    // in "aaa".
    for (auto at = in.find(text); at != std::string::npos; at = in.find(text, at + 1)) ++count;
    return count;
}

// The preference file of three runs of the program with its interface on an X server (which
// writes the file as it starts): each earlier unreadable or oversized file is kept under a
// name of its own, and each is reported on standard error once.
TEST_F(DaemonProcessTest, UnreadableAndOversizedPreferencesAreSetAsideAndReportedOnce) {
    std::string error;
    auto server = test::XvfbServer::start(1280, 800, &error);
    ASSERT_TRUE(server) << error;
    // One start of the daemon: the preference file it finds, the phrase it must report and the
    // name under which the old file must be kept.
    struct Run {
        const char* name;
        std::string content;
        const char* line;
        const char* keptAs;
    };
    // Valid JSON apart from its size: the padding alone is 5 MiB, over the 4 MB limit, so size is
    // the only reason to set it aside.
    const std::string oversized =
        "{\"padding\": \"" + std::string(5 * 1024 * 1024, 'x') + "\", \"layoutAutosave\": false}";
    // The order matters. The first copy takes the plain name and later ones take -2 and -3, and
    // the oversized file shares that numbering with the unreadable ones.
    const std::vector<Run> runs{
        {"first unreadable", "{\"layoutAutosave\": tru", "are unreadable",
         "com.kelvora.orvane.json.unreadable"},
        {"second unreadable", "not json at all", "are unreadable",
         "com.kelvora.orvane.json.unreadable-2"},
        {"oversized", oversized, "are larger than 4 MB", "com.kelvora.orvane.json.unreadable-3"},
    };
    // The preference folder of the run before, empty in the first round. It moves on from run to
    // run so that the kept copies pile up in one place.
    std::string configuration;
    for (std::size_t index = 0; index < runs.size(); ++index) {
        const Run& run = runs[index];
        SCOPED_TRACE(run.name);
        const std::string name = "run" + std::to_string(index);
        // The configuration folder `test::DaemonProcess` gives a run of that name.
        const std::string preferences = folder.path() + "/" + name + ".config/orvane";
        // Creates only the parent, because the folder itself is to arrive by the rename below, and
        // a rename needs the parent of its target to exist.
        std::filesystem::create_directories(std::filesystem::path(preferences).parent_path());
        if (!configuration.empty())
            std::filesystem::rename(configuration, preferences);
        else
            std::filesystem::create_directories(preferences);
        configuration = preferences;
        // Replaces the fresh file written by the run before with this run's bad one.
        testing::writeFileText(preferences + "/com.kelvora.orvane.json", run.content);

        DaemonProcess daemon(
            folder.path(), name,
            {"--backend", "x11", "--socket", socketPath(), "--data-dir", dataDir()},
            server->display());
        ASSERT_TRUE(daemon.waitForOutput("ORVANE_READY")) << daemon.errors();
        // The old file is moved at the first write and not when it is read, so being ready does
        // not yet mean that the copy exists. Stopping the daemon earlier would make the checks
        // below depend on timing.
        ASSERT_TRUE(testing::waitUntil(
            [&] { return std::filesystem::exists(preferences + "/" + run.keptAs); },
            std::chrono::seconds(20)))
            << "set aside at the first write: " << daemon.errors();
        daemon.signal(SIGTERM);
        ASSERT_EQ(daemon.waitForExit(), 0) << daemon.errors();

        const std::string errors = daemon.errors();
        // Two counts together: the first allows a single report about preferences of whatever
        // wording, the second requires that it be the expected sentence with the right name.
        EXPECT_EQ(occurrences(errors, "orvane: preferences "), 1u) << errors;
        EXPECT_EQ(occurrences(errors, std::string(run.line) + "; they will be kept beside as " +
                                          run.keptAs + "\n"),
                  1u)
            << errors;
        // The copy must equal the bad file byte for byte, including the oversized one.
        EXPECT_EQ(testing::readFileText(preferences + "/" + run.keptAs), run.content);
        // Reads the earlier copies again after each run, since a name chosen twice would overwrite
        // one of them.
        for (std::size_t earlier = 0; earlier < index; ++earlier)
            EXPECT_EQ(testing::readFileText(preferences + "/" + runs[earlier].keptAs),
                      runs[earlier].content)
                << "an earlier copy was replaced";
        const std::string written = testing::readFileText(preferences + "/com.kelvora.orvane.json");
        EXPECT_EQ(written.front(), '{') << "a fresh, readable file took its place";
        // A small size shows that the 5 MiB of padding was not carried over into the new file.
        EXPECT_LT(written.size(), 4096u);
    }
}

TEST_F(DaemonProcessTest, AHeadlessDaemonAnswersArrangeAndOpenItemOverItsSocket) {
    DaemonProcess daemon(folder.path(), "daemon", arguments({"--backend", "sim"}));
    ASSERT_TRUE(daemon.waitForOutput("ORVANE_READY")) << daemon.errors();
    auto opened = UnixSocketClient::send(
        IPCRequest{"o", commands::OpenItem{ArrangeItem{ArrangeItem::App{"Safari", true}}}},
        socketPath());
    ASSERT_TRUE(opened.ok());
    // Two levels of success: the exchange worked, as checked above, while the command inside it
    // was refused.
    EXPECT_FALSE(opened.value().ok);
    EXPECT_EQ(opened.value().error, "A headless Tindra cannot open apps");
    ArrangeSpec spec;
    // The sim backend has no window 7, so the layout's only item fails and nothing is left to
    // arrange. The error names the item as well as the cause.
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
    // Saves a workspace first so that the data folder holds something the second daemon could
    // disturb.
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
    // Compares modification times as well as paths, so a file rewritten with the same content
    // would show up too.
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
    // The first round asks for the X server by name. The second gives no backend and must print
    // the same line, because a reachable display makes X11 the default.
    for (const auto& backend : std::vector<std::vector<std::string>>{{"--backend", "x11"}, {}}) {
        DaemonProcess daemon(folder.path(), "daemon", arguments(backend), server->display());
        ASSERT_TRUE(daemon.waitForOutput("\n")) << daemon.errors();
        // The number added on failure tells the rounds apart: 2 for the named backend, 0 for the
        // default.
        EXPECT_EQ(daemon.output(), ready + " displays=1\n") << backend.size();
        daemon.signal(SIGTERM);
        EXPECT_EQ(daemon.waitForExit(), 0);
    }
}

TEST_F(DaemonProcessTest, AnUnreachableXServerIsAnErrorWhenAskedForElseTheNullBackendRuns) {
    // No server listens on this display number.
    const std::string unreachable = ":4711";
    // Asked for by name, the X server is a requirement, so failing to reach it ends the start.
    DaemonProcess asked(folder.path(), "asked", arguments({"--backend", "x11"}), unreachable);
    EXPECT_EQ(asked.waitForExit(), 1);
    EXPECT_EQ(asked.errors().rfind("ORVANE_ERROR cannot use the X server: ", 0), 0u)
        << asked.errors();
    EXPECT_EQ(asked.output(), "");

    // Without a backend option the same display is only a preference: the daemon starts all the
    // same and reports no displays.
    DaemonProcess fallback(folder.path(), "fallback", arguments(), unreachable);
    ASSERT_TRUE(fallback.waitForOutput("\n")) << fallback.errors();
    EXPECT_EQ(fallback.output(),
              "ORVANE_READY socket=" + socketPath() + " parking=corner-park displays=0\n");
    fallback.signal(SIGTERM);
    EXPECT_EQ(fallback.waitForExit(), 0);
}

TEST_F(DaemonProcessTest, AnUnknownBackendIsRefused) {
    // The error also lists the backends in their order, so adding one to the build means changing
    // this text.
    DaemonProcess daemon(folder.path(), "daemon", arguments({"--backend", "wayland"}));
    EXPECT_EQ(daemon.waitForExit(), 1);
    EXPECT_EQ(daemon.errors(),
              "ORVANE_ERROR unknown backend \"wayland\" (this build has: sim, x11, null)\n");
}

/// Sets environment variables (none: unset) for its lifetime, as the daemon started
/// meanwhile inherits them.
class ScopedEnvironment {
  public:
    explicit ScopedEnvironment(std::map<std::string, std::optional<std::string>> values) {
        for (const auto& [name, value] : values) {
            // The old value is copied into a string before the variable is changed, because
            // `setenv` may invalidate the pointer that `getenv` returned.
            const char* old = std::getenv(name.c_str());
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
            value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
        }
    }
    // Puts back each variable it touched. One that did not exist before is unset again and not
    // left as an empty string, which programs can tell apart.
    ~ScopedEnvironment() {
        for (const auto& [name, value] : saved_)
            value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
    }
    // A copy would restore the same variables a second time, perhaps after someone else had
    // changed them.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  private:
    // The former value by name; an empty optional means the variable was not set.
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST_F(DaemonProcessTest, HelpAndVersionAnswerAndUnknownOptionsAreRefusedWithoutStartingAnything) {
    // Without a socket or data folder named, a start would use the defaults in this home.
    const std::string home = folder.path() + "/home";
    std::filesystem::create_directories(home);
    // With the other three variables unset, the default places follow from HOME, so a daemon that
    // started by mistake would leave its traces in `home`. Declared before the daemons because
    // they inherit the environment as they start.
    ScopedEnvironment environment({{"HOME", home},
                                   {"XDG_DATA_HOME", std::nullopt},
                                   {"ORVANE_SOCKET", std::nullopt},
                                   {"ORVANE_DATA_DIR", std::nullopt}});
    const std::string usage = "Usage: Orvane [OPTION]...\n";
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string output;  ///< its first line
        std::string errors;  ///< its first line
    };
    // Misuse ends with status 2, apart from the 1 of a failed start. An unknown option wins even
    // after `--help`, as the last case shows.
    const std::vector<Case> cases{
        {{"--help"}, 0, usage, ""},
        {{"--headless", "-h"}, 0, usage, ""},
        {{"--version"}, 0, "Orvane (Tindra) " ORVANE_VERSION "\n", ""},
        {{"--frobnicate"}, 2, "", "Orvane: unrecognized option '--frobnicate'\n"},
        {{"--help", "-x", "--version"}, 2, "", "Orvane: unrecognized option '-x'\n"},
    };
    int run = 0;
    for (const auto& c : cases) {
        const std::string name = "run" + std::to_string(++run);
        DaemonProcess daemon(folder.path(), name, c.arguments);
        auto firstLine = [](const std::string& text) {
            // Without a newline `find` returns `npos`, and adding 1 wraps to 0, so the result is
            // empty. A half-written line therefore never passes for a whole one.
            return text.substr(0, text.find('\n') + 1);
        };
        EXPECT_EQ(daemon.waitForExit(), c.status) << c.arguments.front();
        EXPECT_EQ(firstLine(daemon.output()), c.output) << c.arguments.front();
        EXPECT_EQ(firstLine(daemon.errors()), c.errors) << c.arguments.front();
        // The usage goes whole to the stream that tells the outcome.
        const std::string told = c.status == 0 ? daemon.output() : daemon.errors();
        // The version answer is the one case that does not print the usage.
        if (c.output != "Orvane (Tindra) " ORVANE_VERSION "\n") {
            EXPECT_NE(told.find(usage + "Tindra keeps"), std::string::npos) << told;
        }
        // Neither data nor configuration may appear, not even as an empty folder.
        EXPECT_TRUE(std::filesystem::is_empty(home)) << c.arguments.front();
        EXPECT_FALSE(std::filesystem::exists(daemon.configHome())) << c.arguments.front();
    }
}

TEST_F(DaemonProcessTest, AScreenshotOnX11HasTheClientsPixelsWhereTheModelPutsTheirWindows) {
    std::string error;
    auto server = test::XvfbServer::start(1280, 800, &error);
    ASSERT_TRUE(server) << error;
    auto client =
        test::TestClientProcess::start(test::builtPath(ORVANE_TESTCLIENT), server->display());
    ASSERT_TRUE(client);
    // Two plain colours that differ in red and blue, so a screenshot that swapped those channels
    // would fail too.
    const std::uint32_t red = client->openWindow("Red x=40 y=60 w=300 h=200 color=ff0000");
    const std::uint32_t blue = client->openWindow("Blue x=500 y=300 w=320 h=240 color=0000ff");
    // An id of zero counts as a window that did not open.
    ASSERT_TRUE(red && blue);
    DaemonProcess daemon(folder.path(), "daemon", arguments({"--backend", "x11"}),
                         server->display());
    ASSERT_TRUE(daemon.waitForOutput("ORVANE_READY")) << daemon.errors();

    // A new display starts floating; tiled, it puts both windows in panes, and the audit
    // tells when the real windows stand there.
    auto before = UnixSocketClient::send(IPCRequest{"g", commands::GetState{}}, socketPath());
    ASSERT_TRUE(before.ok() && before.value().state);
    ASSERT_EQ(before.value().state->displays.size(), 1u);
    auto tiled = UnixSocketClient::send(
        IPCRequest{"t", commands::SetDisplayMode{before.value().state->displays[0].uuid,
                                                 DisplayMode::tiled}},
        socketPath());
    ASSERT_TRUE(tiled.ok() && tiled.value().ok);
    // Kept outside the lambda so that a timeout can print the last audit seen. A failed exchange
    // leaves the earlier text in place.
    std::string lastAudit;
    EXPECT_TRUE(testing::waitUntil(
        [&] {
            auto audit = UnixSocketClient::send(IPCRequest{"a", commands::Audit{}}, socketPath());
            if (audit.ok()) lastAudit = audit.value().message.value_or("");
            return lastAudit == "clean=true";
        },
        std::chrono::seconds(20)))
        << lastAudit;
    // Asked for again because tiling has changed the state since the first answer. The frames come
    // from the reconciler's own calculation, so the picture is compared with the model and not
    // with the positions the client first asked for.
    auto state = UnixSocketClient::send(IPCRequest{"g", commands::GetState{}}, socketPath());
    ASSERT_TRUE(state.ok() && state.value().state);
    const auto frames = LayoutReconciler::desiredVisibleFrames(*state.value().state);
    ASSERT_TRUE(frames.contains(red) && frames.contains(blue));

    const std::string path = folder.path() + "/shot.png";
    auto shot =
        UnixSocketClient::send(IPCRequest{"s", commands::CaptureScreenshot{path}}, socketPath());
    ASSERT_TRUE(shot.ok());
    ASSERT_TRUE(shot.value().ok) << shot.value().error.value_or("");
    // The daemon puts a number before the extension, so the file to read is shot-0.png and not the
    // path that was requested.
    EXPECT_EQ(shot.value().message, folder.path() + "/shot-0.png");
    auto picture = testing::PNGPicture::read(folder.path() + "/shot-0.png");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 1280);
    EXPECT_EQ(picture->height, 800);
    for (const auto& [window, colour] : {std::pair{red, 0xFF0000u}, std::pair{blue, 0x0000FFu}}) {
        const Rect& f = frames.at(window);
        // The centre and points just inside two corners.
        for (const auto& [x, y] :
             {std::pair{f.x + f.width / 2, f.y + f.height / 2}, std::pair{f.x + 2, f.y + 2},
              std::pair{f.x + f.width - 3, f.y + f.height - 3}}) {
            EXPECT_EQ(picture->rgbAt(static_cast<int>(x), static_cast<int>(y)), colour)
                << window << " at " << x << ", " << y;
        }
    }
    daemon.signal(SIGTERM);
    EXPECT_EQ(daemon.waitForExit(), 0);
}

TEST_F(DaemonProcessTest, AHeadlessDaemonAnswersOpeningCentredAndFloatingAppsByName) {
    DaemonProcess daemon(folder.path(), "daemon", arguments({"--backend", "sim"}));
    ASSERT_TRUE(daemon.waitForOutput("\n")) << daemon.errors();
    auto send = [&](OrvaneCommand command) {
        auto answer = UnixSocketClient::send(IPCRequest{"r", std::move(command)}, socketPath());
        EXPECT_TRUE(answer.ok());
        return answer.ok() ? answer.value() : IPCResponse{};
    };
    // Both commands look an app up by name and must fail alike, with the request's id returned and
    // the unknown name in the error.
    for (OrvaneCommand command : {OrvaneCommand(commands::OpenCentred{"No Such App"}),
                                  OrvaneCommand(commands::FloatApp{"No Such App", true})}) {
        const IPCResponse answer = send(command);
        EXPECT_EQ(answer.id, "r");
        EXPECT_FALSE(answer.ok);
        EXPECT_EQ(answer.error, "No app called No Such App");
        EXPECT_EQ(answer.message, std::nullopt);
    }
    // Makes the app known under its name, so that the next command has something to find.
    ASSERT_TRUE(send(commands::SetAppFloating{"org.example.Notes", "Notes", true}).ok);
    // The lookup ignores case: "nOTES" finds the app, and the message returns the stored spelling
    // "Notes".
    const IPCResponse unfloated = send(commands::FloatApp{"nOTES", false});
    EXPECT_TRUE(unfloated.ok);
    EXPECT_EQ(unfloated.message, "Notes");
    EXPECT_TRUE(testing::waitUntil([&] {
        // Cancels the centring of an app that nothing here uses, for the sake of the state that
        // comes back with the answer. An answer without a state counts as not yet and is tried
        // again.
        const auto state = send(commands::CancelExpectedCentring{"org.example.none"}).state;
        return state && state->floatingApps().empty();
    }));
    daemon.signal(SIGTERM);
    EXPECT_EQ(daemon.waitForExit(), 0);
}

}  // namespace
}  // namespace orvane
