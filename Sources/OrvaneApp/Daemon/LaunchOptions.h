#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Backends/BackendChoice.h"
#include "Daemon/DaemonConfiguration.h"

namespace orvane {

/// The command line of the `Orvane` program. An option that takes a value is ignored when
/// it is the last argument; an argument that is no option (no leading "-") is skipped.
struct LaunchOptions {
    std::optional<std::string> socketPath;
    std::optional<std::string> dataDir;
    bool headless = false;
    /// Only when not headless: a headless daemon never hands itself to the paused menu.
    bool paused = false;
    /// Only when not headless.
    bool resumeManagement = false;
    std::optional<std::string> exportShowcase;
    BackendChoice backend;
    /// The value of "--backend" when it names no backend this build has.
    std::optional<std::string> unknownBackend;
    /// "--help" (or "-h") and "--version": answered without starting anything.
    bool help = false;
    bool version = false;
    /// The first option this program does not know.
    std::optional<std::string> unknownOption;

    bool operator==(const LaunchOptions&) const = default;

    /// What the program does instead of starting, as command-line programs here do.
    struct Exit {
        int status = 0;
        std::string standardOutput;
        std::string standardError;
        bool operator==(const Exit&) const = default;
        /// Writes both texts to the process's streams; gives the status.
        int write() const;
    };
    /// For an unknown option, the usage on standard error and status 2 (whatever else the
    /// line asks); else for "--help" the usage and for "--version" the version, on standard
    /// output with status 0; else for an unknown backend the error line and status 1; none
    /// when the program is to start.
    std::optional<Exit> immediateExit() const;
    /// The text "--help" prints.
    static std::string usage();

    /// `arguments` starts with the program path.
    static LaunchOptions parse(const std::vector<std::string>& arguments);

    /// The daemon's start as asked: the socket and the data folder as given, else the
    /// defaults; the release this port behaves as.
    DaemonConfiguration configuration() const;
};

}  // namespace orvane
