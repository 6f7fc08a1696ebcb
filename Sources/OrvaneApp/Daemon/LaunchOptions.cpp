/*
 * Turns the command line into settings, then into either an immediate exit or the configuration
 * the daemon starts with. Parsing walks the arguments once for options with values and simple
 * switches, then searches the whole list for those that depend on the rest of the line. Problems
 * are recorded in fields instead of being reported during parsing. The caller therefore asks for
 * the immediate exit first and builds the configuration only when there is none.
 */
#include "Daemon/LaunchOptions.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "Protocol/OrvanePaths.h"

namespace orvane {

namespace {

bool contains(const std::vector<std::string>& arguments, const std::string& flag) {
    return std::find(arguments.begin(), arguments.end(), flag) != arguments.end();
}

/// The options read apart from the loop, and those whose value is missing.
bool isKnownFlag(const std::string& argument) {
    // An option listed here is not reported as unknown when it reaches the end of the loop's
    // chain: "--paused" because it is read later, "--socket" as the last argument because it has
    // no value.
    for (const char* flag : {"--paused", "--resume-management", "--socket", "--data-dir",
                             "--backend", "--sim-displays"})
        if (argument == flag) return true;
    return false;
}

}  // namespace

DaemonConfiguration LaunchOptions::configuration() const {
    // The members are filled by position, so this order must match the fields of
    // DaemonConfiguration.
    DaemonConfiguration configuration{
        socketPath.value_or(OrvanePaths::defaultSocketPath()),
        dataDir ? std::filesystem::path(*dataDir) : OrvanePaths::defaultDataDir(), headless,
        resumeManagement};
    // Voice's release gates: this port behaves as 26.0, so none of its voice is held back.
    configuration.systemVersion = SystemVersion{26, 0};
    return configuration;
}

std::string LaunchOptions::usage() {
    return "Usage: Orvane [OPTION]...\n"
           "Tindra keeps the windows of the desktop in tiled workspaces and answers requests on "
           "its socket.\n"
           "\n"
           "  --socket PATH          answer on the socket PATH (default: $ORVANE_SOCKET, else\n"
           "                         orvane.sock in the data folder)\n"
           "  --data-dir DIR         keep the session and saved workspaces in DIR (default:\n"
           "                         $ORVANE_DATA_DIR, else orvane in $XDG_DATA_HOME or\n"
           "                         ~/.local/share)\n"
           "  --headless             run without the interface: no panels, keys or voice\n"
           "  --backend NAME         the desktop to manage: x11, sim or null (default: x11\n"
           "                         when DISPLAY is set, else null)\n"
           "  --sim-displays N       start the simulated desktop with N displays (0 to 16)\n"
           "  --export-showcase DIR  write the showcase's pictures to DIR and exit\n"
           "  --paused               start paused, with only the menu that resumes\n"
           "  --resume-management    take over from a paused instance\n"
           "  -h, --help             show this help and exit\n"
           "      --version          show the version and exit\n";
}

int LaunchOptions::Exit::write() const {
    std::fwrite(standardOutput.data(), 1, standardOutput.size(), stdout);
    // Flushed before standard error is written, so the two texts keep their order when both
    // streams go to the same terminal.
    std::fflush(stdout);
    std::fwrite(standardError.data(), 1, standardError.size(), stderr);
    std::fflush(stderr);
    return status;
}

// The first match wins, so "--help --bogus" ends with status 2 and not with the plain help.
std::optional<LaunchOptions::Exit> LaunchOptions::immediateExit() const {
    if (unknownOption)
        return Exit{2, "", "Orvane: unrecognized option '" + *unknownOption + "'\n" + usage()};
    if (help) return Exit{0, usage(), ""};
    if (version) return Exit{0, "Orvane (Tindra) " + OrvanePaths::appVersion() + "\n", ""};
    if (unknownBackend)
        return Exit{1, "",
                    "ORVANE_ERROR unknown backend \"" + *unknownBackend +
                        "\" (this build has: sim, x11, null)\n"};
    return std::nullopt;
}

LaunchOptions LaunchOptions::parse(const std::vector<std::string>& arguments) {
    LaunchOptions options;
    // Starts at 1 to step over the program path.
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Only the presence of a next argument counts; it is taken as the value as it stands, even
        // with a leading "-".
        bool hasValue = i + 1 < arguments.size();
        if (argument == "--export-showcase") {
            // Read below, wherever it stands; its folder is no option of its own.
            if (hasValue) ++i;
        } else if (argument == "--socket" && hasValue) {
            options.socketPath = arguments[++i];
        } else if (argument == "--data-dir" && hasValue) {
            options.dataDir = arguments[++i];
        } else if (argument == "--backend" && hasValue) {
            const std::string& name = arguments[++i];
            // The last "--backend" decides. A known name also clears an unknown one given earlier,
            // so "--backend foo --backend sim" starts the simulated desktop without an error.
            options.backend.asked = BackendChoice::backendNamed(name);
            options.unknownBackend =
                options.backend.asked ? std::nullopt : std::optional<std::string>(name);
        } else if (argument == "--sim-displays" && hasValue) {
            const std::string& text = arguments[++i];
            int count = 0;
            auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
            // The whole text must be a number in range. "4" is taken; "4x" stops early at the "x",
            // "-1" and "17" fall outside 0 to 16, and a number too large for an int gives an
            // error. A refused text is ignored and leaves any earlier count in place.
            if (error == std::errc() && end == text.data() + text.size() && count >= 0 &&
                count <= 16) {
                options.backend.simDisplays = count;
            }
        } else if (argument == "--headless") {
            options.headless = true;
        } else if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else if (argument == "--version") {
            options.version = true;
        } else if (argument == "--" || isKnownFlag(argument)) {
            // Read below; a value option given last is ignored.
        } else if (argument.size() > 1 && argument.front() == '-' && !options.unknownOption) {
            // Only the first unknown option is kept. A lone "-" and words without a dash do not
            // get here and are skipped.
            options.unknownOption = argument;
        }
    }
    // The program path counts too: an export is asked for wherever the flag stands.
    auto showcase = std::find(arguments.begin(), arguments.end(), "--export-showcase");
    // The search stops at the first occurrence, so of two export folders the first is used, while
    // a repeated "--socket" keeps the last. As the last argument the flag has no folder and asks
    // for no export.
    if (showcase != arguments.end() && showcase + 1 != arguments.end())
        options.exportShowcase = *(showcase + 1);
    // Decided after the loop because "--headless" may stand anywhere: "--paused --headless" must
    // leave `paused` false just as the reverse order does.
    if (!options.headless) {
        options.paused = contains(arguments, "--paused");
        options.resumeManagement = contains(arguments, "--resume-management");
    }
    return options;
}

}  // namespace orvane
