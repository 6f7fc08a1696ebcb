#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orvane {

/// Which platform backend the program runs on.
enum class Backend { sim, x11, null };

/// The command line of the `Orvane` program. Unknown arguments are ignored, and so is an
/// option that takes a value when it is the last argument.
struct LaunchOptions {
    std::optional<std::string> socketPath;
    std::optional<std::string> dataDir;
    bool headless = false;
    /// Only when not headless: a headless daemon never hands itself to the paused menu.
    bool paused = false;
    /// Only when not headless.
    bool resumeManagement = false;
    std::optional<std::string> exportShowcase;
    /// Absent: the default backend (`defaultBackend`).
    std::optional<Backend> backend;
    /// The value of "--backend" when it names no backend this build has.
    std::optional<std::string> unknownBackend;
    /// How many displays the simulated desktop starts with ("--sim-displays", sim only).
    int simDisplays = 1;

    bool operator==(const LaunchOptions&) const = default;

    /// `arguments` starts with the program path.
    static LaunchOptions parse(const std::vector<std::string>& arguments);
    /// The backend used when none is asked for: x11 when DISPLAY is set, else null. The
    /// program falls back to null when that X server cannot be reached.
    static Backend defaultBackend(bool displaySet);
    static std::optional<Backend> backendNamed(const std::string& name);
};

}  // namespace orvane
