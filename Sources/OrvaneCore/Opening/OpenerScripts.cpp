/*
 * Builds argument lists, a deep link and failure messages as plain values; nothing is started
 * here. The terminal lists are layered: the shell command is wrapped by the "-e" options, and
 * those follow Ghostty's folder option, so a change to the shell command reaches both. The
 * messages shorten program and application paths to their last component.
 */
#include "Opening/OpenerScripts.h"

#include "Opening/KnownBundles.h"
#include "Support/UnicodeText.h"

namespace orvane {

namespace {

std::string fileName(std::string_view path) {
    std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

std::optional<std::vector<std::string>> OpenerScripts::browserArguments(std::string_view bundleID,
                                                                        std::string_view address) {
    const std::string id(bundleID), url(address);
    // The identifier must equal a table entry exactly, case included. The address is an element of
    // its own in the list, so it needs no quoting.
    if (KnownBundles::chromiumBrowsers().contains(id))
        return std::vector<std::string>{"--new-window", "--", url};
    if (KnownBundles::firefoxBrowsers().contains(id))
        return std::vector<std::string>{"-new-window", url};
    return std::nullopt;
}

std::vector<std::string> OpenerScripts::shellCommand(std::string_view command,
                                                     std::string_view shell) {
    const std::string program(shell);
    // The semicolon lets the second part run whether or not the command succeeds, and exec
    // replaces the first shell instead of nesting another. With "make" and "/bin/sh" the script is
    // "make; exec /bin/sh -l".
    return {program, "-lc", std::string(command) + "; exec " + program + " -l"};
}

std::vector<std::string> OpenerScripts::terminalArguments(const std::optional<std::string>& command,
                                                          std::string_view shell) {
    std::vector<std::string> arguments;
    // Without a command the list stays empty, so no "-e" is left without something to run.
    if (!command) return arguments;
    arguments.push_back("-e");
    for (auto& word : shellCommand(*command, shell)) arguments.push_back(std::move(word));
    return arguments;
}

std::vector<std::string> OpenerScripts::ghosttyArguments(std::string_view folder,
                                                         const std::optional<std::string>& command,
                                                         std::string_view shell) {
    // Option and folder form one argument, so a folder with spaces stays whole. It comes before
    // "-e", because what follows that belongs to the command.
    std::vector<std::string> arguments{"--working-directory=" + std::string(folder)};
    for (auto& word : terminalArguments(command, shell)) arguments.push_back(std::move(word));
    return arguments;
}

std::string OpenerScripts::warpNewWindowLink(std::string_view folder) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string link = "warp://action/new_window?path=";
    // The bytes are read as unsigned so that those above 127 give valid indexes into the hex
    // digits. Encoding goes byte by byte: a space becomes "%20" and a UTF-8 "é" becomes "%C3%A9",
    // while slashes stay as they are.
    for (unsigned char c : folder) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            link += static_cast<char>(c);
        } else {
            link += '%';
            link += hex[c >> 4];
            link += hex[c & 0xF];
        }
    }
    return link;
}

std::optional<std::string> OpenerScripts::warpNote(const std::optional<std::string>& command) {
    if (!command) return std::nullopt;
    return "Warp cannot start a command in a new window; run `" + *command + "` there";
}

std::string OpenerScripts::bundleName(std::string_view path) {
    std::string name = fileName(path);
    // A dot at the very start is not taken as the start of an extension, so ".hidden" keeps its
    // name instead of becoming empty. Only the last extension goes: "a.b.app" gives "a.b".
    if (std::size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

std::string OpenerScripts::runFailure(std::string_view programPath, std::string_view standardError,
                                      int status) {
    // The output of a program can hold any bytes, so it is made valid UTF-8 before the trimming
    // reads it as text. Output of blanks alone counts as empty and falls through to the status
    // message.
    std::string text = UnicodeText::trimmingWhitespace(UnicodeText::validUTF8(standardError));
    if (!text.empty()) return text;
    return fileName(programPath) + " failed (" + std::to_string(status) + ")";
}

std::string OpenerScripts::runTimedOut(std::string_view programPath) {
    // The 30 is written out here and has to change together with runTimeLimitSeconds.
    return fileName(programPath) + " did not finish within 30 s and was stopped";
}

std::string OpenerScripts::launchFailed(std::string_view applicationPath, std::string_view reason) {
    return "The application \u201C" + bundleName(applicationPath) +
           "\u201D can\u2019t be opened: " + std::string(reason);
}

std::string OpenerScripts::unsupportedTerminal(std::string_view bundlePath) {
    return bundleName(bundlePath) + " is not a supported terminal (Terminal, iTerm, Ghostty, Warp)";
}

}  // namespace orvane
