/*
 * Checks WindowOpener on a simulated desktop, where each test sets up the bundles, running
 * applications, menus and windows it needs. Lookups turn typed names into an application's
 * identifier and bundle path; actions press menu items, open pages and start terminals. No real
 * program starts: the process fake keeps the runs with their arguments, and the desktop keeps the
 * open requests. A test therefore acts first and then compares these records, and since an action
 * can land in either one, some tests check both.
 */
#include "Windows/WindowOpener.h"

#include <gtest/gtest.h>

#include "SimWindowSystem.h"
#include "WindowList.h"

namespace orvane {
namespace {

using App = WindowOpener::App;
using Args = std::vector<std::string>;

class WindowOpenerTest : public ::testing::Test {
  protected:
    SimWindowSystem sim;
    // The callback reads the window list afresh whenever it is called, so windows opened later in
    // a test count. The list is not limited to windows on screen, which the visibility test needs
    // to find an ordered-out one. The opener is built from sim and must stay declared after it.
    WindowOpener opener{sim.platform, [this] {
                            return sim.services.windowList.windowInfo(
                                platform::WindowList::optionExcludeDesktopElements, 0);
                        }};

    platform::Pid runApp(std::string name, std::optional<std::string> bundleID,
                         std::optional<std::string> path,
                         std::vector<platform::SimMenu> menus = {}) {
        platform::SimAppSpec spec;
        spec.name = std::move(name);
        spec.bundleID = std::move(bundleID);
        spec.bundlePath = std::move(path);
        spec.menus = std::move(menus);
        return sim.desktop.launchApp(spec);
    }
    /// The program runs the fake was asked for, as "path arg arg …".
    std::vector<Args> runs() {
        std::vector<Args> list;
        for (const auto& call : sim.processes.calls()) {
            Args line{call.path};
            line.insert(line.end(), call.arguments.begin(), call.arguments.end());
            list.push_back(line);
        }
        return list;
    }
};

TEST_F(WindowOpenerTest, FindsApplicationsInItsOrderOfPreference) {
    auto& d = sim.desktop;
    d.installBundle("/Applications", "Safari", "com.apple.Safari");
    d.installBundle("/Applications", "Notes Pro", "com.example.notespro");
    d.installBundle("/Applications", "Visual Studio Code", "com.microsoft.VSCode");
    d.installBundle("/System/Applications", "Notes", "com.apple.Notes");
    d.installBundle("/System/Applications", "Unnamed Tool", std::nullopt);
    d.installBundle("/System/Applications", "Unnamed Toolkit", "com.example.toolkit");
    // A plain file in the earlier folder: it must not pass for an exact match of "notes", which
    // belongs to Notes.app in the later folder.
    d.addFolderEntry("/Applications", "Notes.txt");
    // Mail gets no installBundle call, so its case below goes through the running applications,
    // after the typed text is trimmed and its case ignored.
    runApp("Mail", "com.apple.mail", "/System/Applications/Mail.app");

    struct Case {
        std::string typed;
        std::optional<App> expected;
    };
    // The cases cover the kinds of match: identifier, whole name, start of a name and a part
    // inside it. "notes p" is settled by the start of Notes Pro, while "studio" occurs only inside
    // Visual Studio Code. Blank input has to give no result, since an empty text would be the
    // start of every name.
    for (const auto& c : std::vector<Case>{
             {"com.apple.Safari", App{"com.apple.Safari", "/Applications/Safari.app"}},
             // Typed in another case: the bundle's own spelling, which the model records.
             {"COM.APPLE.SAFARI", App{"com.apple.Safari", "/Applications/Safari.app"}},
             {" \tmAIL ", App{"com.apple.mail", "/System/Applications/Mail.app"}},
             // An exact name in a later folder beats a prefix in an earlier one.
             {"notes", App{"com.apple.Notes", "/System/Applications/Notes.app"}},
             {"notes p", App{"com.example.notespro", "/Applications/Notes Pro.app"}},
             {"studio", App{"com.microsoft.VSCode", "/Applications/Visual Studio Code.app"}},
             // The first hit has no identifier: no result, though a later one would match.
             {"unnamed tool", std::nullopt},
             {"safari.app", std::nullopt},
             {"   ", std::nullopt},
             {"nothing", std::nullopt},
         }) {
        EXPECT_EQ(opener.app(c.typed), c.expected) << c.typed;
    }
}

TEST_F(WindowOpenerTest, AnApplicationIsFoundByTheNameTheDesktopShowsAsByItsFileName) {
    auto& d = sim.desktop;
    d.installBundle("/Applications", "org.gnome.TextEditor", "org.gnome.TextEditor");
    d.setShownName("/Applications/org.gnome.TextEditor.app", "Text Editor");
    d.installBundle("/Applications", "firefox-esr", "firefox-esr");
    d.setShownName("/Applications/firefox-esr.app", "Firefox ESR");
    const App editor{"org.gnome.TextEditor", "/Applications/org.gnome.TextEditor.app"};
    const App firefox{"firefox-esr", "/Applications/firefox-esr.app"};
    // A shown name matches by the same rules as a file name: whole, by its start, or by a part
    // such as "esr". With a space, "firefox esr" fits nothing but the shown name; the hyphenated
    // form is both file name and identifier.
    for (const auto& [typed, expected] : std::vector<std::pair<std::string, std::optional<App>>>{
             {"Text Editor", editor},
             {"text ed", editor},
             {"org.gnome.texteditor", editor},
             {"firefox esr", firefox},
             {"firefox-esr", firefox},
             {"esr", firefox},
             {"gedit", std::nullopt},
         })
        EXPECT_EQ(opener.app(typed), expected) << typed;
}

TEST_F(WindowOpenerTest, ARunningMatchWithoutABundleGoesOnAmongBundlesOnly) {
    // The first running match has no path, and that ends the search among running applications:
    // the second Slack is passed over although it has a bundle. The search goes on in the folders,
    // where "slack" is the start of Slack Helper.
    runApp("Slack", "com.tinyspeck.slackmacgap", std::nullopt);
    runApp("Slack", "com.other.slack", "/Other/Slack.app");
    sim.desktop.installBundle("/Applications", "Slack Helper", "com.tinyspeck.helper");
    EXPECT_EQ(opener.app("slack"), (App{"com.tinyspeck.helper", "/Applications/Slack Helper.app"}));
}

TEST_F(WindowOpenerTest, TerminalsByAliasElseByName) {
    auto& d = sim.desktop;
    EXPECT_EQ(opener.terminal(std::nullopt), std::nullopt);
    d.installBundle("/System/Applications/Utilities", "Terminal", "com.apple.Terminal");
    d.installBundle("/Applications", "iTerm", "com.googlecode.iterm2");
    d.installBundle("/Applications", "Warp", "dev.warp.Warp-Stable");
    d.installBundle("/Applications", "Alacritty", "org.alacritty");
    EXPECT_EQ(opener.terminal(std::nullopt)->bundleID, "com.apple.Terminal");
    // These spellings are trimmed, compared without regard to case and accepted with or without
    // ".app", which the application search above refuses for "safari.app".
    for (const char* name : {"iTerm", "iTerm.app", "iterm2", " ITERM2.APP "})
        EXPECT_EQ(opener.terminal(std::string(name))->bundleID, "com.googlecode.iterm2") << name;
    EXPECT_EQ(opener.terminal(std::string("WaRp"))->bundleID, "dev.warp.Warp-Stable");
    // Found here, although openTerminal refuses this application later on: looking a terminal up
    // does not promise that it can be opened.
    EXPECT_EQ(opener.terminal(std::string("alacritty"))->bundleID, "org.alacritty");
    EXPECT_EQ(opener.terminal(std::string("ghostty")), std::nullopt);
}

TEST_F(WindowOpenerTest, DefaultBrowserIsTheSecurePageHandler) {
    EXPECT_EQ(opener.defaultBrowser(), std::nullopt);
    sim.desktop.installBundle("/Applications", "Firefox", "org.mozilla.firefox");
    sim.desktop.setURLHandler("https:", "/Applications/Firefox.app");
    EXPECT_EQ(opener.defaultBrowser(), (App{"org.mozilla.firefox", "/Applications/Firefox.app"}));
}

TEST_F(WindowOpenerTest, MenuPressesTakeOnlyEnabledTitledItemsAfterTheSystemMenu) {
    int pressed = -1;
    // An item writes its own tag when pressed, so the pair returned below tells both what the
    // opener reported and which item was really pressed, with -1 for none.
    auto item = [&](std::optional<std::string> title, int tag, bool enabled = true) {
        return platform::SimMenuItem{std::move(title), enabled, [&pressed, tag] { pressed = tag; }};
    };
    auto press = [&](std::vector<platform::SimMenu> menus, bool newWindow) {
        // Each case launches its own Browser and ends it afterwards, so a later case cannot find
        // the menus of an earlier one.
        auto pid = runApp("Browser", "com.example.browser", "/Applications/Browser.app", menus);
        App app{"com.example.browser", "/Applications/Browser.app"};
        pressed = -1;
        bool result =
            newWindow ? opener.pressNewWindowMenuItem(app) : opener.pressNewDocumentMenuItem(app);
        // Lets a press action that is still queued run before pressed is read.
        sim.runtime.drain();
        sim.desktop.terminateApp(pid);
        return std::pair{result, pressed};
    };
    using M = platform::SimMenu;
    // The system's menu is never searched.
    EXPECT_EQ(press({M{"Apple", {item("New Window", 1)}}, M{"File", {item("Close", 2)}}}, true),
              (std::pair{false, -1}));
    // An exact match in a later menu wins over a "New … Window" in an earlier one.
    EXPECT_EQ(press({M{"Apple", {}}, M{"Browser", {item("New Finder Window", 1)}},
                     M{"File", {item("New Window…", 2)}}},
                    true),
              (std::pair{true, 2}));
    // Private windows never; disabled and untitled items never.
    EXPECT_EQ(
        press({M{"Apple", {}}, M{"File",
                                 {item("New Private Window", 1), item("New Incognito Window", 2),
                                  item("New Tor Window", 3), item("New Window", 4, false),
                                  item(std::nullopt, 5), item("New Tab Window...", 6)}}},
              true),
        (std::pair{true, 6}));
    EXPECT_EQ(press({M{"Apple", {}}, M{"File", {item("New Private Window", 1)}}}, true),
              (std::pair{false, -1}));
    // For documents, "New Tab" is passed over and "New Document…" in File is taken, although Edit
    // holds a plain "New". The ending dots are ignored, as they are for windows.
    EXPECT_EQ(press({M{"Apple", {}}, M{"File", {item("New Tab", 1), item("New Document…", 2)}},
                     M{"Edit", {item("New", 3)}}},
                    false),
              (std::pair{true, 2}));
    EXPECT_FALSE(opener.pressNewWindowMenuItem(App{"com.not.running", "/X.app"}));
}

TEST_F(WindowOpenerTest, WindowVisibilityCoversLayerZeroWindowsOfEveryProcess) {
    // Two processes share one identifier, and their windows must come back in one map. The second
    // process's window is ordered out and maps to false; the panel on layer 8 and the other
    // application's window are left out.
    auto first = runApp("Ed", "com.example.ed", "/Applications/Ed.app");
    auto second = runApp("Ed", "com.example.ed", "/Applications/Ed.app");
    auto other = runApp("Other", "com.example.other", "/Applications/Other.app");
    auto shown = sim.open(first, {0, 0, 400, 300});
    auto hidden = sim.open(second, {0, 0, 400, 300});
    sim.desktop.setOrderedOut(hidden);
    platform::SimWindowSpec panel;
    panel.pid = first;
    panel.layer = 8;
    sim.desktop.openWindow(panel);
    sim.open(other, {0, 0, 400, 300});
    EXPECT_EQ(opener.windowVisibility(App{"com.example.ed", "/Applications/Ed.app"}),
              (std::map<uint32_t, bool>{{shown, true}, {hidden, false}}));
    EXPECT_TRUE(opener.windowVisibility(App{"com.example.none", "/N.app"}).empty());
}

TEST_F(WindowOpenerTest, BrowsersGetANewWindowThroughTheirDesktopEntries) {
    auto& d = sim.desktop;
    d.installBundle("/Applications", "Chromium", "chromium");
    d.installBundle("/Applications", "Firefox", "firefox-esr");
    // The quotation marks must arrive unchanged: the address travels as one argument or item, with
    // no shell in between that would need them escaped.
    const std::string url = "https://example.com/a?b=\"c\"";
    ASSERT_TRUE(opener.open(url, App{"chromium", "/Applications/Chromium.app"}).ok());
    ASSERT_TRUE(opener.open(url, App{"firefox-esr", "/Applications/Firefox.app"}).ok());
    ASSERT_TRUE(opener.open(url, App{"com.apple.Safari", "/Applications/Safari.app"}).ok());
    ASSERT_TRUE(opener.open(url, App{"org.gnome.Epiphany", "/Applications/Web.app"}).ok());
    // Nothing runs a helper program: each browser is started or handed the page.
    EXPECT_EQ(runs(), std::vector<Args>{});
    auto requests = d.openRequests();
    ASSERT_EQ(requests.size(), 4u);
    // The arguments matter only for a started application. For the "urls" kind they are ignored
    // and the page itself is compared, so those calls pass an empty list.
    const auto expect = [&](std::size_t i, const char* kind, const char* path, Args arguments) {
        SCOPED_TRACE(i);
        EXPECT_EQ(requests[i].kind, kind);
        EXPECT_EQ(requests[i].applicationPath, path);
        if (requests[i].kind == "application") {
            EXPECT_TRUE(requests[i].configuration.createsNewInstance);
            EXPECT_EQ(requests[i].configuration.arguments, arguments);
        } else {
            EXPECT_EQ(requests[i].items, Args{url});
        }
    };
    // Chromium gets "--" before the page, which by convention ends the options, so the page cannot
    // be read as one.
    expect(0, "application", "/Applications/Chromium.app", {"--new-window", "--", url});
    expect(1, "application", "/Applications/Firefox.app", {"-new-window", url});
    // Safari has no build here: the default browser takes the page.
    expect(2, "urls", "", {});
    expect(3, "urls", "/Applications/Web.app", {});

    // A browser that cannot be started fails with the workspace's text.
    auto missing = opener.open(url, App{"google-chrome", "/Applications/Gone.app"});
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().message, "The application “Gone” can’t be opened.");
}

TEST_F(WindowOpenerTest, RunFailuresBecomeTheirMessages) {
    auto fail = [&](Result<platform::RunOutcome, platform::LaunchError> outcome) {
        sim.processes.scriptRun("/usr/bin/xdg-open", std::move(outcome));
        auto ran = opener.run("/usr/bin/xdg-open", {"/tmp"});
        return ran.ok() ? std::string("ok") : ran.error().message;
    };
    using platform::ExitStatus;
    using platform::RunOutcome;
    EXPECT_EQ(fail(Failure{platform::LaunchError{2, "No such file or directory"}}),
              "No such file or directory");
    // Output that is blank after trimming counts as none, so the text falls back to the program's
    // file name and its exit code.
    EXPECT_EQ(fail(RunOutcome{ExitStatus{false, 1}, " \n", false}), "xdg-open failed (1)");
    EXPECT_EQ(fail(RunOutcome{ExitStatus{false, 1}, "  syntax error\n", false}), "syntax error");
    // The last field being true gives the timeout text, so the 15 is not reported as a failure
    // code.
    EXPECT_EQ(fail(RunOutcome{ExitStatus{true, 15}, "", true}),
              "xdg-open did not finish within 30 s and was stopped");
    EXPECT_EQ(fail(RunOutcome{}), "ok");
}

TEST_F(WindowOpenerTest, TerminalsOpenInTheFolderWithTheCommandAfterE) {
    auto& d = sim.desktop;
    // The space and the apostrophe show which path needs escaping: the one in Warp's link does,
    // while a working directory or an argument is passed as it stands.
    const std::string folder = "/home/me/it's here";
    d.installBundle("/Applications", "Ghostty", "com.mitchellh.ghostty");
    d.installBundle("/Applications", "Warp", "dev.warp.Warp");
    d.installBundle("/Applications", "XTerm", "debian-xterm");
    sim.processes.setEnvironment("SHELL", "/bin/fish");
    auto open = [&](App app, std::optional<std::string> command) {
        auto opened = opener.openTerminal(app, command, folder);
        if (!opened.ok()) return "error: " + opened.error().message;
        return opened.value().value_or("no note");
    };
    const App terminal{"com.apple.Terminal", "/Applications/Terminal.app"};
    const App xterm{"debian-xterm", "/Applications/XTerm.app"};

    // Without a terminal emulator, the scripted terminals are missing.
    EXPECT_EQ(open(terminal, std::nullopt), "error: No terminal named Terminal");
    // Ghostty, Warp and XTerm are installed, yet the default stays empty: none of them is chosen
    // unasked.
    EXPECT_EQ(opener.terminal(std::nullopt), std::nullopt);

    d.setUserTerminal(platform::TerminalProgram{"/usr/bin/xterm", xterm.url});
    EXPECT_EQ(opener.terminal(std::nullopt), xterm);
    EXPECT_EQ(opener.terminal(std::string("Terminal")), xterm);
    EXPECT_EQ(open(terminal, std::string("make")), "no note");
    EXPECT_EQ(open(xterm, std::nullopt), "no note");
    EXPECT_EQ(open(App{"com.googlecode.iterm2", "/Applications/iTerm.app"}, std::nullopt),
              "no note");
    auto calls = sim.processes.calls();
    ASSERT_EQ(calls.size(), 3u);
    for (const auto& call : calls) {
        EXPECT_EQ(call.path, "/usr/bin/xterm");
        EXPECT_EQ(call.workingDirectory, folder);
    }
    // The shell comes from SHELL. When make ends, exec puts a login shell in its place, so the
    // window stays open.
    EXPECT_EQ(calls[0].arguments, (Args{"-e", "/bin/fish", "-lc", "make; exec /bin/fish -l"}));
    EXPECT_EQ(calls[1].arguments, Args{});

    EXPECT_EQ(open(App{"com.mitchellh.ghostty", "/Applications/Ghostty.app"}, std::string("make")),
              "no note");
    // The window is still requested, as the second request below shows; the note tells the user to
    // run the command there.
    EXPECT_EQ(open(App{"dev.warp.Warp", "/Applications/Warp.app"}, std::string("make")),
              "Warp cannot start a command in a new window; run `make` there");
    auto requests = d.openRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].configuration.arguments,
              (Args{"--working-directory=" + folder, "-e", "/bin/fish", "-lc",
                    "make; exec /bin/fish -l"}));
    // The apostrophe becomes %27 and the space %20, while the slashes stay as they are.
    EXPECT_EQ(requests[1].configuration.arguments,
              Args{"warp://action/new_window?path=/home/me/it%27s%20here"});

    // Refused even though a user terminal is set. XTerm is not in the list of the message either,
    // but was accepted as that user terminal.
    EXPECT_EQ(open(App{"org.alacritty", "/Applications/Alacritty.app"}, std::nullopt),
              "error: Alacritty is not a supported terminal (Terminal, iTerm, Ghostty, Warp)");
    // A terminal emulator that cannot be started: the launch failure, never the bare errno.
    sim.processes.failNextSpawn("/usr/bin/xterm",
                                platform::LaunchError{2, "No such file or directory"});
    EXPECT_EQ(open(terminal, std::nullopt),
              "error: The application “XTerm” can’t be opened: No such file or directory");
}

}  // namespace
}  // namespace orvane
