/*
 * Installs small desktop entries in temporary data folders and checks how they are found, listed,
 * launched and matched to running processes. The fixture points the XDG variables at those
 * folders, and a fake process layer decides which programs exist and records what would be run.
 * Completions of `launch` arrive as tasks on a hand-driven runtime, so a test calls
 * `runtime.drain()` before it reads them, while `start` returns its answer directly. An entry's id
 * comes from its path below `applications`: `kde4/kate.desktop` is `kde4-kate`.
 */
#include "Posix/DesktopApplications.h"
#include "Posix/MimeAppsList.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "Sim/FakeProcesses.h"
#include "Sim/ManualRuntime.h"
#include "TestSupport/TemporaryDirectory.h"

namespace orvane::platform {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

/// Sets environment variables for one test and puts the old values back.
class ScopedEnvironment {
  public:
    // Each call saves the value it replaces, even for a variable set before. One that was unset is
    // saved as nullopt, so that it ends up unset again and not empty.
    void set(const std::string& name, const std::optional<std::string>& value) {
        const char* old = std::getenv(name.c_str());
        // The text is copied before the change below, which may invalidate the pointer from
        // `getenv`.
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
    ~ScopedEnvironment() {
        // Newest first, so that the oldest saved value is the one that stays. The browser test
        // sets `XDG_CURRENT_DESKTOP` a second time: the undo first returns to the unset state from
        // `SetUp`, then to the value from before the test.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                ::unsetenv(it->first.c_str());
        }
    }

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// `more` takes whole lines that follow Exec in the same group.
std::string entry(const std::string& name, const std::string& exec, const std::string& more = "") {
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec + "\n" + more;
}

/// A data home and two data folders under a temporary folder, programs found through a
/// fake $PATH of "/bin".
class DesktopApplicationsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // `applications` is already constructed at this point, so these tests count on the
        // variables being read later than in its constructor.
        environment.set("XDG_DATA_HOME", (root.path() / "home").string());
        environment.set("XDG_DATA_DIRS",
                        (root.path() / "local").string() + ":" + (root.path() / "usr").string());
        environment.set("XDG_CONFIG_HOME", (root.path() / "config").string());
        environment.set("XDG_CONFIG_DIRS", (root.path() / "etc").string());
        // Unset, so that the desktop the tests run under cannot bring in a mimeapps list of its
        // own name.
        environment.set("XDG_CURRENT_DESKTOP", std::nullopt);
        // Entries can carry translated names; a set locale keeps the messages that quote a name
        // the same on each machine.
        environment.set("LC_ALL", "C");
        // The path goes to the fake and not to the real environment, and only the programs listed
        // here can be found on it.
        processes.setEnvironment("PATH", "/bin");
        for (auto program :
             {"editor", "files", "term", "firefox", "chromium", "viewer", "xdg-open", "old"})
            processes.addExecutable(std::string("/bin/") + program);
    }

    std::string install(const std::string& folder, const std::string& file,
                        const std::string& text) {
        // `file` may contain a subfolder, which is created too. A data folder that gets no entry
        // is not created, and the listing test relies on that.
        const auto path = root.path() / folder / "applications" / file;
        fs::create_directories(path.parent_path());
        testing::writeFileText(path, text);
        return path.string();
    }

    std::string apps(const std::string& folder) {
        return (root.path() / folder / "applications").string();
    }

    // The order matters: `applications` is built from the two fakes and destroyed before them, and
    // the folder is removed last.
    testing::TemporaryDirectory root;
    ScopedEnvironment environment;
    ManualRuntime runtime;
    FakeProcesses processes;
    DesktopApplications applications{runtime, processes};
};

