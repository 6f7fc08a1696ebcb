#include "Opening/OpenerScripts.h"

#include "Opening/KnownBundles.h"
#include "Support/UnicodeText.h"

namespace orvane {

namespace {

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
}

std::string fileName(std::string_view path) {
    std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

std::string OpenerScripts::appleScriptLiteral(std::string_view text) {
    std::string escaped(text);
    replaceAll(escaped, "\\", "\\\\");
    replaceAll(escaped, "\"", "\\\"");
    return "\"" + escaped + "\"";
}

std::string OpenerScripts::shellQuoted(std::string_view text) {
    std::string quoted(text);
    replaceAll(quoted, "'", "'\\''");
    return "'" + quoted + "'";
}

std::string OpenerScripts::shellLine(std::string_view folder,
                                     const std::optional<std::string>& command) {
    std::string line = "cd " + shellQuoted(folder);
    if (command) line += " && " + *command;
    return line;
}

std::string OpenerScripts::newWindowScript(std::string_view bundleID, std::string_view line,
                                           std::string_view runInFirst, std::string_view runInNew) {
    const std::string app(bundleID), first(runInFirst), fresh(runInNew);
    return "set cmd to " + appleScriptLiteral(line) + "\n" + "if application id \"" + app +
           "\" is running then\n" + "    tell application id \"" + app + "\"\n" + "        " +
           fresh + "\n" + "        activate\n" + "    end tell\n" + "else\n" +
           "    tell application id \"" + app + "\"\n" + "        activate\n" +
           "        repeat 50 times\n" +
           "            if (count of windows) > 0 then exit repeat\n" + "            delay 0.1\n" +
           "        end repeat\n" + "        if (count of windows) > 0 then\n" + "            " +
           first + "\n" + "        else\n" + "            " + fresh + "\n" + "        end if\n" +
           "    end tell\n" + "end if";
}

std::string OpenerScripts::terminalScript(std::string_view line) {
    return newWindowScript(KnownBundles::terminal, line, "do script cmd in window 1",
                           "do script cmd");
}

std::string OpenerScripts::iTermScript(std::string_view line) {
    return newWindowScript(KnownBundles::iTerm, line,
                           "tell current session of current window to write text cmd",
                           "tell current session of (create window with default profile) to "
                           "write text cmd");
}

std::string OpenerScripts::safariScript(std::string_view address) {
    return std::string("tell application id \"") + KnownBundles::safari +
           "\" to make new document with properties {URL:" + appleScriptLiteral(address) + "}";
}

std::optional<std::vector<std::string>> OpenerScripts::browserArguments(std::string_view bundleID,
                                                                        std::string_view bundlePath,
                                                                        std::string_view address) {
    const std::string path(bundlePath), url(address);
    if (KnownBundles::chromiumBrowsers().contains(std::string(bundleID)))
        return std::vector<std::string>{"-na", path, "--args", "--new-window", "--", url};
    if (bundleID == KnownBundles::firefox)
        return std::vector<std::string>{"-na", path, "--args", "-new-window", url};
    return std::nullopt;
}

std::vector<std::string> OpenerScripts::ghosttyArguments(std::string_view bundlePath,
                                                         std::string_view folder,
                                                         const std::optional<std::string>& command,
                                                         std::string_view shell) {
    std::vector<std::string> arguments{"-na", std::string(bundlePath), "--args",
                                       "--working-directory=" + std::string(folder)};
    if (command) {
        const std::string program(shell);
        arguments.insert(arguments.end(),
                         {"-e", program, "-lc", *command + "; exec " + program + " -l"});
    }
    return arguments;
}

std::string OpenerScripts::warpNewWindowLink(std::string_view folder) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string link = "warp://action/new_window?path=";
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
    if (std::size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

std::string OpenerScripts::runFailure(std::string_view programPath, std::string_view standardError,
                                      int status) {
    std::string text = UnicodeText::trimmingWhitespace(UnicodeText::validUTF8(standardError));
    if (!text.empty()) return text;
    return fileName(programPath) + " failed (" + std::to_string(status) + ")";
}

std::string OpenerScripts::runTimedOut(std::string_view programPath) {
    return fileName(programPath) + " did not finish within 30 s and was stopped";
}

std::string OpenerScripts::appleScriptFailure(std::string message) {
    if (message.find("-1743") != std::string::npos ||
        message.find("Not authorized") != std::string::npos)
        return automationRefused;
    return message;
}

std::string OpenerScripts::unsupportedTerminal(std::string_view bundlePath) {
    return bundleName(bundlePath) + " is not a supported terminal (Terminal, iTerm, Ghostty, Warp)";
}

}  // namespace orvane
