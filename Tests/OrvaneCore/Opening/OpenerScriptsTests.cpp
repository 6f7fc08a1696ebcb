#include <gtest/gtest.h>

#include "Opening/OpenerScripts.h"

namespace orvane {
namespace {

using Args = std::vector<std::string>;

TEST(OpenerScripts, QuotesForAppleScriptAndTheShell) {
    // Backslashes are doubled before quotes are escaped, so an escape is never doubled.
    EXPECT_EQ(OpenerScripts::appleScriptLiteral(R"(a"b\c)"), R"("a\"b\\c")");
    EXPECT_EQ(OpenerScripts::appleScriptLiteral(R"(\")"), R"("\\\"")");
    EXPECT_EQ(OpenerScripts::shellQuoted("it's"), R"('it'\''s')");
    EXPECT_EQ(OpenerScripts::shellLine("/tmp/it's", std::string("make && echo \"ok\"")),
              R"(cd '/tmp/it'\''s' && make && echo "ok")");
    EXPECT_EQ(OpenerScripts::shellLine("/tmp", std::nullopt), "cd '/tmp'");
}

TEST(OpenerScripts, TerminalScriptIsExact) {
    EXPECT_EQ(OpenerScripts::terminalScript(R"(cd '/a "b"' && ls \)"),
              "set cmd to \"cd '/a \\\"b\\\"' && ls \\\\\"\n"
              "if application id \"com.apple.Terminal\" is running then\n"
              "    tell application id \"com.apple.Terminal\"\n"
              "        do script cmd\n"
              "        activate\n"
              "    end tell\n"
              "else\n"
              "    tell application id \"com.apple.Terminal\"\n"
              "        activate\n"
              "        repeat 50 times\n"
              "            if (count of windows) > 0 then exit repeat\n"
              "            delay 0.1\n"
              "        end repeat\n"
              "        if (count of windows) > 0 then\n"
              "            do script cmd in window 1\n"
              "        else\n"
              "            do script cmd\n"
              "        end if\n"
              "    end tell\n"
              "end if");
}

TEST(OpenerScripts, ITermScriptPutsItsStatementsInTheirPlaces) {
    std::string script = OpenerScripts::iTermScript("cd '/'");
    EXPECT_EQ(script.substr(0, script.find('\n')), "set cmd to \"cd '/'\"");
    EXPECT_NE(script.find("    tell application id \"com.googlecode.iterm2\"\n        tell current "
                          "session of (create window with default profile) to write text cmd\n"),
              std::string::npos);
    EXPECT_NE(script.find("        if (count of windows) > 0 then\n            tell current "
                          "session of current window to write text cmd\n        else\n"),
              std::string::npos);
    EXPECT_EQ(script.back(), 'f');
}

TEST(OpenerScripts, SafariGetsTheAddressIntact) {
    EXPECT_EQ(
        OpenerScripts::safariScript(R"(https://x.org/?q="a\b")"),
        R"(tell application id "com.apple.Safari" to make new document with properties {URL:"https://x.org/?q=\"a\\b\""})");
}

TEST(OpenerScripts, BrowserArgumentLists) {
    const std::string url = "https://example.com/a";
    for (const char* chromium :
         {"com.brave.Browser", "com.google.Chrome", "org.chromium.Chromium",
          "com.microsoft.edgemac", "com.vivaldi.Vivaldi", "com.operasoftware.Opera"}) {
        EXPECT_EQ(OpenerScripts::browserArguments(chromium, "/Applications/B.app", url),
                  (Args{"-na", "/Applications/B.app", "--args", "--new-window", "--", url}))
            << chromium;
    }
    EXPECT_EQ(OpenerScripts::browserArguments("org.mozilla.firefox", "/F.app", url),
              (Args{"-na", "/F.app", "--args", "-new-window", url}));
    EXPECT_EQ(OpenerScripts::browserArguments("com.apple.Safari", "/S.app", url), std::nullopt);
    EXPECT_EQ(OpenerScripts::browserArguments("com.google.chrome", "/C.app", url), std::nullopt);
}

TEST(OpenerScripts, GhosttyAndWarp) {
    EXPECT_EQ(OpenerScripts::ghosttyArguments("/G.app", "/tmp/a b", std::nullopt, "/bin/zsh"),
              (Args{"-na", "/G.app", "--args", "--working-directory=/tmp/a b"}));
    EXPECT_EQ(OpenerScripts::ghosttyArguments("/G.app", "/tmp", std::string("make"), "/bin/bash"),
              (Args{"-na", "/G.app", "--args", "--working-directory=/tmp", "-e", "/bin/bash", "-lc",
                    "make; exec /bin/bash -l"}));
    EXPECT_EQ(OpenerScripts::warpNewWindowLink("/Users/me/my dir&x=1"),
              "warp://action/new_window?path=/Users/me/my%20dir%26x%3D1");
    EXPECT_EQ(OpenerScripts::warpNote(std::nullopt), std::nullopt);
    EXPECT_EQ(OpenerScripts::warpNote(std::string("ls")),
              "Warp cannot start a command in a new window; run `ls` there");
}

TEST(OpenerScripts, FailureMessages) {
    EXPECT_EQ(OpenerScripts::runFailure("/usr/bin/osascript", " \n", 1), "osascript failed (1)");
    EXPECT_EQ(OpenerScripts::runFailure("/usr/bin/open", "\n  no such app \n", 2), "no such app");
    EXPECT_EQ(OpenerScripts::runFailure("/usr/bin/open", "bad \xFF byte", 2), "bad \uFFFD byte");
    EXPECT_EQ(OpenerScripts::runTimedOut("/usr/bin/osascript"),
              "osascript did not finish within 30 s and was stopped");
    EXPECT_EQ(OpenerScripts::appleScriptFailure("execution error: Not authorized to send Apple "
                                                "events to Terminal. (-1743)"),
              OpenerScripts::automationRefused);
    EXPECT_EQ(OpenerScripts::appleScriptFailure("syntax error"), "syntax error");
    EXPECT_EQ(std::string(OpenerScripts::automationRefused),
              "Tindra is not allowed to control this app: System Settings › Privacy & Security › "
              "Automation › Tindra");
    EXPECT_EQ(OpenerScripts::unsupportedTerminal("/Applications/Alacritty.app"),
              "Alacritty is not a supported terminal (Terminal, iTerm, Ghostty, Warp)");
    EXPECT_EQ(OpenerScripts::bundleName("/Applications/Google Chrome.app"), "Google Chrome");
}

}  // namespace
}  // namespace orvane