TEST_F(DesktopApplicationsTest, EntriesAreFoundByIdAndTheEarlierFolderWins) {
    const auto homeEditor =
        install("home", "org.example.Editor.desktop", entry("Editor", "editor"));
    install("usr", "org.example.Editor.desktop", entry("Old Editor", "old"));
    const auto kate = install("usr", "kde4/kate.desktop", entry("Kate", "editor"));
    // This entry has the id of the one in `usr` and must mask it. If it were merely passed over,
    // the search would go on and find the other.
    install("home", "files.desktop",
            "[Desktop Entry]\nType=Application\nName=Files\nExec=files\nHidden=true\n");
    install("usr", "files.desktop", entry("Files", "files"));
    install("usr", "gone.desktop", entry("Gone", "gone", "TryExec=not-installed\n"));
    const auto term = install("local", "term.desktop", entry("Term", "term"));

    EXPECT_EQ(applications.applicationPath("org.example.Editor"), homeEditor);
    // The id is accepted with or without its extension.
    EXPECT_EQ(applications.applicationPath("org.example.Editor.desktop"), homeEditor);
    EXPECT_EQ(applications.applicationPath("kde4-kate"), kate);
    EXPECT_EQ(applications.applicationPath("term"), term);
    EXPECT_EQ(applications.applicationPath("files"), std::nullopt);  // hidden by the user
    EXPECT_EQ(applications.applicationPath("gone"), std::nullopt);   // its TryExec is missing
    EXPECT_EQ(applications.bundleIdentifierOfBundle(kate), "kde4-kate");
    EXPECT_EQ(applications.bundleIdentifierOfBundle(homeEditor), "org.example.Editor");
    // A path has no id when its entry is hidden, as here, or when there is no file, as in the next
    // line.
    EXPECT_EQ(applications.bundleIdentifierOfBundle(apps("home") + "/files.desktop"), std::nullopt);
    EXPECT_EQ(applications.bundleIdentifierOfBundle(apps("usr") + "/none.desktop"), std::nullopt);

    // An entry installed later is seen without a restart.
    const auto later = install("local", "later.desktop", entry("Later", "editor"));
    EXPECT_EQ(applications.applicationPath("later"), later);
}

TEST_F(DesktopApplicationsTest, FoldersAndListingsServeTheNameSearch) {
    install("home", "org.example.Editor.desktop", entry("Editor", "editor"));
    install("usr", "kde4/kate.desktop", entry("Kate", "editor"));
    install("usr", "org.mozilla.firefox.desktop", entry("Firefox", "firefox"));
    install("usr", "README", "not an entry");
    EXPECT_EQ(DesktopApplications::bundleExtension, "desktop");
    // `local` is left out because nothing created it. A subfolder is listed after its parent,
    // which lets a search by file name reach `kate.desktop`.
    EXPECT_EQ(applications.applicationFolders(),
              (Args{apps("home"), apps("usr"), apps("usr") + "/kde4"}));

    // What the finder does with them: every listed entry with the extension, by file name.
    auto find = [&](const std::string& key) -> std::optional<std::string> {
        for (const auto& folder : applications.applicationFolders())
            for (const auto& path : DesktopApplications::listDirectory(folder).value_or(Args{})) {
                const fs::path p(path);
                // Passes over `README` and the subfolder `kde4`, which the listing of `usr` may
                // contain.
                if (p.extension() != ".desktop") continue;
                auto name = p.stem().string();
                std::transform(name.begin(), name.end(), name.begin(), ::tolower);
                // Only the file name is put in lower case, so `key` must already be:
                // `org.example.Editor` becomes `org.example.editor` and then contains `editor`.
                if (name.find(key) != std::string::npos)
                    return applications.bundleIdentifierOfBundle(path);
            }
        return std::nullopt;
    };
    EXPECT_EQ(find("firefox"), "org.mozilla.firefox");
    // The file is called `kate.desktop`, so the prefix has to come from its folder.
    EXPECT_EQ(find("kate"), "kde4-kate");
    EXPECT_EQ(find("editor"), "org.example.Editor");
    EXPECT_EQ(find("nothing"), std::nullopt);
    // A folder that does not exist gives nullopt, which differs from an empty listing.
    EXPECT_EQ(DesktopApplications::listDirectory(apps("nowhere")), std::nullopt);
}

TEST_F(DesktopApplicationsTest, AMalformedEntryIsSkippedWithOneLine) {
    // `term` is on the path, so the open quote is the only reason to reject this entry.
    const auto bad = install("home", "term.desktop", entry("Term", "term \"unclosed"));
    const auto good = install("usr", "term.desktop", entry("Term", "term"));
    install("usr", "garbage.desktop", "\x01\x02 not an entry\n");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(applications.applicationPath("term"), good);  // the broken one does not hide it
    EXPECT_EQ(applications.applicationPath("garbage"), std::nullopt);
    EXPECT_EQ(applications.bundleIdentifierOfBundle(bad), std::nullopt);
    // Even with the path given directly, the launch must read the entry and stop at the same
    // error.
    applications.launch(bad, {}, {}, {});
    const auto lines = ::testing::internal::GetCapturedStderr();
    // The whole output is compared: three calls ask about the bad entry, yet it is reported once.
    EXPECT_EQ(lines, "orvane: skipping desktop entry " + bad +
                         ": Exec has an unterminated quote\n"
                         "orvane: skipping desktop entry " +
                         apps("usr") + "/garbage.desktop: no [Desktop Entry] group first\n");
    EXPECT_TRUE(processes.calls().empty());  // never run, nor handed to a shell
}

