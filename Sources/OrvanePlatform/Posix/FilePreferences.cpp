/*
 * Keeps one domain's preferences in memory and mirrors them to a JSON file. A change goes through
 * a trial encoding into the shared State, which a delayed task, a flush or a synchronize then
 * turns into JSON text and writes whole; loading runs the same conversions backwards. Two locks
 * split the work: `writing` orders the disk writes and `mutex` guards the values. Code that needs
 * both takes `writing` first. The State is held by shared pointer, and queued tasks hold it
 * weakly, so they may outlive the preferences object.
 */
#include "Posix/FilePreferences.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "AI/JSONValue.h"
#include "Codec/JSONCodec.h"
#include "Concurrency/SerialQueue.h"
#include "Persistence/AtomicFile.h"
#include "Persistence/FileSystem.h"
#include "Persistence/RegularFile.h"
#include "Posix/XdgDirectories.h"
#include "Support/Overloaded.h"

namespace orvane::platform {

namespace {

// No dictionary key can be written as this name, because toJSON doubles a leading "$"; an object
// with this single key is therefore binary data.
constexpr std::string_view dataKey = "$data";
constexpr char base64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Packs three bytes into 24 bits and emits them as four 6-bit letters, with "=" for missing bytes.
// The single byte 0x4D gives the chunk 0x4D0000, whose first two groups are 19 and 16, so the text
// is "TQ==".
std::string base64(const PlistData& bytes) {
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::uint32_t chunk = (std::uint32_t{bytes[i]} << 16) |
                                    (i + 1 < bytes.size() ? std::uint32_t{bytes[i + 1]} << 8 : 0) |
                                    (i + 2 < bytes.size() ? std::uint32_t{bytes[i + 2]} : 0);
        text += base64Alphabet[(chunk >> 18) & 63];
        text += base64Alphabet[(chunk >> 12) & 63];
        text += i + 1 < bytes.size() ? base64Alphabet[(chunk >> 6) & 63] : '=';
        text += i + 2 < bytes.size() ? base64Alphabet[chunk & 63] : '=';
    }
    return text;
}

// Strict reverse of base64: a length that is no multiple of four, a foreign character or a
// misplaced "=" gives none instead of partial bytes. Empty text gives empty data.
std::optional<PlistData> fromBase64(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    PlistData bytes;
    std::uint32_t chunk = 0;
    int bits = 0;
    std::size_t padding = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        std::uint32_t value;
        if (c == '=') {
            // Padding may stand only in the last two places: in four characters, "=" at index 1 is
            // refused and at index 2 accepted.
            if (i + 2 < text.size()) return std::nullopt;
            ++padding;
            value = 0;
        } else {
            // A letter after padding, as in "TQ=A", is refused.
            if (padding) return std::nullopt;
            const char* at = std::char_traits<char>::find(base64Alphabet, 64, c);
            if (!at) return std::nullopt;
            value = static_cast<std::uint32_t>(at - base64Alphabet);
        }
        chunk = (chunk << 6) | value;
        bits += 6;
        if (bits == 24) {
            bytes.push_back(static_cast<std::uint8_t>(chunk >> 16));
            bytes.push_back(static_cast<std::uint8_t>(chunk >> 8));
            bytes.push_back(static_cast<std::uint8_t>(chunk));
            chunk = 0;
            bits = 0;
        }
    }
    // Each "=" was decoded as six zero bits, so "TQ==" has given 0x4D, 0, 0 here, and dropping two
    // bytes leaves the one that was encoded. Padding is at most two and comes with a full group of
    // three bytes, so the size cannot wrap below zero.
    bytes.resize(bytes.size() - padding);
    return bytes;
}

