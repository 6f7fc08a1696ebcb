/*
 * Maps layout names to JSON files and moves snapshots in and out of them. save and load both find
 * the file through fileFor, so any names with the same sanitized form reach the same file. Both
 * also apply the same workspace check, so a file edited into an invalid state is not loaded. The
 * object holds nothing but the folder path.
 */
#include "Persistence/SavedWorkspaceStore.h"

#include <algorithm>

#include "Codec/JSONCodec.h"
#include "Persistence/AtomicFile.h"
#include "Persistence/CheckpointStore.h"
#include "Persistence/FileSystem.h"
#include "Persistence/RegularFile.h"
#include "Support/UnicodeText.h"

namespace orvane {

namespace {
constexpr std::string_view fileExtension = ".json";
}

SavedWorkspaceStore::SavedWorkspaceStore(const std::filesystem::path& dataDir)
    : dirURL_(dataDir / "workspaces") {
    AtomicFile::removeStaleTemporaries(dirURL_);
}

std::string SavedWorkspaceStore::sanitized(std::string_view name) {
    std::u32string kept;
    for (char32_t scalar : UnicodeText::scalars(name)) {
        bool allowed = UnicodeText::isAlphanumeric(scalar) || scalar == U'-' || scalar == U'_' ||
                       scalar == U' ';
        // Replaces one for one, so "Work/Home: 2" becomes "Work_Home_ 2".
        kept.push_back(allowed ? scalar : U'_');
    }
    // Trimming comes after the replacement: a leading tab has already become "_" and stays, while
    // leading and trailing spaces go.
    return UnicodeText::trimmingWhitespace(UnicodeText::utf8(kept));
}

std::filesystem::path SavedWorkspaceStore::fileFor(std::string_view name) const {
    return dirURL_ / (sanitized(name) + std::string(fileExtension));
}

Result<void, SavedWorkspaceSaveError> SavedWorkspaceStore::save(
    const SavedWorkspaceSnapshot& snapshot) const {
    // Checked before the disk is touched, so a refused snapshot creates no folder and leaves an
    // existing file as it was.
    if (!hasValidWorkspaceIDs(snapshot.workspaces, snapshot.activeWorkspaceID))
        return Failure{SavedWorkspaceSaveError{SavedWorkspaceSaveError::InvalidWorkspaces{}}};
    if (auto created = FileSystem::createDirectories(dirURL_); !created)
        return Failure{SavedWorkspaceSaveError{created.error()}};
    // Encoded in full before the write, so an encoding failure also leaves the old file in place.
    auto bytes = encodeJSON(snapshot, JSONStyle::prettySorted());
    if (!bytes) return Failure{SavedWorkspaceSaveError{bytes.error()}};
    if (auto written = AtomicFile::write(fileFor(snapshot.name), *bytes); !written)
        return Failure{SavedWorkspaceSaveError{written.error()}};
    return {};
}

std::optional<SavedWorkspaceSnapshot> SavedWorkspaceStore::load(std::string_view name) const {
    auto file = RegularFile::read(fileFor(name));
    // A missing file, a link or folder in its place and a read error all look the same to the
    // caller.
    if (!file || file->status != RegularFile::Status::read) return std::nullopt;
    auto snapshot = decodeJSON<SavedWorkspaceSnapshot>(file->bytes);
    if (!snapshot || !hasValidWorkspaceIDs(snapshot->workspaces, snapshot->activeWorkspaceID))
        return std::nullopt;
    return std::move(*snapshot);
}

std::vector<std::string> SavedWorkspaceStore::listNames() const {
    auto items = FileSystem::itemNames(dirURL_);
    if (!items) return {};
    std::vector<std::string> names;
    for (const auto& item : *items) {
        // A name that begins with its only dot (".json") has no extension.
        std::filesystem::path path(item);
        // Only the last extension counts: "Work.json.tmp" has ".tmp" and is skipped.
        if (path.extension() != fileExtension) continue;
        names.push_back(path.stem().string());
    }
    // Sorted here so that the result does not depend on the order in which the folder is listed.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return UnicodeText::precedes(a, b);
    });
    return names;
}

}  // namespace orvane