TEST_F(DesktopApplicationsTest, LaunchRunsTheExecLineWithoutAShell) {
    // Quotes group words and are then dropped: `"two words"` becomes one argument, and `"%U"`
    // still works as a field code. `%c` stands for the entry's name.
    const auto editor = install("usr", "editor.desktop",
                                entry("Editor", R"(editor --new-window "%U" "two words" %c)"));
    // `%f` takes a single file and may sit inside an argument, so the text around it is repeated
    // for each run.
    const auto viewer = install("usr", "viewer.desktop", entry("Viewer", "viewer --open=%f"));
    const auto term = install("usr", "term.desktop", entry("Term", "term", "Terminal=true\n"));
    const auto missing =
        install("usr", "missing.desktop", entry("Missing", "/opt/missing/bin/app"));
    // An entry with Terminal=true needs a terminal; this one is given `-e` and then the command.
    processes.addExecutable("/bin/x-terminal-emulator");
    std::vector<std::optional<std::string>> completions;
    auto record = [&](std::optional<std::string> error) { completions.push_back(error); };

    OpenConfiguration configuration;
    configuration.arguments = {"--extra"};
    applications.launch(editor, {}, configuration, record);
    applications.launch(viewer, {"file:///a", "file:///b"}, {}, record);
    applications.launch(term, {}, {}, record);
    applications.launch(missing, {}, {}, record);
    // A target that is neither a file nor an address is refused before anything is spawned,
    // because the program could take it for an option.
    applications.launch(viewer, {"--malicious-option"}, {}, record);
    EXPECT_TRUE(completions.empty());  // completions come on the main queue
    runtime.drain();

    const auto calls = processes.calls();
    // One run for the editor, two for the viewer with its two targets and one for the terminal.
    // The last two launches spawn nothing.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].path, "/bin/editor");
    // The configuration's arguments go where the targets would.
    EXPECT_EQ(calls[0].arguments, (Args{"--new-window", "--extra", "two words", "Editor"}));
    EXPECT_EQ(calls[1].arguments, (Args{"--open=file:///a"}));  // one run per target for %f
    EXPECT_EQ(calls[2].arguments, (Args{"--open=file:///b"}));
    EXPECT_EQ(calls[3].path, "/bin/x-terminal-emulator");
    EXPECT_EQ(calls[3].arguments, (Args{"-e", "term"}));
    // One completion for each launch, not for each run: the viewer's two runs share the second, so
    // the failures are at 3 and 4.
    ASSERT_EQ(completions.size(), 5u);
    EXPECT_EQ(completions[0], std::nullopt);
    EXPECT_EQ(completions[3],
              "The application “Missing” can’t be opened: /opt/missing/bin/app was not found");
    EXPECT_EQ(
        completions[4],
        "The application “Viewer” can’t be opened: “--malicious-option” is no file or address");

    // This program is found but does not start, so the message gives the reason from the spawn
    // instead of `was not found`.
    processes.failNextSpawn("/bin/editor", LaunchError{13, "Permission denied"});
    applications.launch(editor, {}, {}, record);
    runtime.drain();
    EXPECT_EQ(completions.back(), "The application “Editor” can’t be opened: Permission denied");
}

TEST_F(DesktopApplicationsTest, OwnInstanceAndRevealSpawnWithThePathAsOneArgument) {
    processes.setOwnExecutablePath("/opt/orvane/Orvane");
    // The outer optional tells whether the completion ran, the inner one holds its error. A plain
    // optional could not tell success from no answer.
    std::optional<std::optional<std::string>> done;
    applications.launchNewInstance({"--paused", "--socket", "/tmp/s"},
                                   [&](auto error) { done = error; });
    runtime.drain();
    ASSERT_TRUE(done.has_value());
    EXPECT_EQ(*done, std::nullopt);

    // Files are shown by opening the folder that holds them. The first two share a folder; `-rf`
    // is taken as a relative file name, so its folder is the current one.
    applications.revealInFileViewer(
        {"/data/with space/checkpoint.json", "/data/with space/history", "-rf"});
    const auto calls = processes.calls();
    // The new instance and one viewer for each of the two folders.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].path, "/opt/orvane/Orvane");
    EXPECT_EQ(calls[0].arguments, (Args{"--paused", "--socket", "/tmp/s"}));
    EXPECT_EQ(calls[1].path, "/bin/xdg-open");
    EXPECT_EQ(calls[1].arguments, (Args{"/data/with space"}));  // once for the folder of both
    EXPECT_EQ(calls[2].arguments, (Args{fs::current_path().string()}));  // never an option
}