JSONValue toJSON(const PlistValue& value) {
    return std::visit(
        Overloaded{
            [](bool flag) { return JSONValue(flag); },
            [](std::int64_t number) { return JSONValue(number); },
            [](double number) { return JSONValue(number); },
            [](const std::string& text) { return JSONValue(text); },
            [](const PlistData& bytes) {
                return JSONValue(
                    JSONValue::Object{{std::string(dataKey), JSONValue(base64(bytes))}});
            },
            [](const PlistArray& array) {
                JSONValue::Array list;
                for (const auto& element : array) list.push_back(toJSON(element));
                return JSONValue(std::move(list));
            },
            [](const PlistDict& dict) {
                JSONValue::Object object;
                // Escapes the key so that it cannot be taken for the data marker: "$data" is
                // written as "$$data", while "name" stays as it is.
                for (const auto& [key, member] : dict)
                    object.emplace(key.empty() || key.front() != '$' ? key : "$" + key,
                                   toJSON(member));
                return JSONValue(std::move(object));
            },
        },
        value.value);
}

/// None for what no preference write makes (null, numbers beyond the integers).
std::optional<PlistValue> fromJSON(const JSONValue& value) {
    return std::visit(
        Overloaded{
            [](std::nullptr_t) -> std::optional<PlistValue> { return std::nullopt; },
            [](bool flag) -> std::optional<PlistValue> { return PlistValue(flag); },
            [](std::int64_t number) -> std::optional<PlistValue> { return PlistValue(number); },
            [](std::uint64_t number) -> std::optional<PlistValue> {
                // An unsigned number is kept as a double, so above 2^53 it may be rounded.
                return PlistValue(static_cast<double>(number));
            },
            [](double number) -> std::optional<PlistValue> { return PlistValue(number); },
            [](const std::string& text) -> std::optional<PlistValue> { return PlistValue(text); },
            [](const JSONValue::Array& array) -> std::optional<PlistValue> {
                // Elements without a preference form are left out and the rest move up: [1, null,
                // 2] loads as [1, 2].
                PlistArray list;
                for (const auto& element : array)
                    if (auto v = fromJSON(element)) list.push_back(std::move(*v));
                return PlistValue(std::move(list));
            },
            [](const JSONValue::Object& object) -> std::optional<PlistValue> {
                // If the member is not text or not valid Base64, the object falls through and is
                // loaded as an ordinary dictionary.
                if (object.size() == 1 && object.begin()->first == dataKey)
                    if (auto text = object.begin()->second.getIf<std::string>())
                        if (auto bytes = fromBase64(*text)) return PlistValue(std::move(*bytes));
                PlistDict dict;
                // Takes off one "$" where there are two, undoing toJSON: "$$data" becomes "$data"
                // again. A key with a single "$" is kept unchanged, and a member that cannot be
                // converted is dropped alone.
                for (const auto& [key, member] : object)
                    if (auto v = fromJSON(member))
                        dict.insert_or_assign(key.rfind("$$", 0) == 0 ? key.substr(1) : key,
                                              std::move(*v));
                return PlistValue(std::move(dict));
            },
        },
        value.storage());
}

// Last number tried, inclusive; it bounds the search when many copies lie beside the file.
constexpr int maxSetAsideNumber = 1000;

/// "<name>.unreadable" for the first copy, "<name>.unreadable-<number>" for later ones.
std::filesystem::path setAsideName(const std::filesystem::path& file, int number) {
    auto aside = file;
    aside += ".unreadable";
    if (number > 1) aside += "-" + std::to_string(number);
    return aside;
}

/// Renames, failing with EEXIST where `to` is taken.
bool moveWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
    // The kernel checks and renames in one step, so a file that another process makes at the same
    // moment is not overwritten, as it could be with a separate check followed by a plain rename.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // EINVAL is how a file system without support for the flag answers. Other errors go back with
    // errno untouched, because setAside chooses its next step by it; link also fails with EEXIST
    // when the name is taken.
    if (errno != EINVAL) return false;
    // A file system that cannot rename without replacing: a second name, then the first goes.
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    ::unlink(from.c_str());
    return true;
}

// Serves only the message in report. It reserves nothing, and setAside searches again when it
// moves the file, so the final name can differ if another copy appears in between. lstat makes a
// dangling symbolic link count as taken.
std::filesystem::path freeSetAsideName(const std::filesystem::path& file) {
    struct stat info {};
    for (int number = 1; number < maxSetAsideNumber; ++number)
        if (::lstat(setAsideName(file, number).c_str(), &info) != 0)
            return setAsideName(file, number);
    return setAsideName(file, maxSetAsideNumber);
}

}  // namespace

