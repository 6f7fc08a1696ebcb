#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

#include "Persistence/FileError.h"
#include "Support/Result.h"

namespace orvane {

/// Decides once per start whether window management may begin: a later run with
/// Accessibility trust starts at once; a first run, or a later one that lost trust, first
/// asks the welcome window. A completed first run leaves the marker file
/// `<data dir>/onboarding-complete.v1` ("started", seven bytes, nothing else), so the next
/// start is recognised before any layout was saved. The platform's answers come in as
/// callbacks, so the decision and its file tests are all here. Main thread, before the main
/// loop runs.
struct LaunchGate {
    /// What the welcome window shows.
    enum class Screen { welcome, restoreAccess };

    static constexpr const char* markerName = "onboarding-complete.v1";
    static constexpr std::string_view markerBytes = "started";

    /// The evidence of a previous session, in order: anything at `checkpoint`, a valid
    /// marker, a saved layout, then `hasLegacyPreferences`. With evidence and trust: true,
    /// nothing shown. Else `present` is asked with the screen; its false, or trust missing
    /// afterwards, is false. A completed first run creates the data folder and writes the
    /// marker atomically; a failure of either is the only error. A restored access writes
    /// nothing.
    static Result<bool, FileError> allowStartup(const std::filesystem::path& dataDir,
                                                const std::filesystem::path& checkpoint,
                                                const std::function<bool()>& hasLegacyPreferences,
                                                const std::function<bool()>& isTrusted,
                                                const std::function<bool(Screen)>& present);

    /// Whether the item at `path` is itself a regular file (a final link is not followed)
    /// and, when `size` is given, exactly that many bytes long.
    static bool regularFile(const std::filesystem::path& path,
                            std::optional<std::uint64_t> size = std::nullopt);
    /// Whether `<data dir>/workspaces`, else `<data dir>/history`, directly holds a regular
    /// file whose name ends exactly in ".json" (hidden ones too). A folder that cannot be
    /// listed holds none.
    static bool hasSavedLayouts(const std::filesystem::path& dataDir);
};

}  // namespace orvane
