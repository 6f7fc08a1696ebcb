#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "Concurrency/Scheduler.h"
#include "Preferences.h"

namespace orvane::platform {

/// Preferences kept as files, for desktops that have no preference service: this program's
/// own domain is one JSON object in "<folder>/com.kelvora.orvane.json", replaced whole and
/// crash-safe (a reader, or the file after a crash, holds either the old or the new content).
/// Every other domain reads as absent and ignores writes: Linux has no Dock and no global
/// zoom-button setting.
///
/// A change is in memory at once (a read sees it) and on disk later: the writer queue writes
/// the whole file `writeDelay` after the first change that is not yet written, so a burst of
/// changes (a slider drag, palette usage records) costs one write and the caller never waits
/// for the disk. `flush` (and `synchronize`, and the destructor) write what is pending at once;
/// a process that ends must flush first, or it loses at most `writeDelay` of changes.
///
/// Values map to JSON directly, except binary data, which is an object with the single key
/// "$data" holding Base64 text, and dictionary keys beginning with "$", which are written
/// with a second "$" before them. A value JSON cannot hold (NaN, infinity, text that is not
/// UTF-8) is refused with a line on standard error. A file that cannot be read, or one larger
/// than `maxFileBytes` (reading and rewriting it whole would stall every start and change), is
/// reported once on standard error and set aside before the first write replaces it, as
/// "<name>.unreadable", else "<name>.unreadable-2", "-3"…: an earlier copy is never replaced.
/// Any thread.
class FilePreferences final : public Preferences {
  public:
    static constexpr std::chrono::milliseconds writeDelay{500};
    static constexpr std::uintmax_t maxFileBytes = 4 * 1024 * 1024;

    /// `folder` is made (owner-only) at the first write. `writer` runs the delayed writes;
    /// none: a utility queue of its own.
    explicit FilePreferences(std::filesystem::path folder,
                             std::shared_ptr<Scheduler> writer = nullptr);
    /// Flushes.
    ~FilePreferences() override;
    FilePreferences(const FilePreferences&) = delete;
    FilePreferences& operator=(const FilePreferences&) = delete;

    /// "$XDG_CONFIG_HOME/orvane" (else "~/.config/orvane").
    static std::filesystem::path defaultFolder();

    std::optional<PlistValue> get(std::string_view domain, std::string_view key) override;
    void set(std::string_view domain, std::string_view key,
             std::optional<PlistValue> value) override;
    /// Writes what is pending (also a change a failed write left), then reads the file
    /// again, so changes of other processes become visible. False when the write fails.
    bool synchronize(std::string_view domain) override;

    /// Writes what is pending now and returns when it is on disk; false when the write
    /// failed (the change stays pending). Any thread.
    bool flush();

    const std::filesystem::path& file() const { return state_->file; }

  private:
    /// Shared with the delayed write, which may still be queued when this object goes.
    struct State {
        std::filesystem::path folder;
        std::filesystem::path file;
        /// Held across a write, so that writes reach the disk in the order of their values.
        std::mutex writing;
        /// Guards the fields below; never held across a write.
        std::mutex mutex;
        PlistDict values;
        bool pending = false;
        bool writeQueued = false;
        bool unreadable = false;
        /// The unreadable file's line was printed; again only once it has been set aside.
        bool reported = false;

        void load();
        bool flush();
        bool write(const PlistDict& values, bool setAsideUnreadable);
        void report(const char* what);
        /// Moves the file to the first free set-aside name; false (and a line) on failure.
        bool setAside();
    };

    std::shared_ptr<Scheduler> writer_;
    std::shared_ptr<State> state_;
};

}  // namespace orvane::platform
