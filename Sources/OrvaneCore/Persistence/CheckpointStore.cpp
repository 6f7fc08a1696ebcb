/*
 * Loads and saves the model as JSON, guarding the file by remembering the bytes last read or
 * written. A successful read records those bytes and lifts the block on saving. A save checks and
 * encodes the state, compares the file with the remembered bytes, replaces it and remembers the
 * new ones. The mutex is held for the whole of each read or save, so the bytes and the block flag
 * stay in step.
 */
#include "Persistence/CheckpointStore.h"

#include <algorithm>
#include <set>
#include <string_view>

#include "Codec/JSONCodec.h"
#include "Codec/JSONReader.h"
#include "Persistence/AtomicFile.h"
#include "Persistence/FileSystem.h"
#include "Persistence/RegularFile.h"

namespace orvane {

namespace {

/// The deepest nesting of objects and arrays in a JSON text (the root container is 1).
/// Only a text our writer produced is scanned: brackets inside strings are skipped.
int nestingDepth(std::string_view json) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (std::size_t index = 0; index < json.size(); ++index) {
        const char c = json[index];
        if (inString) {
            // Skips the escaped character: in "a\"[" the inner quote does not end the string, so
            // the bracket is not counted.
            if (c == '\\')
                ++index;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            // For {"a":[1]} the depth goes 1, 2, 1, 0 and the deepest is 2.
            deepest = std::max(deepest, ++depth);
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return deepest;
}

}  // namespace

bool hasValidWorkspaceIDs(const std::vector<Workspace>& workspaces, std::string_view activeID) {
    std::set<std::string_view> ids;
    for (const auto& workspace : workspaces) ids.insert(workspace.id);
    // A repeated id shrinks the set: a, b, a gives 2 ids against 3 workspaces and fails.
    return ids.contains(activeID) && ids.size() == workspaces.size();
}

bool CheckpointStore::isValid(const OrvaneState& state) {
    if (!hasValidWorkspaceIDs(state.workspaces, state.activeWorkspaceID)) return false;
    std::set<std::string_view> uuids;
    for (const auto& display : state.displays) uuids.insert(display.uuid);
    return uuids.size() == state.displays.size();
}

CheckpointStore::CheckpointStore(const std::filesystem::path& dataDir)
    : fileURL_(dataDir / "checkpoint.json") {
    AtomicFile::removeStaleTemporaries(dataDir);
}

Result<std::optional<std::string>, CheckpointError> CheckpointStore::readData() const {
    auto file = RegularFile::read(fileURL_);
    if (!file) return Failure{CheckpointError::unreadable(file.error().description())};
    switch (file->status) {
        case RegularFile::Status::missing:
            // A missing file is a success without a value; an empty file instead yields an empty
            // string, which goes on to the decoder.
            return std::optional<std::string>{};
        case RegularFile::Status::notRegular:
            return Failure{CheckpointError::unreadable(CheckpointError::notRegularFileDetail)};
        case RegularFile::Status::read:
            break;
    }
    return std::optional<std::string>{std::move(file->bytes)};
}

// The caller must hold lock_; it is not recursive, so calling read() or load() from here would
// deadlock.
Result<std::optional<OrvaneState>, CheckpointError> CheckpointStore::readLocked() {
    // Set before reading, so that both early failure returns below leave saving refused.
    blocked_ = true;
    auto data = readData();
    if (!data) return Failure{data.error()};
    std::optional<OrvaneState> state;
    if (*data) {
        auto decoded = decodeJSON<OrvaneState>(**data);
        if (!decoded || !isValid(*decoded)) return Failure{CheckpointError::invalid()};
        state = std::move(*decoded);
    }
    // With no file this stores an empty optional, so a first save passes the comparison while the
    // file is still absent.
    lastGoodData_ = std::move(*data);
    blocked_ = false;
    return state;
}

Result<std::optional<OrvaneState>, CheckpointError> CheckpointStore::read() {
    std::lock_guard guard(lock_);
    return readLocked();
}

std::optional<OrvaneState> CheckpointStore::load() {
    std::lock_guard guard(lock_);
    auto result = readLocked();
    if (!result) return std::nullopt;
    return std::move(*result);
}

Result<void, CheckpointSaveError> CheckpointStore::save(const OrvaneState& state) {
    std::lock_guard guard(lock_);
    if (!isValid(state)) return Failure{CheckpointSaveError{CheckpointError::invalid()}};
    auto encoded = encodeJSON(state, JSONStyle::prettySorted());
    if (!encoded) return Failure{CheckpointSaveError{encoded.error()}};
    // A state nested deeper than the reader descends would be written and then refused at
    // the next start, losing the whole model; the file on disk stays the last readable one.
    if (nestingDepth(*encoded) > JSONReader::maxDepth) {
        return Failure{CheckpointSaveError{CheckpointError::invalid()}};
    }
    if (blocked_) return Failure{CheckpointSaveError{CheckpointError::changed()}};

    auto onDisk = readData();
    if (!onDisk) return Failure{CheckpointSaveError{onDisk.error()}};
    // A file deleted since the last read differs too, as does an existing file when this store has
    // read nothing yet.
    if (*onDisk != lastGoodData_) return Failure{CheckpointSaveError{CheckpointError::changed()}};

    if (auto made = FileSystem::createDirectories(fileURL_.parent_path()); !made) {
        return Failure{CheckpointSaveError{made.error()}};
    }
    if (auto written = AtomicFile::write(fileURL_, *encoded); !written) {
        return Failure{CheckpointSaveError{written.error()}};
    }
    // Updated after the write succeeded: a failed one leaves the old bytes remembered, so a later
    // save can still match the file and retry.
    lastGoodData_ = std::move(*encoded);
    return {};
}

}  // namespace orvane
