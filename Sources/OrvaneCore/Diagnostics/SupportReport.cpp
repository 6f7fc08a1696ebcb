/*
 * Builds the report text once, in the constructor, from values the caller supplies. The
 * constructor itself calls only version; releaseNumbers and residentBytes are parsers that let a
 * caller turn kernel text into such values, with mebibytes converting the byte count in between.
 * Input they cannot read gives a fallback ("unknown", zeros or no value) rather than an exception.
 */
#include "Diagnostics/SupportReport.h"

#include <charconv>
#include <limits>

namespace orvane {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

SupportReport::SupportReport(const std::optional<std::string>& appVersion, const System& system,
                             bool accessibility, bool shortcutsReady, std::int64_t displays,
                             std::int64_t tiled, std::int64_t pinned, std::int64_t floatingApps,
                             std::optional<std::uint64_t> residentMiB) {
    using std::to_string;
    text_ = "Tindra: " + version(appVersion) + "\n";
    text_ += system.name + ": " + to_string(system.numbers[0]) + "." +
             to_string(system.numbers[1]) + "." + to_string(system.numbers[2]) + "\n";
    text_ += std::string("Accessibility: ") + (accessibility ? "granted" : "not granted") + "\n";
    text_ +=
        std::string("Keyboard shortcuts: ") + (shortcutsReady ? "ready" : "unavailable") + "\n";
    text_ += "Displays: " + to_string(displays) + " (" + to_string(tiled) + " tiled, " +
             to_string(pinned) + " pinned)\n";
    text_ += "Floating app rules: " + to_string(floatingApps) + "\n";
    text_ += "Tindra resident memory: " +
             (residentMiB ? to_string(*residentMiB) + " MiB" : std::string("unavailable"));
}

std::string SupportReport::version(const std::optional<std::string>& appVersion) {
    const std::string unknown = "unknown";
    // Three groups of five digits and two dots make 17 bytes, so nothing longer can be valid.
    if (!appVersion || appVersion->size() > 17) return unknown;
    int groups = 0;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = appVersion->find('.', start);
        const std::string_view group =
            std::string_view(*appVersion)
                .substr(start, dot == std::string::npos ? dot : dot - start);
        if (group.empty() || group.size() > 5 || ++groups > 3) return unknown;
        for (char c : group)
            if (!isDigit(c)) return unknown;
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return *appVersion;
}

std::array<std::int64_t, 3> SupportReport::releaseNumbers(std::string_view release) {
    std::array<std::int64_t, 3> numbers{};
    std::size_t at = 0;
    for (std::int64_t& number : numbers) {
        std::size_t end = at;
        while (end < release.size() && isDigit(release[end])) ++end;
        // No digit at this place ends the reading; this number and those after it keep their
        // initial 0, so "6.1" gives 6, 1, 0.
        if (end == at) break;
        // A group too long to read ends the release there, as nothing.
        if (std::from_chars(release.data() + at, release.data() + end, number).ec != std::errc()) {
            number = 0;
            break;
        }
        if (end >= release.size() || release[end] != '.') break;
        at = end + 1;
    }
    return numbers;
}

std::optional<std::uint64_t> SupportReport::residentBytes(std::string_view statm,
                                                          std::uint64_t pageSize) {
    // "size resident shared text lib data dt", in pages, separated by single blanks.
    const std::size_t blank = statm.find(' ');
    // Without a blank there is no second field, and a blank at the very start means that the first
    // one is missing.
    if (blank == 0 || blank == std::string_view::npos) return std::nullopt;
    const char* begin = statm.data() + blank + 1;
    const char* end = statm.data() + statm.size();
    std::uint64_t pages = 0;
    const auto read = std::from_chars(begin, end, pages);
    // The number must end at a blank, a line feed or the end of the text, so "300x" is refused
    // rather than read as 300.
    if (read.ec != std::errc() || read.ptr == begin ||
        (read.ptr != end && *read.ptr != ' ' && *read.ptr != '\n'))
        return std::nullopt;
    // Checks by division that the product fits in 64 bits; a page size of 0 skips the check, as it
    // would divide by zero. 300 pages of 4096 bytes give 1228800.
    if (pageSize != 0 && pages > std::numeric_limits<std::uint64_t>::max() / pageSize)
        return std::nullopt;
    return pages * pageSize;
}

}  // namespace orvane
