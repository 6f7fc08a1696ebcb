/*
 * Checks how desktop entry files become applications: the name shown for them, launching or
 * activating one by its path, and matching a running client to its entry. The fixture points the
 * XDG data variables at a temporary folder before the base set-up runs, tests write entries there
 * through install(), and then they ask the desktop object about them. Results that arrive later,
 * such as launch notes and window titles, are polled for. Tear-down ends the launched programs
 * first and puts the old environment back last.
 */
#include <signal.h>

#include <cstdlib>
#include <filesystem>

#include "TestSupport/BuiltPath.h"
#include "TestSupport/TemporaryDirectory.h"
#include "X11TestFixture.h"

namespace orvane::platform {
namespace {

namespace fs = std::filesystem;

/// A private Xvfb with the applications folders of the test's own XDG data folders.
class X11ApplicationsTest : public X11Test {
  protected:
    void SetUp() override {
        // Reads the old values before they are overwritten below. They are kept as string copies,
        // since a later setenv may invalidate getenv's pointer, and nullopt records a variable
        // that was not set, so that tear-down unsets it instead of leaving it empty.
        for (const char* name : {"XDG_DATA_HOME", "XDG_DATA_DIRS"})
            if (const char* old = std::getenv(name))
                saved.emplace_back(name, old);
            else
                saved.emplace_back(name, std::nullopt);
        ::setenv("XDG_DATA_HOME", (data.path() / "home").c_str(), 1);
        ::setenv("XDG_DATA_DIRS", (data.path() / "usr").c_str(), 1);
        // Comes after the setenv calls, so that whatever the base fixture creates or starts
        // already sees the test's folders.
        X11Test::SetUp();
    }

    void TearDown() override {
        // A program started through its entry is known to the test by pid alone. A test must add
        // the pid as soon as it learns it, because a failing ASSERT returns early and the program
        // would otherwise run on.
        for (auto pid : launched) ::kill(pid, SIGTERM);
        X11Test::TearDown();
        for (const auto& [name, value] : saved)
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
    }

    // Writes an entry into the applications folder under XDG_DATA_DIRS and returns its full path,
    // which the tests then use as the application's path. The file name without ".desktop" becomes
    // the bundle identifier.
    std::string install(const std::string& file, const std::string& text) {
        const auto path = data.path() / "usr" / "applications" / file;
        fs::create_directories(path.parent_path());
        testing::writeFileText(path, text);
        return path.string();
    }

    // Rows without an integer owner are skipped. A list that could not be read also counts as 0,
    // so a 0 does not tell the two cases apart.
    int shownWindowsOf(Pid pid) {
        int shown = 0;
        if (auto rows = desktop->copyWindowInfo(WindowList::optionOnScreenOnly, 0))
            for (const auto& row : *rows)
                if (auto owner = row.find(WindowList::ownerPID);
                    owner && owner->integer() && *owner->integer() == pid)
                    ++shown;
        return shown;
    }

    // Gives the first named window of the process in list order. No list, no window and no name
    // all give nullopt, which lets a test poll until the title is there.
    std::optional<std::string> titleOfWindowOf(Pid pid) {
        auto rows = desktop->copyWindowInfo(WindowList::optionOnScreenOnly, 0);
        if (!rows) return std::nullopt;
        for (const auto& row : *rows)
            if (auto owner = row.find(WindowList::ownerPID);
                owner && owner->integer() && *owner->integer() == pid)
                if (auto name = row.find(WindowList::name); name && name->string())
                    return *name->string();
        return std::nullopt;
    }

