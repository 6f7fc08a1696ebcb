#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

/// The texts the window opener hands to other programs (AppleScript sources, shell lines,
/// argument lists, deep links) and the messages it makes of their failures. Pure, so every
/// quoting rule is tested without running anything.
struct OpenerScripts {
    static constexpr const char* osascriptPath = "/usr/bin/osascript";
    static constexpr const char* openPath = "/usr/bin/open";
    /// How long one outside program may run before it is ended.
    static constexpr double runTimeLimitSeconds = 30;

    static constexpr const char* automationRefused =
        "Tindra is not allowed to control this app: System Settings \u203A Privacy & Security "
        "\u203A Automation \u203A Tindra";

    /// An AppleScript text literal: backslashes doubled, then double quotes escaped, between
    /// double quotes.
    static std::string appleScriptLiteral(std::string_view text);
    /// A shell word in single quotes, each single quote inside written as '\''.
    static std::string shellQuoted(std::string_view text);
    /// "cd '<folder>'", then " && " and the command unchanged when there is one.
    static std::string shellLine(std::string_view folder,
                                 const std::optional<std::string>& command);

    /// The script that opens a terminal window running `line`: a new window when the terminal
    /// runs, else its first window once it has one (up to 50 waits of 0.1 s).
    static std::string newWindowScript(std::string_view bundleID, std::string_view line,
                                       std::string_view runInFirst, std::string_view runInNew);
    static std::string terminalScript(std::string_view line);
    static std::string iTermScript(std::string_view line);
    static std::string safariScript(std::string_view address);

    /// The arguments of `open` that show `address` in a new window of a browser driven by its
    /// command line; none for other browsers. The address goes after "--" where the browser
    /// takes that as the end of its switches.
    static std::optional<std::vector<std::string>> browserArguments(std::string_view bundleID,
                                                                    std::string_view bundlePath,
                                                                    std::string_view address);
    static std::vector<std::string> ghosttyArguments(std::string_view bundlePath,
                                                     std::string_view folder,
                                                     const std::optional<std::string>& command,
                                                     std::string_view shell);
    /// Warp's new-window deep link with the folder as its "path" query value.
    static std::string warpNewWindowLink(std::string_view folder);
    static std::optional<std::string> warpNote(const std::optional<std::string>& command);

    /// The last path component without its extension ("Safari" for ".../Safari.app").
    static std::string bundleName(std::string_view path);
    /// The message of a program that exited with `status`: its standard error trimmed, or
    /// "<file name> failed (<status>)" when that is empty.
    static std::string runFailure(std::string_view programPath, std::string_view standardError,
                                  int status);
    static std::string runTimedOut(std::string_view programPath);
    /// osascript's refusal by the Automation privacy setting becomes `automationRefused`.
    static std::string appleScriptFailure(std::string message);
    static std::string unsupportedTerminal(std::string_view bundlePath);
};

}  // namespace orvane
