/*
 * Decides whether startup may go on, showing a screen first when needed. Traces of an earlier
 * session select between the welcome and the restore-access screen. A first start that ends with
 * access granted leaves a marker file, which later starts count as such a trace.
 */
#include "Onboarding/LaunchGate.h"

#include <sys/stat.h>

#include <system_error>

#include "Persistence/AtomicFile.h"
#include "Persistence/FileSystem.h"
#include "Persistence/RegularFile.h"

namespace orvane {

namespace {

bool markerIsValid(const std::filesystem::path& marker) {
    // The size check comes first, so a file of another length is never read.
    if (!LaunchGate::regularFile(marker, LaunchGate::markerBytes.size())) return false;
    auto read = RegularFile::read(marker);
    return read.ok() && read->status == RegularFile::Status::read &&
           read->bytes == LaunchGate::markerBytes;
}

bool anItemAt(const std::filesystem::path& path) {
    struct stat info {};
    // A link whose target is gone still counts as an item, since lstat looks at the link itself.
    return ::lstat(path.c_str(), &info) == 0;
}

bool holdsLayout(const std::filesystem::path& folder) {
    auto names = FileSystem::itemNames(folder);
    // A folder that cannot be listed counts as holding no layout.
    if (!names.ok()) return false;
    for (const std::string& name : *names) {
        // A name that is only ".json" has no extension; "a.JSON" is another one.
        if (name.size() <= 5 || name.compare(name.size() - 5, 5, ".json") != 0) continue;
        if (LaunchGate::regularFile(folder / name)) return true;
    }
    return false;
}

}  // namespace

bool LaunchGate::regularFile(const std::filesystem::path& path, std::optional<std::uint64_t> size) {
    struct stat info {};
    // A symbolic link is refused even when it leads to a regular file, because lstat does not
    // follow it.
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    return !size || static_cast<std::uint64_t>(info.st_size) == *size;
}

bool LaunchGate::hasSavedLayouts(const std::filesystem::path& dataDir) {
    return holdsLayout(dataDir / "workspaces") || holdsLayout(dataDir / "history");
}

Result<bool, FileError> LaunchGate::allowStartup(const std::filesystem::path& dataDir,
                                                 const std::filesystem::path& checkpoint,
                                                 const std::function<bool()>& hasLegacyPreferences,
                                                 const std::function<bool()>& isTrusted,
                                                 const std::function<bool(Screen)>& present) {
    const std::filesystem::path marker = dataDir / markerName;
    // Evaluation stops at the first trace found, so `hasLegacyPreferences` runs only when the file
    // checks find nothing.
    const bool previousSession = anItemAt(checkpoint) || markerIsValid(marker) ||
                                 hasSavedLayouts(dataDir) || hasLegacyPreferences();
    Screen screen = Screen::welcome;
    if (previousSession) {
        if (isTrusted()) return true;
        screen = Screen::restoreAccess;
    }
    if (!present(screen)) return false;
    // Asked anew after the screen, since `present` returning true does not by itself prove that
    // access was granted.
    if (!isTrusted()) return false;
    if (screen == Screen::restoreAccess) return true;
    if (auto made = FileSystem::createDirectories(dataDir); !made.ok())
        return Failure{made.error()};
    // Written last, so a declined welcome leaves no marker. A failed write returns an error, not
    // false.
    if (auto written = AtomicFile::write(marker, markerBytes); !written.ok())
        return Failure{written.error()};
    return true;
}

}  // namespace orvane
