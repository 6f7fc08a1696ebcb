/*
 * Checks how spoken text is cut into comparable words, how the error rate between two texts
 * follows from those words, and that the benchmark phrases keep their order. The rate cases rely
 * on the word rules, since "70%" only equals "seventy percent" once both are spelled out.
 */
#include <gtest/gtest.h>

#include <thread>

#include "Voice/VoiceScoring.h"

namespace orvane {
namespace {

using Words = std::vector<std::string>;

TEST(VoiceScoring, WordsSpellNumbersAndDropPunctuation) {
    // Separators inside a number go before it is spelled, so "9:30" is read as 930 and "1,000" as
    // 1000. Digits joined to letters, and numbers too long to spell, stay as they are.
    const std::pair<std::string, Words> cases[] = {
        {"Open 2 Terminals at 50%!", {"open", "two", "terminals", "at", "fifty", "percent"}},
        {"21", {"twenty", "one"}},
        {"co-op", {"coop"}},
        {"line one\nline two", {"line", "oneline", "two"}},
        {"9:30", {"nine", "hundred", "thirty"}},
        {"1,000", {"one", "thousand"}},
        {"h264 3d", {"h264", "3d"}},
        {"99999999999999999999", {"99999999999999999999"}},
        {"   ", {}},
    };
    for (const auto& [text, words] : cases) EXPECT_EQ(VoiceScoring::words(text), words) << text;
    EXPECT_EQ(VoiceScoring::wordCount("   "), 0u);
}

TEST(VoiceScoring, WordErrorRates) {
    // The rate is the number of word edits divided by the words of the reference. One wrong word
    // of four gives 0.25, and six edits against two words give 3.0, so it may exceed 1. An empty
    // reference has fixed results, as there is nothing to divide by.
    const std::tuple<std::string, std::string, double> cases[] = {
        {"", "", 0.0},
        {"", "hello", 1.0},
        {"hello", "", 1.0},
        {"Slack on the left at seventy percent", "slack on the left at 70%", 0.0},
        {"Move Slack to Work.", "move slack to work", 0.0},
        {"Move Slack to Work.", "move black to work", 0.25},
        {"Move Slack to Work.", "move slack to work now please", 0.5},
        {"two words", "a b c d e f", 3.0},
        {"caf\u00e9", "cafe\u0301", 0.0},
    };
    for (const auto& [reference, hypothesis, rate] : cases)
        EXPECT_DOUBLE_EQ(VoiceScoring::wordErrorRate(reference, hypothesis), rate)
            << reference << " / " << hypothesis;
}

TEST(VoiceScoring, SpellingIsSafeFromManyThreads) {
    std::vector<std::thread> threads;
    // Sized before the threads start, so each thread adds to its own element without a lock.
    std::vector<std::size_t> counts(4);
    for (std::size_t t = 0; t < counts.size(); ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) counts[t] += VoiceScoring::wordCount("12345 and 678");
        });
    for (auto& thread : threads) thread.join();
    // 12345 gives six words, "and" one and 678 four, which makes 11 per call.
    for (std::size_t count : counts) EXPECT_EQ(count, 200u * 11u);
}

TEST(VoiceBenchPhrases, FifteenPhrasesInRecordingOrder) {
    ASSERT_EQ(VoiceBenchPhrases::all.size(), 15u);
    EXPECT_EQ(VoiceBenchPhrases::all.front(), "switch to trading");
    EXPECT_EQ(VoiceBenchPhrases::all[10],
              "open an iTerm window in my repos folder running git status");
    EXPECT_EQ(VoiceBenchPhrases::all.back(), "save this layout as morning");
}

}  // namespace
}  // namespace orvane