FilePreferences::FilePreferences(std::filesystem::path folder, std::shared_ptr<Scheduler> writer)
    : writer_(writer ? std::move(writer)
                     : std::make_shared<SerialQueue>("com.kelvora.orvane.preferences",
                                                     QualityOfService::utility)),
      state_(std::make_shared<State>()) {
    state_->folder = std::move(folder);
    state_->file = state_->folder / (std::string(ownDomain) + ".json");
    AtomicFile::removeStaleTemporaries(state_->folder);
    // load expects its caller to hold `mutex`, here as in synchronize.
    std::lock_guard lock(state_->mutex);
    state_->load();
}

// A delayed write still queued after this finds its weak pointer empty and does nothing, so
// pending changes have to be written here.
FilePreferences::~FilePreferences() {
    flush();
}

std::filesystem::path FilePreferences::defaultFolder() {
    return std::filesystem::path(XdgDirectories::fromEnvironment().configHome) / "orvane";
}

// Replaces the values in memory with those of the file; the caller holds `mutex`. Values and the
// unreadable mark are cleared first, so each early return leaves empty preferences, and a missing
// file leaves nothing to set aside.
void FilePreferences::State::load() {
    values = {};
    unreadable = false;
    struct stat info {};
    if (::lstat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        static_cast<std::uintmax_t>(info.st_size) > maxFileBytes) {
        unreadable = true;
        report("are larger than 4 MB");
        return;
    }
    auto read = RegularFile::read(file);
    if (!read.ok()) {
        // Prints its own line instead of calling report, because it has the system's error to
        // show. Setting both marks keeps the message from repeating and makes the next write move
        // the file aside first.
        if (!reported)
            std::fprintf(stderr, "orvane: cannot read preferences: %s\n",
                         read.error().description().c_str());
        reported = unreadable = true;
        return;
    }
    if (read->status == RegularFile::Status::missing) {
        reported = false;
        return;
    }
    // Stays empty for a status other than `read` and for text that is not JSON. A top level that
    // is no dictionary is refused below as well: [1], for example, or a lone "$data" object with
    // valid Base64, which converts to binary data.
    std::optional<PlistValue> top;
    if (read->status == RegularFile::Status::read)
        if (auto decoded = decodeJSON<JSONValue>(read->bytes); decoded.ok())
            top = fromJSON(*decoded);
    if (!top || !top->dict()) {
        unreadable = true;
        report("are unreadable");
        return;
    }
    // A good load ends the silence, so a later failure is reported again.
    reported = false;
    values = std::move(*std::get_if<PlistDict>(&top->value));
}

void FilePreferences::State::report(const char* what) {
    if (reported) return;
    reported = true;
    std::fprintf(stderr, "orvane: preferences %s %s; they will be kept beside as %s\n",
                 file.c_str(), what, freeSetAsideName(file).filename().c_str());
}

// Tries the names in order. A taken name leads to the next one, and a file that has vanished
// counts as success, which lets a write be repeated after an earlier attempt had already moved the
// file.
bool FilePreferences::State::setAside() {
    for (int number = 1; number <= maxSetAsideNumber; ++number) {
        const auto aside = setAsideName(file, number);
        if (moveWithoutReplacing(file, aside)) break;
        if (errno == EEXIST) continue;
        if (errno == ENOENT) break;  // gone already: nothing to keep
        std::fprintf(stderr, "orvane: cannot set aside unreadable preferences %s: %s\n",
                     file.c_str(), std::strerror(errno));
        return false;
    }
    // The loop ends here both after a move and after running out of names; the file still being in
    // place tells the second case.
    if (::access(file.c_str(), F_OK) == 0) {
        std::fprintf(stderr,
                     "orvane: cannot set aside unreadable preferences %s: every name "
                     "up to %s is taken\n",
                     file.c_str(), setAsideName(file, maxSetAsideNumber).filename().c_str());
        return false;
    }
    reported = false;
    return true;
}

