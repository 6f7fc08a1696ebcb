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
    d.addFolderEntry("/Applications", "Notes.txt");
    runApp("Mail", "com.apple.mail", "/System/Applications/Mail.app");

    struct Case {
        std::string typed;
        std::optional<App> expected;
    };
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

TEST_F(WindowOpenerTest, ARunningMatchWithoutABundleGoesOnAmongBundlesOnly) {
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
    for (const char* name : {"iTerm", "iTerm.app", "iterm2", " ITERM2.APP "})
        EXPECT_EQ(opener.terminal(std::string(name))->bundleID, "com.googlecode.iterm2") << name;
    EXPECT_EQ(opener.terminal(std::string("WaRp"))->bundleID, "dev.warp.Warp-Stable");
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
    auto item = [&](std::optional<std::string> title, int tag, bool enabled = true) {
        return platform::SimMenuItem{std::move(title), enabled, [&pressed, tag] { pressed = tag; }};
    };
    auto press = [&](std::vector<platform::SimMenu> menus, bool newWindow) {
        auto pid = runApp("Browser", "com.example.browser", "/Applications/Browser.app", menus);
        App app{"com.example.browser", "/Applications/Browser.app"};
        pressed = -1;
        bool result =
            newWindow ? opener.pressNewWindowMenuItem(app) : opener.pressNewDocumentMenuItem(app);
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
    EXPECT_EQ(press({M{"Apple", {}}, M{"File", {item("New Tab", 1), item("New Document…", 2)}},
                     M{"Edit", {item("New", 3)}}},
                    false),
              (std::pair{true, 2}));
    EXPECT_FALSE(opener.pressNewWindowMenuItem(App{"com.not.running", "/X.app"}));
}

TEST_F(WindowOpenerTest, WindowVisibilityCoversLayerZeroWindowsOfEveryProcess) {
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

TEST_F(WindowOpenerTest, BrowsersGetANewWindowEachInTheirOwnWay) {
    const std::string url = "https://example.com/a?b=\"c\"";
    ASSERT_TRUE(opener.open(url, App{"com.google.Chrome", "/Applications/Chrome.app"}).ok());
    ASSERT_TRUE(opener.open(url, App{"org.mozilla.firefox", "/Applications/Firefox.app"}).ok());
    ASSERT_TRUE(opener.open(url, App{"com.apple.Safari", "/Applications/Safari.app"}).ok());
    ASSERT_TRUE(opener.open(url, App{"org.gnome.Epiphany", "/Applications/Web.app"}).ok());
    EXPECT_EQ(
        runs(),
        (std::vector<Args>{
            {"/usr/bin/open", "-na", "/Applications/Chrome.app", "--args", "--new-window", "--",
             url},
            {"/usr/bin/open", "-na", "/Applications/Firefox.app", "--args", "-new-window", url},
            {"/usr/bin/osascript", "-e",
             "tell application id \"com.apple.Safari\" to make new document with "
             "properties {URL:\"https://example.com/a?b=\\\"c\\\"\"}"},
        }));
    auto requests = sim.desktop.openRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, "urls");
    EXPECT_EQ(requests[0].items, Args{url});
    EXPECT_EQ(requests[0].applicationPath, "/Applications/Web.app");
}

TEST_F(WindowOpenerTest, RunFailuresBecomeTheirMessages) {
    App safari{"com.apple.Safari", "/Applications/Safari.app"};
    auto fail = [&](Result<platform::RunOutcome, platform::LaunchError> outcome) {
        sim.processes.scriptRun("/usr/bin/osascript", std::move(outcome));
        auto opened = opener.open("https://example.com", safari);
        return opened.ok() ? std::string("ok") : opened.error().message;
    };
    using platform::ExitStatus;
    using platform::RunOutcome;
    // This platform has no osascript: the start failure's own text.
    EXPECT_EQ(fail(Failure{platform::LaunchError{2, "No such file or directory"}}),
              "No such file or directory");
    EXPECT_EQ(fail(RunOutcome{ExitStatus{false, 1}, " \n", false}), "osascript failed (1)");
    EXPECT_EQ(fail(RunOutcome{ExitStatus{false, 1},
                              "0:5: execution error: Not authorized to send "
                              "Apple events to Safari. (-1743)\n",
                              false}),
              "Tindra is not allowed to control this app: System Settings › Privacy & Security › "
              "Automation › Tindra");
    EXPECT_EQ(fail(RunOutcome{ExitStatus{false, 1}, "  syntax error\n", false}), "syntax error");
    EXPECT_EQ(fail(RunOutcome{ExitStatus{true, 15}, "", true}),
              "osascript did not finish within 30 s and was stopped");
    EXPECT_EQ(fail(RunOutcome{}), "ok");
}

TEST_F(WindowOpenerTest, TerminalsEachInTheirOwnWay) {
    const std::string folder = "/Users/me/it's here";
    auto open = [&](std::string bundleID, std::optional<std::string> command) {
        return opener.openTerminal(App{bundleID, "/Applications/" + bundleID + ".app"}, command,
                                   folder);
    };
    sim.processes.setEnvironment("SHELL", "/bin/fish");
    ASSERT_TRUE(open("com.apple.Terminal", std::string("make")).ok());
    ASSERT_TRUE(open("com.mitchellh.ghostty", std::string("make")).ok());
    auto warp = open("dev.warp.Warp-Stable", std::string("make"));
    ASSERT_TRUE(warp.ok());
    EXPECT_EQ(*warp, "Warp cannot start a command in a new window; run `make` there");
    auto quiet = open("dev.warp.Warp-Stable", std::nullopt);
    ASSERT_TRUE(quiet.ok());
    EXPECT_EQ(*quiet, std::nullopt);
    auto refused = opener.openTerminal(App{"org.alacritty", "/Applications/Alacritty.app"},
                                       std::nullopt, folder);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message,
              "Alacritty is not a supported terminal (Terminal, iTerm, Ghostty, Warp)");

    auto list = runs();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0][0], "/usr/bin/osascript");
    EXPECT_EQ(list[0][2].substr(0, list[0][2].find('\n')),
              R"(set cmd to "cd '/Users/me/it'\\''s here' && make")");
    EXPECT_EQ(list[1], (Args{"/usr/bin/open", "-na", "/Applications/com.mitchellh.ghostty.app",
                             "--args", "--working-directory=" + folder, "-e", "/bin/fish", "-lc",
                             "make; exec /bin/fish -l"}));
    EXPECT_EQ(list[2],
              (Args{"/usr/bin/open", "warp://action/new_window?path=/Users/me/it%27s%20here"}));
}

}  // namespace
}  // namespace orvane
