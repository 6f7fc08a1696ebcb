#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

/// The texts the window opener hands to other programs (argument lists, deep links) and the
/// messages it makes of their failures. Pure, so every rule is tested without running
/// anything. There is no AppleScript and no `open` here: a browser's or terminal's new
/// window is its desktop entry run with these arguments, and a scripted terminal is the
/// user's terminal emulator started in the folder with the command after "-e".
struct OpenerScripts {
    /// How long one outside program may run before it is ended.
    static constexpr double runTimeLimitSeconds = 30;
    /// The shell of a command when $SHELL is not set.
    static constexpr const char* defaultShell = "/bin/sh";

    /// The options that show `address` in a new window of a browser driven by its command
    /// line; none for other browsers. The address goes after "--" where the browser takes
    /// that as the end of its switches.
    static std::optional<std::vector<std::string>> browserArguments(std::string_view bundleID,
                                                                    std::string_view address);
    /// `shell` running `command` as a login shell, then staying open as one: what a
    /// terminal's "-e" is given.
    static std::vector<std::string> shellCommand(std::string_view command, std::string_view shell);
    /// The options of a terminal emulator's new window running `command` when given
    /// ("-e" and the shell command).
    static std::vector<std::string> terminalArguments(const std::optional<std::string>& command,
                                                      std::string_view shell);
    static std::vector<std::string> ghosttyArguments(std::string_view folder,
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
    /// An application that could not be started, in the workspace's words.
    static std::string launchFailed(std::string_view applicationPath, std::string_view reason);
    static std::string unsupportedTerminal(std::string_view bundlePath);
};

}  // namespace orvane