// Copies the values under `mutex` and writes the copy without it, so get and set do not wait for
// the disk. `writing` is held throughout; without it, a slower writer could put an older copy over
// a newer one.
bool FilePreferences::State::flush() {
    std::lock_guard write(writing);
    PlistDict snapshot;
    bool setAside;
    {
        std::lock_guard lock(mutex);
        if (!pending) return true;
        snapshot = values;
        setAside = unreadable;
        // Cleared before the write, not after, so that a change made meanwhile sets it again and
        // is not lost.
        pending = false;
    }
    const bool written = this->write(snapshot, setAside);
    // After a failure no new attempt is queued here: the change waits for the next set, flush or
    // synchronize.
    std::lock_guard lock(mutex);
    if (written && setAside) unreadable = false;
    // A change made during the write is pending already; a failed write stays pending.
    if (!written) pending = true;
    return written;
}

// The caller holds `writing`. The folder must exist before the file can be written, and the old
// unreadable file must be out of the way before AtomicFile replaces it.
bool FilePreferences::State::write(const PlistDict& snapshot, bool setAsideUnreadable) {
    if (auto made = FileSystem::createDirectories(folder); !made.ok()) {
        std::fprintf(stderr, "orvane: cannot write preferences: %s\n",
                     made.error().description().c_str());
        return false;
    }
    // If the old file cannot be moved, nothing is written, so its content stays where it is.
    if (setAsideUnreadable && !setAside()) return false;
    auto text = encodeJSON(toJSON(PlistValue(snapshot)), JSONStyle::prettySorted());
    if (!text.ok()) return false;  // every value was checked when it was set
    if (auto written = AtomicFile::write(file, *text + "\n"); !written.ok()) {
        std::fprintf(stderr, "orvane: cannot write preferences: %s\n",
                     written.error().description().c_str());
        return false;
    }
    return true;
}

std::optional<PlistValue> FilePreferences::get(std::string_view domain, std::string_view key) {
    if (domain != ownDomain) return std::nullopt;
    std::lock_guard lock(state_->mutex);
    auto it = state_->values.find(key);
    if (it == state_->values.end()) return std::nullopt;
    return it->second;
}

// Stores the value, or removes the key when there is none, and makes sure one delayed write is
// queued.
void FilePreferences::set(std::string_view domain, std::string_view key,
                          std::optional<PlistValue> value) {
    if (domain != ownDomain) return;
    // The encoded text is thrown away; only its success counts. Since the file is written whole, a
    // single value that cannot be encoded would otherwise make every later write fail. This runs
    // before the lock is taken, so a large value does not hold up readers.
    if (value)
        if (auto checked = encodeJSON(toJSON(*value)); !checked.ok()) {
            std::fprintf(stderr, "orvane: preference %.*s not stored: %s\n",
                         static_cast<int>(key.size()), key.data(), checked.error().message.c_str());
            return;
        }
    {
        std::lock_guard lock(state_->mutex);
        // Removing a key that is not there changes nothing and therefore causes no write.
        if (value)
            state_->values.insert_or_assign(key, std::move(*value));
        else if (!state_->values.erase(key))
            return;
        state_->pending = true;
        // The task already queued will take this change along: changes at 0, 100 and 400 ms are
        // all written by the one due at 500 ms.
        if (state_->writeQueued) return;
        state_->writeQueued = true;
    }
    // The mark is cleared before flushing. A change that arrives during the write then queues a
    // task of its own instead of relying on this one, which has already copied the values.
    writer_->asyncAfter(writeDelay, [weak = std::weak_ptr<State>(state_)] {
        auto state = weak.lock();
        if (!state) return;
        {
            std::lock_guard lock(state->mutex);
            state->writeQueued = false;
        }
        state->flush();
    });
}

bool FilePreferences::flush() {
    return state_->flush();
}

// Holds both locks from the write to the end of the load. A set in between would otherwise be
// wiped out when load replaces the values.
bool FilePreferences::synchronize(std::string_view domain) {
    if (domain != ownDomain) return true;
    std::lock_guard write(state_->writing);
    std::lock_guard lock(state_->mutex);
    if (state_->pending) {
        const bool setAside = state_->unreadable;
        // On failure it returns before load, so changes not yet on disk stay in memory. After
        // success the unreadable mark needs no clearing here, because load resets it.
        if (!state_->write(state_->values, setAside)) return false;
        state_->pending = false;
    }
    state_->load();
    return true;
}

}  // namespace orvane::platform
