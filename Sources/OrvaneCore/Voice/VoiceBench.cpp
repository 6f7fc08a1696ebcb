/*
 * Measures how well speech recognizers do on a folder of recordings. Each .wav file is run through
 * three setups, and every transcript is compared with the spoken text kept in a .txt file of the
 * same base name. The word error rates go into one row per recording and into overall rates
 * weighted by word count. Helpers choose the folder, build a vocabulary from names and write the
 * report as JSON.
 */
#include "Voice/VoiceBench.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <system_error>

#include "Codec/JSONCodec.h"
#include "Persistence/FileError.h"
#include "Support/UnicodeText.h"
#include "Voice/VoicePlan.h"
#include "Voice/VoiceScoring.h"

namespace orvane {

namespace {

// Text of only white space gives an empty string. For "  hi " the first kept index is 2 and the
// last is 3, so the length is 3 - 2 + 1 = 2.
std::string trimmedOfWhiteSpace(const std::string& text) {
    constexpr const char* space = " \t\n\r\v\f";
    const auto first = text.find_first_not_of(space);
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

/// The text file's content, or "" when it is missing, unreadable or not UTF-8.
std::string saidIn(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open()) return {};
    std::ostringstream bytes;
    bytes << file.rdbuf();
    const std::string text = bytes.str();
    return UnicodeText::isValidUTF8(text) ? trimmedOfWhiteSpace(text) : std::string();
}

}  // namespace

Result<VoiceBenchReport, std::string> VoiceBench::run(const std::filesystem::path& folder,
                                                      const VoiceVocabulary& vocabulary,
                                                      const Recognizers& recognizers) {
    std::error_code error;
    std::vector<std::string> recordings;
    // A failed increment sets the error and ends the loop, so the check after it covers both
    // opening and walking the folder.
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        if (entry->path().extension() == ".wav") recordings.push_back(entry->path().filename());
    }
    if (error) return Failure{FileError{folder.string(), error.value()}.description()};
    // Directory order is unspecified; sorting makes the report's rows come out in the same order
    // each run.
    std::stable_sort(recordings.begin(), recordings.end());
    if (recordings.empty())
        return Failure{VoicePlan::PlanError{"No recordings in " + folder.string() +
                                            ": run `orvane voice-record` first"}
                           .message};

    const std::vector<std::string>& terms = vocabulary.terms();
    std::map<std::string, double> totals;
    std::size_t words = 0;
    VoiceBenchReport report;
    report.terms = terms;
    for (const std::string& file : recordings) {
        const std::filesystem::path path = folder / file;
        VoiceBenchRow row;
        row.file = file;
        // replace_extension changes the path in place, so it works on a copy and the path still
        // names the recording.
        row.said = saidIn(std::filesystem::path(path).replace_extension(".txt"));
        auto samples = recognizers.read(path.string());
        // An unreadable recording ends the whole run, whereas a recognizer that fails below just
        // counts as having heard nothing.
        if (!samples) return Failure{samples.error()};
        row.heard[apple] =
            vocabulary.canonicalizing(recognizers.file(path.string(), terms).value_or(""));
        // The plain setup gets no terms and no canonicalizing, which leaves it as the baseline for
        // the one with names.
        row.heard[parakeet] = recognizers.samples(*samples, {}).value_or("");
        row.heard[parakeetWithNames] =
            vocabulary.canonicalizing(recognizers.samples(*samples, terms).value_or(""));
        const std::size_t count = VoiceScoring::wordCount(row.said);
        for (const auto& [name, text] : row.heard) {
            const double rate = VoiceScoring::wordErrorRate(row.said, text);
            row.wordErrorRate[name] = rounded(rate);
            // Sums the unrounded rate times the words spoken, so long recordings weigh more: 10
            // words at 0.2 and 30 at 0.1 give 5 / 40 = 0.125, not the mean 0.15.
            totals[name] += rate * static_cast<double>(count);
        }
        words += count;
        report.rows.push_back(std::move(row));
    }
    // The divisor is at least 1, which avoids dividing by zero when no spoken words were counted.
    for (const auto& [name, total] : totals)
        report.overall[name] =
            rounded(total / static_cast<double>(std::max<std::size_t>(1, words)));
    return report;
}

std::filesystem::path VoiceBench::folder(const std::optional<std::string>& directory,
                                         const std::filesystem::path& home,
                                         const std::filesystem::path& samples) {
    if (!directory) return samples;
    const std::string& path = *directory;
    if (path == "~") return home;
    // Both characters are dropped because joining a path that starts with a slash would replace
    // home. Forms such as "~name" are passed on unchanged.
    if (path.starts_with("~/")) return home / path.substr(2);
    return path;
}

VoiceVocabulary VoiceBench::namesVocabulary(const std::vector<std::string>& names) {
    std::vector<VoiceWord> words;
    words.reserve(names.size());
    for (const auto& name : names) words.push_back(VoiceWord{name, {}});
    return VoiceVocabulary({}, {}, {}, words, [](const std::string&) { return true; });
}

// Keeps three decimals: 0.12345 becomes 123.45, then 123, then 0.123.
double VoiceBench::rounded(double rate) {
    return std::round(rate * 1000) / 1000;
}

// A report that cannot be encoded gives an empty string, with no error returned.
std::string VoiceBench::json(const VoiceBenchReport& report) {
    auto text = encodeJSON(report, JSONStyle::prettySorted());
    return text.ok() ? std::move(text).value() : std::string();
}

}  // namespace orvane
