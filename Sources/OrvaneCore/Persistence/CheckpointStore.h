#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Model/OrvaneState.h"
#include "Persistence/CheckpointError.h"
#include "Persistence/CheckpointSaveError.h"
#include "Support/Result.h"

namespace orvane {

/// Whether the workspace identifiers of a list are unique and include `activeID`. An empty
/// list never is.
bool hasValidWorkspaceIDs(const std::vector<Workspace>& workspaces, std::string_view activeID);

/// Keeps the whole model in `<data directory>/checkpoint.json`.
///
/// It never overwrites a checkpoint that it did not itself read or write last: each save
/// first compares the file on disk byte for byte with the last bytes known to be good, and
/// refuses when they differ or when the last read failed. A damaged file, one from another
/// version or one edited by hand thus stays as it is until it is read again.
///
/// Every operation runs under one plain lock; share the store by reference.
class CheckpointStore {
  public:
    /// Creates nothing; removes the temporary files that killed writes left in its folder.
    explicit CheckpointStore(const std::filesystem::path& dataDir);
    CheckpointStore(const CheckpointStore&) = delete;
    CheckpointStore& operator=(const CheckpointStore&) = delete;

    const std::filesystem::path& fileURL() const { return fileURL_; }

    /// Reads, decodes and validates the checkpoint: nothing when there is no file. Blocks
    /// saves from its start until a read succeeds.
    Result<std::optional<OrvaneState>, CheckpointError> read();
    /// `read()` with every error turned into nothing; a failure leaves the store blocked.
    std::optional<OrvaneState> load();
    /// Validates, encodes and writes `state` (pretty, keys sorted) atomically, unless the
    /// file changed since the last good read or write. A state nested too deeply to be read
    /// back is refused as invalid.
    Result<void, CheckpointSaveError> save(const OrvaneState& state);

    /// The checkpoint's validation of a state: valid workspace identifiers and pairwise
    /// distinct display UUIDs. Nothing else of the state is examined.
    static bool isValid(const OrvaneState& state);

  private:
    Result<std::optional<OrvaneState>, CheckpointError> readLocked();
    Result<std::optional<std::string>, CheckpointError> readData() const;

    std::filesystem::path fileURL_;
    std::mutex lock_;
    std::optional<std::string> lastGoodData_;
    bool blocked_ = false;
};

}  // namespace orvane
