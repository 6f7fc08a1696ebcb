/*
 * Archives models as files whose names begin with a fixed-width UTC stamp, so sorting names as
 * text also sorts them by time. archive writes an entry and then prunes from a fresh listing,
 * while load resolves a name or position against such a listing before it reads anything. lock_
 * covers the listing and the whole of archive, but not the file read in load.
 */
#include "Persistence/LayoutHistory.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#include "Codec/JSONCodec.h"
#include "Persistence/AtomicFile.h"
#include "Persistence/CheckpointStore.h"
#include "Persistence/FileSystem.h"
#include "Persistence/RegularFile.h"
#include "Support/DecimalText.h"
#include "Support/UnicodeText.h"

namespace orvane {

namespace {
constexpr std::string_view entryExtension = ".json";
}

LayoutHistory::LayoutHistory(const std::filesystem::path& dataDir)
    : directory_(dataDir / "history") {
    AtomicFile::removeStaleTemporaries(directory_);
}

std::string LayoutHistory::stamp(std::chrono::system_clock::time_point date) {
    using namespace std::chrono;
    // Rounds down rather than towards zero, so times before 1970 work too: -1 ms falls on the day
    // before the epoch at 23:59:59.999, not at a negative time of day.
    auto milliseconds = floor<std::chrono::milliseconds>(date);
    auto day = floor<days>(milliseconds);
    year_month_day calendar{day};
    hh_mm_ss clock{milliseconds - day};
    char text[48];
    std::snprintf(
        text, sizeof text, "%04d%02u%02u-%02d%02d%02d-%03d", static_cast<int>(calendar.year()),
        static_cast<unsigned>(calendar.month()), static_cast<unsigned>(calendar.day()),
        static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
        static_cast<int>(clock.seconds().count()), static_cast<int>(clock.subseconds().count()));
    return text;
}

std::string LayoutHistory::slug(std::string_view reason) {
    std::string result;
    // Works per character, not per byte, and does not merge or trim hyphens: "Before Reset!" gives
    // "before-reset-".
    for (const auto& character : UnicodeText::characters(UnicodeText::lowercased(reason))) {
        if (UnicodeText::isLetterOrNumber(character))
            result += character;
        else
            result += '-';
    }
    return result;
}

std::filesystem::path LayoutHistory::entryPath(const std::string& name) const {
    return directory_ / (name + std::string(entryExtension));
}

std::optional<std::string> LayoutHistory::archive(const OrvaneState& state, std::string_view reason,
                                                  std::chrono::system_clock::time_point date) {
    std::lock_guard guard(lock_);
    // Two archives with the same millisecond and slug share a name, and the later one replaces the
    // earlier.
    std::string name = stamp(date) + "-" + slug(reason);
    if (!FileSystem::createDirectories(directory_)) return std::nullopt;
    auto encoded = encodeJSON(state, JSONStyle::compactSorted());
    if (!encoded) return std::nullopt;
    if (!AtomicFile::write(entryPath(name), *encoded)) return std::nullopt;

    // Listed after the write, so the new entry counts: with 41 names only index 40, the oldest, is
    // removed. Removal failures are ignored, and the next archive tries those files again.
    auto listed = namesLocked();
    for (std::size_t index = keep; index < listed.size(); ++index) {
        (void)FileSystem::removeFile(entryPath(listed[index]));
    }
    return name;
}

// The caller must hold lock_. archive calls this instead of names() because a std::mutex must not
// be locked twice by one thread.
std::vector<std::string> LayoutHistory::namesLocked() const {
    auto items = FileSystem::itemNames(directory_);
    if (!items) return {};
    std::vector<std::string> names;
    for (auto& item : *items) {
        if (!std::string_view(item).ends_with(entryExtension)) continue;
        item.resize(item.size() - entryExtension.size());
        names.push_back(std::move(item));
    }
    std::sort(names.begin(), names.end(), std::greater<>());
    return names;
}

std::vector<std::string> LayoutHistory::names() const {
    std::lock_guard guard(lock_);
    return namesLocked();
}

std::optional<OrvaneState> LayoutHistory::load(std::string_view entry) const {
    std::vector<std::string> listed;
    {
        std::lock_guard guard(lock_);
        listed = namesLocked();
    }
    std::string name(entry);
    // A full entry name contains hyphens and is no integer, so it stays a name; a number out of
    // range is also looked up as a name and normally finds nothing.
    if (auto position = DecimalText::parseInteger(entry);
        position && *position >= 0 && static_cast<uint64_t>(*position) < listed.size()) {
        name = listed[static_cast<std::size_t>(*position)];
    }
    // Requiring a listed name keeps text such as "../x" from forming a path outside the folder.
    if (std::find(listed.begin(), listed.end(), name) == listed.end()) return std::nullopt;

    // An entry pruned since the listing reads as missing and gives nothing.
    auto file = RegularFile::read(entryPath(name));
    if (!file || file->status != RegularFile::Status::read) return std::nullopt;
    auto state = decodeJSON<OrvaneState>(file->bytes);
    if (!state || !CheckpointStore::isValid(*state)) return std::nullopt;
    return std::move(*state);
}

}  // namespace orvane
