/*
 * Pins the exact arguments, links and messages used to open browsers and terminals. Browsers are
 * chosen by identifier and get one of two argument forms or none, terminal commands are wrapped in
 * a login shell, and Warp gets a link plus a note in place of a command. Failures turn program
 * output, exit codes and paths into one readable line.
 */
#include <gtest/gtest.h>

#include "Opening/OpenerScripts.h"

namespace orvane {
namespace {

using Args = std::vector<std::string>;

TEST(OpenerScripts, BrowserArgumentLists) {
    const std::string url = "https://example.com/a";
    for (const char* chromium : {"com.brave.Browser", "com.google.Chrome", "org.chromium.Chromium",
                                 "com.microsoft.edgemac", "chromium", "google-chrome",
                                 "brave-browser", "microsoft-edge", "vivaldi-stable"}) {
        // The "--" ends the options, so a URL that starts with a dash is not read as one.
        EXPECT_EQ(OpenerScripts::browserArguments(chromium, url), (Args{"--new-window", "--", url}))
            << chromium;
    }
    for (const char* firefox : {"org.mozilla.firefox", "firefox", "firefox-esr"})
        EXPECT_EQ(OpenerScripts::browserArguments(firefox, url), (Args{"-new-window", url}))
            << firefox;
    EXPECT_EQ(OpenerScripts::browserArguments("com.apple.Safari", url), std::nullopt);
    // Identifiers are matched with their case: "Chrome" is known, "chrome" is not.
    EXPECT_EQ(OpenerScripts::browserArguments("com.google.chrome", url), std::nullopt);
}

TEST(OpenerScripts, TerminalsGhosttyAndWarp) {
    EXPECT_EQ(OpenerScripts::terminalArguments(std::nullopt, "/bin/sh"), Args{});
    // The trailing exec replaces the finished command's shell with a login shell, so the window
    // stays open. The command is a single argument, so its quotes need no escaping.
    EXPECT_EQ(OpenerScripts::terminalArguments(std::string("make && echo 'ok'"), "/bin/bash"),
              (Args{"-e", "/bin/bash", "-lc", "make && echo 'ok'; exec /bin/bash -l"}));
    EXPECT_EQ(OpenerScripts::ghosttyArguments("/tmp/a b", std::nullopt, "/bin/zsh"),
              (Args{"--working-directory=/tmp/a b"}));
    EXPECT_EQ(
        OpenerScripts::ghosttyArguments("/tmp", std::string("make"), "/bin/bash"),
        (Args{"--working-directory=/tmp", "-e", "/bin/bash", "-lc", "make; exec /bin/bash -l"}));
    // Slashes stay, but "&" and "=" are escaped; a bare "&" would end the path and begin another
    // query parameter.
    EXPECT_EQ(OpenerScripts::warpNewWindowLink("/Users/me/my dir&x=1"),
              "warp://action/new_window?path=/Users/me/my%20dir%26x%3D1");
    EXPECT_EQ(OpenerScripts::warpNote(std::nullopt), std::nullopt);
    EXPECT_EQ(OpenerScripts::warpNote(std::string("ls")),
              "Warp cannot start a command in a new window; run `ls` there");
}

TEST(OpenerScripts, FailureMessages) {
    // Output that is blank after trimming falls back to the program's name and exit code.
    EXPECT_EQ(OpenerScripts::runFailure("/usr/bin/xdg-open", " \n", 1), "xdg-open failed (1)");
    EXPECT_EQ(OpenerScripts::runFailure("/usr/bin/x", "\n  no such app \n", 2), "no such app");
    // The byte FF is never valid UTF-8, so it becomes U+FFFD and the message stays valid text.
    EXPECT_EQ(OpenerScripts::runFailure("/usr/bin/x", "bad \xFF byte", 2), "bad \uFFFD byte");
    EXPECT_EQ(OpenerScripts::runTimedOut("/usr/bin/xdg-open"),
              "xdg-open did not finish within 30 s and was stopped");
    EXPECT_EQ(OpenerScripts::launchFailed("/usr/bin/x-terminal-emulator", "Permission denied"),
              "The application “x-terminal-emulator” can’t be opened: Permission denied");
    EXPECT_EQ(OpenerScripts::unsupportedTerminal("/usr/share/applications/Alacritty.desktop"),
              "Alacritty is not a supported terminal (Terminal, iTerm, Ghostty, Warp)");
    EXPECT_EQ(OpenerScripts::bundleName("/Applications/Google Chrome.app"), "Google Chrome");
}

}  // namespace
}  // namespace orvane