TEST_F(DesktopApplicationsTest, TheDefaultBrowserComesFromMimeappsLists) {
    install("usr", "firefox.desktop",
            entry("Firefox", "firefox %u", "MimeType=x-scheme-handler/https;text/html;\n"));
    // Chromium declares no type, so it can be chosen only where a list names it.
    const auto chromium = install("usr", "chromium.desktop", entry("Chromium", "chromium %U"));
    const auto editor = install("usr", "editor.desktop",
                                entry("Editor", "editor", "MimeType=x-scheme-handler/https;\n"));
    auto list = [&](const fs::path& file, const std::string& text) {
        fs::create_directories(file.parent_path());
        testing::writeFileText(file, text);
    };
    // No list: the first entry that declares the type.
    EXPECT_EQ(applications.defaultApplicationID("x-scheme-handler/https"), "editor");

    // A removed association takes Editor out of the entries that declare the type, which leaves
    // Firefox.
    list(root.path() / "usr/applications/mimeapps.list",
         "[Removed Associations]\nx-scheme-handler/https=editor.desktop;\n");
    EXPECT_EQ(applications.defaultApplicationID("x-scheme-handler/https"), "firefox");

    // The configuration home's list comes first; an uninstalled default is passed over.
    list(root.path() / "config/mimeapps.list",
         "[Default Applications]\nx-scheme-handler/https=brave.desktop;chromium.desktop\n"
         "x-scheme-handler/http=firefox.desktop\n");
    list(root.path() / "etc/mimeapps.list",
         "[Default Applications]\nx-scheme-handler/https=firefox.desktop\n");
    // `brave.desktop` is not installed, so the second name in the list is used. The list in `etc`,
    // which names Firefox, is not reached.
    EXPECT_EQ(applications.applicationPathToOpen("https://example.com/a?b=c"), chromium);
    // Schemes are compared without regard to case.
    EXPECT_EQ(applications.applicationPathToOpen("HTTPS://example.com"), chromium);

    // A desktop's own list wins over the plain one of the same folder.
    environment.set("XDG_CURRENT_DESKTOP", "X-Test:GNOME");
    list(root.path() / "config/gnome-mimeapps.list",
         "[Default Applications]\nx-scheme-handler/https=editor.desktop\n");
    // `X-Test` has no list, so the next name, `GNOME`, is tried in lower case. Editor wins
    // although the list in `usr` still removes it for this type, as an explicit default in an
    // earlier list comes first.
    EXPECT_EQ(applications.applicationPathToOpen("https://example.com"), editor);

    // Text without a scheme gives no type to look up; for `mailto` there is a type but no entry
    // that handles it.
    EXPECT_EQ(applications.applicationPathToOpen("no scheme"), std::nullopt);
    EXPECT_EQ(applications.applicationPathToOpen("mailto:x@example.com"), std::nullopt);
}

TEST(MimeAppsList, ParsesTheThreeGroupsAndPassesOverTheRest) {
    auto list = MimeAppsList::parse(
        "# comment\n[Default Applications]\ntext/html = a.desktop ; b.desktop;\n"
        "broken line\n[Unknown]\ntext/html=x.desktop\n[Added Associations]\n"
        "text/html=c.desktop;\n[Removed Associations]\ntext/html=d.desktop\n");
    // Spaces around names and separators are dropped, and a semicolon at the end adds no empty
    // name. The same type under `[Unknown]` must not show up here.
    EXPECT_EQ(list.defaults.at("text/html"), (Args{"a.desktop", "b.desktop"}));
    EXPECT_EQ(list.added.at("text/html"), (Args{"c.desktop"}));
    EXPECT_EQ(list.removed.at("text/html"), (Args{"d.desktop"}));
}

