/*
 * Pins how a command line turns into LaunchOptions and which options end the program before it
 * starts. The first test parses a table of argument lists and compares each result with a whole
 * expected value, so a field set by mistake fails just like a missing one. The second sends the
 * parsed options on through immediateExit to fix the order of precedence and the exact code and
 * texts. The last covers the choice of a backend when none is asked for.
 */
#include <gtest/gtest.h>

#include "Daemon/LaunchOptions.h"

namespace orvane {
namespace {

struct CommandLineCase {
    const char* name;
    std::vector<std::string> arguments;  // after the program path
    LaunchOptions expected;
};

// Starts from default options, so a case names just the fields its arguments change and the
// comparison still covers the defaults.
LaunchOptions with(std::function<void(LaunchOptions&)> change) {
    LaunchOptions options;
    change(options);
    return options;
}

TEST(LaunchOptionsTest, ReadsTheCommandLine) {
    const std::vector<CommandLineCase> cases = {
        {"nothing", {}, {}},
        {"socket and data directory",
         {"--socket", "/tmp/a.sock", "--data-dir", "/tmp/d"},
         with([](auto& o) {
             o.socketPath = "/tmp/a.sock";
             o.dataDir = "/tmp/d";
         })},
        {"a value option given last is ignored", {"--headless", "--socket"}, with([](auto& o) {
             // The trailing --socket has no value to take and is dropped, while the --headless
             // read before it still counts.
             o.headless = true;
         })},
        {"data directory given last is ignored", {"--data-dir"}, {}},
        {"headless wins over paused and resume",
         {"--paused", "--headless", "--resume-management"},
         with([](auto& o) { o.headless = true; })},
        {"paused and resume without headless",
         {"--paused", "--resume-management"},
         with([](auto& o) {
             o.paused = true;
             o.resumeManagement = true;
         })},
        {"export without a value is ignored",
         {"--headless", "--export-showcase"},
         with([](auto& o) { o.headless = true; })},
        {"export with a folder", {"--export-showcase", "/tmp/show"}, with([](auto& o) {
             o.exportShowcase = "/tmp/show";
         })},
        {"the socket's value is taken even when it looks like a flag",
         {"--socket", "--headless"},
         with([](auto& o) { o.socketPath = "--headless"; })},
        {"the first unknown option is kept for the error",
         {"x", "--frobnicate", "-v", "--headless"},
         with([](auto& o) {
             // Of --frobnicate and -v the earlier is kept. Parsing goes on after it, which is why
             // the later --headless still shows, and "x" is passed over because it has no dash.
             o.unknownOption = "--frobnicate";
             o.headless = true;
         })},
        {"arguments that are no options are skipped", {"x", "-", "--"}, {}},
        {"help and version", {"--version", "-h"}, with([](auto& o) {
             o.help = true;
             o.version = true;
         })},
        {"the showcase's folder is no option", {"--export-showcase", "--help"}, with([](auto& o) {
             // The value is taken unread, so help stays false here.
             o.exportShowcase = "--help";
         })},
        {"a value option given last is no unknown option",
         {"--paused", "--sim-displays"},
         with([](auto& o) { o.paused = true; })},
        {"backends", {"--backend", "sim", "--sim-displays", "2"}, with([](auto& o) {
             o.backend.asked = Backend::sim;
             o.backend.simDisplays = 2;
         })},
        {"an unknown backend is kept for the error", {"--backend", "wayland"}, with([](auto& o) {
             // The asked backend stays at its default. The bad name is kept apart so that
             // immediateExit can quote it.
             o.unknownBackend = "wayland";
         })},
        {"a display count that is no count stays 1", {"--sim-displays", "2x"}, {}},
    };
    for (const auto& testCase : cases) {
        // The program path comes first, as in argv, and the case's own arguments follow it.
        std::vector<std::string> arguments = {"/usr/bin/Orvane"};
        arguments.insert(arguments.end(), testCase.arguments.begin(), testCase.arguments.end());
        EXPECT_EQ(LaunchOptions::parse(arguments), testCase.expected) << testCase.name;
    }
}

TEST(LaunchOptionsTest, AnUnknownOptionWinsOverHelpWhichWinsOverVersionThenAnUnknownBackend) {
    auto exitOf = [](std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "/usr/bin/Orvane");
        return LaunchOptions::parse(arguments).immediateExit();
    };
    // No value means that the program goes on to start.
    EXPECT_EQ(exitOf({"--headless"}), std::nullopt);
    EXPECT_EQ(exitOf({"--version", "--help"}),
              (LaunchOptions::Exit{0, LaunchOptions::usage(), ""}));
    // An error exits with 2 and carries the usage in the third field, after the message, whereas
    // help exits with 0 and carries it in the second.
    EXPECT_EQ(exitOf({"--help", "--bogus"}),
              (LaunchOptions::Exit{
                  2, "", "Orvane: unrecognized option '--bogus'\n" + LaunchOptions::usage()}));
    EXPECT_EQ(exitOf({"--help", "--backend", "wayland"}),
              (LaunchOptions::Exit{0, LaunchOptions::usage(), ""}));
    EXPECT_EQ(
        exitOf({"--backend", "wayland"}),
        (LaunchOptions::Exit{
            1, "", "ORVANE_ERROR unknown backend \"wayland\" (this build has: sim, x11, null)\n"}));
}

TEST(LaunchOptionsTest, DefaultBackendIsX11OnlyWithADisplay) {
    EXPECT_EQ(BackendChoice::defaultBackend(true), Backend::x11);
    EXPECT_EQ(BackendChoice::defaultBackend(false), Backend::null);
    EXPECT_EQ(BackendChoice::backendNamed("x11"), Backend::x11);
}

}  // namespace
}  // namespace orvane
