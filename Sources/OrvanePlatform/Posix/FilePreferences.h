#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "Preferences.h"

namespace orvane::platform {

/// Preferences kept as files, for desktops that have no preference service: this program's
/// own domain is one JSON object in "<folder>/com.kelvora.orvane.json", replaced whole and
/// crash-safe on every change (a reader, or the file after a crash, holds either the old or
/// the new content). Every other domain reads as absent and ignores writes: Linux has no
/// Dock and no global zoom-button setting.
///
/// Values map to JSON directly, except binary data, which is an object with the single key
/// "$data" holding Base64 text, and dictionary keys beginning with "$", which are written
/// with a second "$" before them. A value JSON cannot hold (NaN, infinity, text that is not
/// UTF-8) is refused with a line on standard error. A file that cannot be read is set aside
/// as "<name>.unreadable" before the first write replaces it. Any thread.
class FilePreferences final : public Preferences {
  public:
    /// `folder` is made (owner-only) at the first write.
    explicit FilePreferences(std::filesystem::path folder);

    /// "$XDG_CONFIG_HOME/orvane" (else "~/.config/orvane").
    static std::filesystem::path defaultFolder();

    std::optional<PlistValue> get(std::string_view domain, std::string_view key) override;
    void set(std::string_view domain, std::string_view key,
             std::optional<PlistValue> value) override;
    /// Writes a change a failed write left pending, then reads the file again, so changes
    /// of other processes become visible. False when the write fails again.
    bool synchronize(std::string_view domain) override;

    const std::filesystem::path& file() const { return file_; }

  private:
    void load();
    bool write();

    std::filesystem::path folder_;
    std::filesystem::path file_;
    std::mutex mutex_;
    PlistDict values_;
    bool pending_ = false;
    bool unreadable_ = false;
};

}  // namespace orvane::platform
