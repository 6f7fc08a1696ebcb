#pragma once

#include <optional>
#include <string>

namespace orvane {

/// Which platform backend the program runs on.
enum class Backend { sim, x11, null };

/// The backend the command line asks for, and what the simulated one starts with.
struct BackendChoice {
    /// Absent: the default backend (`defaultBackend`).
    std::optional<Backend> asked;
    /// How many displays the simulated desktop starts with ("--sim-displays", sim only).
    int simDisplays = 1;

    bool operator==(const BackendChoice&) const = default;

    /// The backend used when none is asked for: x11 when DISPLAY is set, else null. The
    /// program falls back to null when that X server cannot be reached.
    static Backend defaultBackend(bool displaySet) {
        return displaySet ? Backend::x11 : Backend::null;
    }
    static std::optional<Backend> backendNamed(const std::string& name) {
        if (name == "sim") return Backend::sim;
        if (name == "x11") return Backend::x11;
        if (name == "null") return Backend::null;
        return std::nullopt;
    }
};

}  // namespace orvane
