#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Persistence/SavedWorkspaceSaveError.h"
#include "Persistence/SavedWorkspaceSnapshot.h"
#include "Support/Result.h"

namespace orvane {

/// The saved layouts, one pretty-printed JSON file each in `<data directory>/workspaces/`,
/// named after the layout's name with every character that is not a letter, mark, number,
/// hyphen, underscore or space replaced by "_". No cache and no lock: every call goes to
/// the disk, and every write replaces its file atomically, so the store can be shared.
class SavedWorkspaceStore {
  public:
    /// Creates nothing; removes the temporary files that killed writes left in its folder.
    explicit SavedWorkspaceStore(const std::filesystem::path& dataDir);
    SavedWorkspaceStore(const SavedWorkspaceStore&) = delete;
    SavedWorkspaceStore& operator=(const SavedWorkspaceStore&) = delete;

    const std::filesystem::path& dirURL() const { return dirURL_; }

    /// Writes the snapshot under its name, replacing any layout of the same file name. A
    /// workspace list that fails the checkpoint's workspace check is refused unwritten.
    Result<void, SavedWorkspaceSaveError> save(const SavedWorkspaceSnapshot& snapshot) const;
    /// The layout saved under that name (its stored name may differ: distinct names can
    /// share a file), or nothing when there is none or it is damaged or not valid.
    std::optional<SavedWorkspaceSnapshot> load(std::string_view name) const;
    /// The file name stems of the saved layouts, in the standard text order; damaged files
    /// are listed too.
    std::vector<std::string> listNames() const;

    /// The file name stem of a layout name: never a slash, a dot, a colon or a control
    /// character, so the file always lies directly in the folder. It may be empty.
    static std::string sanitized(std::string_view name);

  private:
    std::filesystem::path fileFor(std::string_view name) const;

    std::filesystem::path dirURL_;
};

}  // namespace orvane
