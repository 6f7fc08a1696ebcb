#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "Codec/JSONField.h"
#include "Support/Result.h"
#include "Voice/VoiceVocabulary.h"

namespace orvane {

/// One recording of a bench: what was said, and per recogniser what it heard and its word
/// error rate (rounded to three decimals).
struct VoiceBenchRow {
    std::string file;
    std::string said;
    std::map<std::string, std::string> heard;
    std::map<std::string, double> wordErrorRate;

    bool operator==(const VoiceBenchRow&) const = default;
    static constexpr auto jsonFields() {
        return std::tuple{jsonField("file", &VoiceBenchRow::file),
                          jsonField("said", &VoiceBenchRow::said),
                          jsonField("heard", &VoiceBenchRow::heard),
                          jsonField("wordErrorRate", &VoiceBenchRow::wordErrorRate)};
    }
};

/// A whole bench: the rows in file-name order, the terms the recognisers were given, and
/// per recogniser the rate over all recordings, weighted by each expected text's words.
struct VoiceBenchReport {
    std::vector<VoiceBenchRow> rows;
    std::vector<std::string> terms;
    std::map<std::string, double> overall;

    bool operator==(const VoiceBenchReport&) const = default;
    static constexpr auto jsonFields() {
        return std::tuple{jsonField("rows", &VoiceBenchReport::rows),
                          jsonField("terms", &VoiceBenchReport::terms),
                          jsonField("overall", &VoiceBenchReport::overall)};
    }
};

/// How well each recogniser understands the recordings of a samples folder: every ".wav"
/// beside the ".txt" of what was said in it, scored by word error rate. The recognisers are
/// given as functions, so the measurement itself knows no audio or speech library. Runs on
/// the calling thread, one recording and one recogniser after another.
struct VoiceBench {
    VoiceBench() = delete;

    static constexpr const char* apple = "apple";
    static constexpr const char* parakeet = "parakeet";
    static constexpr const char* parakeetWithNames = "parakeet+names";

    struct Recognizers {
        /// A recording's 16 kHz mono samples, or the audio file's error, which fails the bench.
        std::function<Result<std::vector<float>, std::string>(const std::string& path)> read;
        /// The file transcription with `terms` as context; none when it failed.
        std::function<std::optional<std::string>(const std::string& path,
                                                 const std::vector<std::string>& terms)>
            file;
        /// The second recogniser on the samples, favouring `terms` when not empty; none when
        /// it failed.
        std::function<std::optional<std::string>(const std::vector<float>& samples,
                                                 const std::vector<std::string>& terms)>
            samples;
    };

    /// The measurement: fails with the folder's listing error, the message of an empty
    /// folder, or the first recording that cannot be read.
    static Result<VoiceBenchReport, std::string> run(const std::filesystem::path& folder,
                                                     const VoiceVocabulary& vocabulary,
                                                     const Recognizers& recognizers);

    /// The folder a request names: a leading "~" is `home`; a relative path stays relative
    /// (to the daemon's working folder); none is `samples`.
    static std::filesystem::path folder(const std::optional<std::string>& directory,
                                        const std::filesystem::path& home,
                                        const std::filesystem::path& samples);
    /// The vocabulary of a request's names: one taught word each, in order, every word
    /// ordinary, nothing of the desktop.
    static VoiceVocabulary namesVocabulary(const std::vector<std::string>& names);
    /// Halves away from zero, to three decimals.
    static double rounded(double rate);
    /// Pretty-printed, keys sorted at every level, "/" as it is; "" when it cannot be written.
    static std::string json(const VoiceBenchReport& report);
};

}  // namespace orvane