    testing::TemporaryDirectory data;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    std::vector<Pid> launched;
};

// Names as a menu shows them: translated, and none for what a menu leaves out.
TEST_F(X11ApplicationsTest, ApplicationNamesAreTheMenusNames) {
    const char* oldAll = std::getenv("LC_ALL");
    const std::optional<std::string> savedAll =
        oldAll ? std::optional<std::string>(oldAll) : std::nullopt;
    ::setenv("LC_ALL", "de_DE.UTF-8", 1);
    // The locale is de_DE but the key says just "de", so the lookup has to fall back from language
    // and country to the language alone.
    const auto editor = install("editor.desktop",
                                "[Desktop Entry]\nType=Application\nName=Editor\n"
                                "Name[de]=Schreiber\nExec=true\n");
    const auto helper = install("helper.desktop",
                                "[Desktop Entry]\nType=Application\nName=Helper\n"
                                "NoDisplay=true\nExec=true\n");
    const auto hidden = install("gone.desktop",
                                "[Desktop Entry]\nType=Application\nName=Gone\nHidden=true\n"
                                "Exec=true\n");
    const auto link =
        install("site.desktop", "[Desktop Entry]\nType=Link\nName=Site\nURL=https://x.org\n");
    const auto broken = install("broken.desktop", "not an entry");
    EXPECT_EQ(desktop->applicationName(editor), "Schreiber");
    // Four separate reasons for having no name: NoDisplay, Hidden, a type other than Application,
    // and text that is no entry at all.
    for (const auto& path : {helper, hidden, link, broken})
        EXPECT_EQ(desktop->applicationName(path), std::nullopt) << path;
    if (savedAll)
        ::setenv("LC_ALL", savedAll->c_str(), 1);
    else
        ::unsetenv("LC_ALL");
}

TEST_F(X11ApplicationsTest, OpeningAnEntryLaunchesItsProgramAndALaterOpenActivatesIt) {
    // The command names the test's own display, so the program opens its window there whatever
    // DISPLAY says. The inner quotes keep the --run text, which has spaces, one argument.
    const auto path = install(
        "org.tindra.TestClient.desktop",
        "[Desktop Entry]\nType=Application\nName=Tindra Test Client\nStartupWMClass=OrvaneTest\n"
        "Exec=" +
            test::builtPath(ORVANE_TESTCLIENT) + " --display " + server->display() +
            " --run \"window main title=Launched by its entry\" %U\n");
    EXPECT_EQ(desktop->bundleExtension(), "desktop");
    // The identifier is the file name less the extension: "org.tindra.TestClient" finds
    // "org.tindra.TestClient.desktop".
    EXPECT_EQ(desktop->applicationPath("org.tindra.TestClient"), path);

    std::vector<RunningApplication> notes;
    // Observing starts before the open, so the launch note cannot be missed.
    auto subscription =
        desktop->observe(SystemEvent::didLaunchApplication,
                         [&](const WorkspaceNote& note) { notes.push_back(*note.application); });
    // The outer optional tells whether the completion has run, the inner one carries its error.
    // Success is therefore a set outer value holding nullopt.
    std::optional<std::optional<std::string>> opened;
    desktop->openApplication(path, {}, [&](std::optional<std::string> error) { opened = error; });
    // Waits for both, so the test does not depend on whether the completion or the note comes
    // first.
    ASSERT_TRUE(waitUntil([&] { return opened && !notes.empty(); }));
    EXPECT_EQ(*opened, std::nullopt);
    const auto app = notes.front();
    launched.push_back(app.pid);
    EXPECT_EQ(app.bundleIdentifier, "org.tindra.TestClient");
    EXPECT_EQ(app.bundlePath, path);
    EXPECT_EQ(app.localizedName, "Tindra Test Client");
    ASSERT_TRUE(waitUntil([&] { return titleOfWindowOf(app.pid).has_value(); }));
    EXPECT_EQ(titleOfWindowOf(app.pid), "Launched by its entry");

    // Already running: brought forward, not started again.
    opened.reset();
    desktop->openApplication(path, {}, [&](std::optional<std::string> error) { opened = error; });
    // Without the reset above, this wait would end at once on the first open's result.
    ASSERT_TRUE(waitUntil([&] { return opened.has_value(); }));
    EXPECT_EQ(*opened, std::nullopt);
    EXPECT_EQ(desktop->runningApplications("org.tindra.TestClient").size(), 1u);
    EXPECT_EQ(notes.size(), 1u);
    auto front = desktop->frontmostApplication();
    ASSERT_TRUE(front);
    EXPECT_EQ(front->pid, app.pid);
}

TEST_F(X11ApplicationsTest, AClientIsNamedByItsExecutableAndHiddenWhenEveryWindowIsIconified) {
    // The client below is started by the fixture and not through this entry, and the entry has no
    // StartupWMClass, so the program path in Exec is what links the two.
    install("org.tindra.ByProgram.desktop",
            "[Desktop Entry]\nType=Application\nName=By Program\nExec=" +
                test::builtPath(ORVANE_TESTCLIENT) + "\n");
    auto& client = startClient();
    client.openWindow("A");
    client.openWindow("B");
    const Pid pid = client.pid();
    ASSERT_TRUE(waitUntil([&] { return desktop->runningApplication(pid).has_value(); }));
    EXPECT_EQ(desktop->runningApplication(pid)->bundleIdentifier, "org.tindra.ByProgram");
    EXPECT_EQ(desktop->runningApplication(pid)->localizedName, "By Program");

    std::vector<Pid> unhidden;
    auto subscription = desktop->observe(
        SystemEvent::didUnhideApplication,
        [&](const WorkspaceNote& note) { unhidden.push_back(note.application->pid); });
    client.command("iconify A");
    // Waiting for the count to fall from 2 to 1 proves that the first iconify has taken effect.
    // Otherwise the checks below could pass just because nothing had happened yet.
    ASSERT_TRUE(waitUntil([&] { return shownWindowsOf(pid) == 1; }));
    EXPECT_FALSE(desktop->runningApplication(pid)->isHidden);  // one window still shows
    EXPECT_FALSE(desktop->isHidden(pid));
    client.command("iconify B");
    ASSERT_TRUE(waitUntil([&] { return desktop->runningApplication(pid)->isHidden; }));
    EXPECT_TRUE(desktop->isHidden(pid));

    EXPECT_TRUE(desktop->unhide(pid));
    // Checked without a wait: the state and both windows must be back when unhide() returns, while
    // the note may come later.
    EXPECT_FALSE(desktop->runningApplication(pid)->isHidden);
    EXPECT_FALSE(desktop->isHidden(pid));
    EXPECT_EQ(shownWindowsOf(pid), 2);
    ASSERT_TRUE(waitUntil([&] { return !unhidden.empty(); }));
    // Two windows came back, yet the application is reported once.
    EXPECT_EQ(unhidden, std::vector<Pid>{pid});
    // No application has this pid, so both calls answer false.
    EXPECT_FALSE(desktop->unhide(999999));
    EXPECT_FALSE(desktop->isHidden(999999));
}

}  // namespace
}  // namespace orvane::platform
