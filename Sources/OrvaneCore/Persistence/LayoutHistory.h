#pragma once

#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Model/OrvaneState.h"

namespace orvane {

/// A rolling archive of whole models in `<data directory>/history/`, one compact JSON file
/// per entry named "<UTC stamp>-<reason slug>.json"; the newest `keep` entries are kept. The
/// folder is the only state: every call lists it afresh.
class LayoutHistory {
  public:
    static constexpr std::size_t keep = 40;

    /// Creates nothing; removes the temporary files that killed writes left in its folder.
    explicit LayoutHistory(const std::filesystem::path& dataDir);
    LayoutHistory(const LayoutHistory&) = delete;
    LayoutHistory& operator=(const LayoutHistory&) = delete;

    const std::filesystem::path& directory() const { return directory_; }

    /// Archives `state` under `reason` as taken at `date`; the entry name, or nothing when
    /// the folder, the encoding or the write failed. Prunes to the newest `keep` entries.
    std::optional<std::string> archive(const OrvaneState& state, std::string_view reason,
                                       std::chrono::system_clock::time_point date);
    /// Entry names without ".json", newest first.
    std::vector<std::string> names() const;
    /// The entry named `entry`, or at position `entry` of `names()` when it is a decimal number
    /// in range (0 is the newest). Only listed entries are read, and a state that does not
    /// decode or fails the checkpoint's validation gives nothing.
    std::optional<OrvaneState> load(std::string_view entry) const;

    /// "yyyyMMdd-HHmmss-SSS" in UTC.
    static std::string stamp(std::chrono::system_clock::time_point date);
    /// The reason lowercased, every character that is not a letter or number turned into "-".
    static std::string slug(std::string_view reason);

  private:
    std::vector<std::string> namesLocked() const;
    std::filesystem::path entryPath(const std::string& name) const;

    std::filesystem::path directory_;
    mutable std::mutex lock_;
};

}  // namespace orvane