TEST_F(DesktopApplicationsTest, ARunningProcessFindsItsEntry) {
    // A real program file, so its canonical path can be compared with the process's.
    const auto program = root.path() / "bin" / "tool";
    fs::create_directories(program.parent_path());
    testing::writeFileText(program, "#!/bin/sh\n");
    ::chmod(program.c_str(), 0755);
    processes.addExecutable(program.string());
    // Four of the entries below run this same program, so the executable alone does not settle
    // which one a process belongs to.
    install("usr", "helper.desktop", entry("Helper", program.string(), "NoDisplay=true\n"));
    install("usr", "org.example.Tool.desktop", entry("Tool", program.string() + " --gui"));
    install("usr", "org.example.Term.desktop", entry("Terminal", "term", "StartupWMClass=XTerm\n"));
    install("home", "calculator.desktop", entry("Calculator", program.string() + " -T Calc"));
    install("home", "music.desktop", entry("Music", program.string() + " -T Music"));

    auto id = [&](const std::string& cls, const std::string& instance,
                  std::optional<std::string> exe) {
        // A process is described by its window's class, its window's instance and, where known,
        // its executable.
        auto app = applications.applicationOfProcess(cls, instance, exe);
        return app ? std::optional<std::string>(app->id) : std::nullopt;
    };
    // `StartupWMClass` is matched first with the class and, in the next line, with the instance;
    // the executable belongs to no entry and does not matter.
    EXPECT_EQ(id("XTerm", "xterm", "/usr/bin/whatever"), "org.example.Term");
    EXPECT_EQ(id("Other", "XTerm", std::nullopt), "org.example.Term");
    // By executable, an entry meant for menus before a helper.
    EXPECT_EQ(id("Tool", "tool", (root.path() / "bin/../bin/tool").string()), "org.example.Tool");
    EXPECT_EQ(id("Unknown", "unknown", "/usr/bin/unknown"), std::nullopt);

    // Launchers of one program: the entry the window names, else none of them.
    EXPECT_EQ(id("Tool", "tool", program.string()), "org.example.Tool");
    // The class fits no entry, but the instance names `music.desktop` among the launchers.
    EXPECT_EQ(id("Other", "music", program.string()), "music");
    // Neither name fits one of the launchers, so there is no answer rather than an arbitrary one
    // of the four.
    EXPECT_EQ(id("Other", "other", program.string()), std::nullopt);
}

TEST_F(DesktopApplicationsTest, TheUsersTerminalIsXTerminalEmulatorElseTheFirstTerminalEntry) {
    const auto bin = root.path() / "bin";
    fs::create_directories(bin);
    // Replaces the fixture's `/bin`, so its programs, `term` among them, are no longer found and
    // the first query has no answer.
    processes.setEnvironment("PATH", bin.string());
    // Makes a real file and registers it with the fake as well: the link below needs something on
    // disk to lead to, and the path search asks the fake.
    const auto program = [&](const std::string& name) {
        const auto path = (bin / name).string();
        testing::writeFileText(path, "#!/bin/sh\n");
        processes.addExecutable(path);
        return path;
    };
    EXPECT_EQ(applications.userTerminal(), std::nullopt);

    const auto konsole = program("konsole");
    const auto xterm = program("xterm");
    // This entry declares no category, so it does not count as a terminal here although it runs
    // one.
    install("usr", "debian-xterm.desktop", entry("XTerm", "xterm"));
    install("usr", "org.example.Editor.desktop", entry("Editor", "xterm", "Categories=Utility;\n"));
    const auto konsoleEntry =
        install("usr", "org.kde.konsole.desktop",
                entry("Konsole", "konsole", "Categories=Qt;TerminalEmulator;\n"));
    // Konsole is chosen by its `TerminalEmulator` category; the result pairs the full path of the
    // program with the path of its entry.
    EXPECT_EQ(applications.userTerminal(), (TerminalProgram{konsole, konsoleEntry}));

    // The alternative the system chose wins, with the entry of the program it leads to.
    fs::create_symlink(xterm, bin / "x-terminal-emulator");
    processes.addExecutable((bin / "x-terminal-emulator").string());
    // The program stays the link itself, while the entry is found through its target, `xterm`, and
    // needs no category this time.
    EXPECT_EQ(applications.userTerminal(),
              (TerminalProgram{(bin / "x-terminal-emulator").string(),
                               apps("usr") + "/debian-xterm.desktop"}));
}

TEST_F(DesktopApplicationsTest, StartAnswersAtOnceWithTheLaunchFailure) {
    const auto editor = install("usr", "editor.desktop", entry("Editor", "editor %U"));
    const auto missing = install("usr", "missing.desktop", entry("Missing", "not-there"));
    OpenConfiguration newInstance;
    newInstance.createsNewInstance = true;
    newInstance.arguments = {"--new-window", "--", "https://a.org"};
    // No drain is needed: the result is returned, and nullopt means the program was started.
    EXPECT_EQ(applications.start(editor, {}, newInstance), std::nullopt);
    // The arguments fill `%U` in their order and unchanged, with `--` and the address still apart.
    EXPECT_EQ(processes.calls().back().arguments, newInstance.arguments);
    // The name is searched on the path, so the message shows it as written in Exec.
    EXPECT_EQ(applications.start(missing, {}, newInstance),
              "The application “Missing” can’t be opened: not-there was not found");
}

}  // namespace
}  // namespace orvane::platform
