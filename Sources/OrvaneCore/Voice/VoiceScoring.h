#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvane {

/// Word error rates of what a recogniser heard against what was said. Case, punctuation and
/// the way numbers are written ("70%" or "seventy percent") do not count. Pure; any thread.
struct VoiceScoring {
    VoiceScoring() = delete;

    /// The scoring words: "%" read as "percent", normalised as plans are, and every whole
    /// decimal number spelled out in US English ("21" -> "twenty", "one").
    static std::vector<std::string> words(std::string_view text);
    static std::size_t wordCount(std::string_view text);
    /// Word edits over reference words; 0 or 1 for an empty reference; may exceed 1.
    static double wordErrorRate(std::string_view reference, std::string_view hypothesis);
    /// The Levenshtein distance over words (canonically equivalent words are equal), in
    /// memory linear in the hypothesis.
    static std::size_t editDistance(const std::vector<std::string>& reference,
                                    const std::vector<std::string>& hypothesis);
};

/// The phrases a sample-recording session asks for, in recording order.
struct VoiceBenchPhrases {
    VoiceBenchPhrases() = delete;
    static const std::vector<std::string> all;
};

}  // namespace orvane
