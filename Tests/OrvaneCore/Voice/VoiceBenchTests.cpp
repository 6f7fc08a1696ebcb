/*
 * Checks the benchmark that runs speech recognisers over a folder of recordings, and the helpers
 * that write the sample phrases. A run lists the recordings, reads the expected text beside each
 * one, asks the recognisers what they hear and scores the word errors per row and overall.
 * Scripted recognisers stand in for real ones, so the recordings can be empty files and the
 * expected rates can be worked out by hand.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "TestSupport/TemporaryDirectory.h"
#include "Voice/VoiceBench.h"
#include "Voice/VoiceSamples.h"

namespace orvane {
namespace {

using testing::TemporaryDirectory;
using testing::writeFileText;

/// Recognisers that hear, per recording file name, what the test says; the samples are the
/// file's size in one value, so the second recogniser knows which take it got.
struct Scripted {
    std::map<std::string, std::string> file, samples;
    // When set, the second recogniser returns no text at all, as opposed to an empty one.
    bool modelMissing = false;
    // One list for each call of the file recogniser, in call order and across runs, so the last
    // one belongs to the latest run.
    std::vector<std::vector<std::string>> termsGiven;

    // The two recognisers capture `this`, so the object has to outlive the value returned here.
    // Scripts changed later still take effect.
    VoiceBench::Recognizers recognizers() {
        VoiceBench::Recognizers r;
        r.read = [](const std::string& path) -> Result<std::vector<float>, std::string> {
            const std::string name = std::filesystem::path(path).filename();
            if (name.starts_with("bad")) return Failure{path + ": not audio"};
            // The single sample is the second character of the file name as a digit: "02.wav"
            // gives 2.0, from which `samples` builds "02.wav" again. Recordings in these tests
            // therefore need names of a zero and one digit.
            return std::vector<float>{static_cast<float>(name[1] - '0')};
        };
        r.file = [this](const std::string& path, const std::vector<std::string>& terms) {
            termsGiven.push_back(terms);
            // Looking up a name that has no script adds an empty text to the map, so an unscripted
            // recording is heard as silence and is not an error.
            return std::optional(file[std::filesystem::path(path).filename()]);
        };
        r.samples = [this](const std::vector<float>& take,
                           const std::vector<std::string>&) -> std::optional<std::string> {
            if (modelMissing) return std::nullopt;
            return samples["0" + std::to_string(static_cast<int>(take.at(0))) + ".wav"];
        };
        return r;
    }
};

// Built once and shared by reference, for the tests in which names play no part.
const VoiceVocabulary& noNames() {
    static const VoiceVocabulary vocabulary = VoiceBench::namesVocabulary({});
    return vocabulary;
}

TEST(VoiceBench, TakesLowerCaseWavInNameOrderAndScoresMissingTextsWithoutWeight) {
    TemporaryDirectory folder;
    // Written out of order, so the rows come out right only if the run sorts the names.
    writeFileText(folder.path() / "02.wav", "");
    writeFileText(folder.path() / "01.wav", "");
    writeFileText(folder.path() / "01.txt", "  Move Slack to work\n");
    writeFileText(folder.path() / "03.WAV", "");
    writeFileText(folder.path() / "notes.md", "");
    Scripted heard;
    heard.file = {{"01.wav", "Move Slack to work."}, {"02.wav", "hello"}};
    heard.samples = {{"01.wav", "move black to work"}};
    auto report = VoiceBench::run(folder.path(), noNames(), heard.recognizers());
    ASSERT_TRUE(report) << report.error();
    ASSERT_EQ(report->rows.size(), 2u);
    const VoiceBenchRow& first = report->rows[0];
    EXPECT_EQ(first.file, "01.wav");
    EXPECT_EQ(first.said, "Move Slack to work");
    // The heard text ends in a full stop and the expected one does not, yet the rate is 0:
    // punctuation is not counted as an error.
    EXPECT_EQ(first.wordErrorRate.at("apple"), 0);
    // One wrong word of four, "black" for "Slack", is 1 ÷ 4. The small "m" in "move" costs
    // nothing, so case is ignored.
    EXPECT_EQ(first.wordErrorRate.at("parakeet"), 0.25);
    EXPECT_EQ(first.wordErrorRate.at("parakeet+names"), 0.25);
    const VoiceBenchRow& second = report->rows[1];
    EXPECT_EQ(second.file, "02.wav");
    EXPECT_EQ(second.said, "");
    EXPECT_EQ(second.heard.at("apple"), "hello");
    EXPECT_EQ(second.heard.at("parakeet"), "");
    // There are no expected words to divide by, so the rate is fixed: 1 if something was heard and
    // 0 if nothing was.
    EXPECT_EQ(second.wordErrorRate, (std::map<std::string, double>{
                                        {"apple", 1}, {"parakeet", 0}, {"parakeet+names", 0}}));
    // The empty expected text adds nothing: only the first row's four words count.
    EXPECT_EQ(report->overall, (std::map<std::string, double>{
                                   {"apple", 0}, {"parakeet", 0.25}, {"parakeet+names", 0.25}}));
}

TEST(VoiceBench, OverallWeighsEachRowByItsWords) {
    TemporaryDirectory folder;
    writeFileText(folder.path() / "01.wav", "");
    writeFileText(folder.path() / "01.txt", "switch to trading now");
    writeFileText(folder.path() / "02.wav", "");
    writeFileText(folder.path() / "02.txt",
                  "open an iTerm window in my repos folder running git status please");
    Scripted heard;
    heard.file = {{"01.wav", "switch to trading cow"},
                  {"02.wav", "open an iTerm window in my repos folder running git status"}};
    heard.modelMissing = true;
    auto report = VoiceBench::run(folder.path(), noNames(), heard.recognizers());
    ASSERT_TRUE(report) << report.error();
    EXPECT_EQ(report->rows[0].wordErrorRate.at("apple"), 0.25);
    // One word missing of twelve is 1 ÷ 12 = 0.0833, kept to three places.
    EXPECT_EQ(report->rows[1].wordErrorRate.at("apple"), 0.083);
    // The mean of the two rates would be about 0.167.
    EXPECT_EQ(report->overall.at("apple"), 0.125) << "2 errors in 16 words, not the mean";
    // The second recogniser's model is missing: nothing heard, every word missed.
    EXPECT_EQ(report->rows[1].heard.at("parakeet"), "");
    EXPECT_EQ(report->overall.at("parakeet"), 1);
    EXPECT_EQ(report->overall.at("parakeet+names"), 1);
}

TEST(VoiceBench, FailsOnAnEmptyOrMissingFolderAndOnARecordingThatIsNoAudio) {
    TemporaryDirectory folder;
    // The capital extension does not count as a recording, so the folder has a file in it and is
    // still reported as having none.
    writeFileText(folder.path() / "01.WAV", "");
    Scripted heard;
    auto empty = VoiceBench::run(folder.path(), noNames(), heard.recognizers());
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.error(),
              "No recordings in " + folder.path().string() + ": run `orvane voice-record` first");

    auto missing = VoiceBench::run(folder.path() / "nowhere", noNames(), heard.recognizers());
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(),
              (folder.path() / "nowhere").string() + ": No such file or directory");

    writeFileText(folder.path() / "01.wav", "");
    // The first recording can be read, but one that cannot fails the whole run; it is not skipped,
    // and no partial report comes back.
    writeFileText(folder.path() / "bad.wav", "");
    auto unreadable = VoiceBench::run(folder.path(), noNames(), heard.recognizers());
    ASSERT_FALSE(unreadable);
    EXPECT_EQ(unreadable.error(), (folder.path() / "bad.wav").string() + ": not audio");
}

TEST(VoiceBench, NamesReplaceTheVocabularyAndAreGivenToTheRecognisers) {
    TemporaryDirectory folder;
    writeFileText(folder.path() / "01.wav", "");
    Scripted heard;
    auto none = VoiceBench::run(folder.path(), noNames(), heard.recognizers());
    ASSERT_TRUE(none);
    // Without names the report shows the built-in terms.
    EXPECT_EQ(none->terms, VoiceVocabulary::orvaneTerms);

    // Every word counts as unusual; short names and case duplicates still go.
    const VoiceVocabulary names =
        VoiceBench::namesVocabulary({"OpenZeppelin", "ab", "openzeppelin", "Window"});
    auto named = VoiceBench::run(folder.path(), names, heard.recognizers());
    ASSERT_TRUE(named);
    // Only a lower bound, since other terms may follow the names.
    ASSERT_GE(named->terms.size(), 2u);
    EXPECT_EQ(named->terms[0], "OpenZeppelin");
    EXPECT_EQ(named->terms[1], "Window");
    EXPECT_EQ(heard.termsGiven.back(), named->terms);
}

TEST(VoiceBench, FolderRoundingAndJSON) {
    // The tilde stands for the home folder alone or before a slash. Other paths are used as given,
    // even relative ones, and the default applies only when no folder is named.
    EXPECT_EQ(VoiceBench::folder(std::string("~/samples"), "/home/u", "/d/voice-samples"),
              "/home/u/samples");
    EXPECT_EQ(VoiceBench::folder(std::string("~"), "/home/u", "/d"), "/home/u");
    EXPECT_EQ(VoiceBench::folder(std::string("takes"), "/home/u", "/d"), "takes");
    EXPECT_EQ(VoiceBench::folder(std::nullopt, "/home/u", "/d/voice-samples"), "/d/voice-samples");
    // 0.0625 is exact in binary, so 62.5 thousandths is a true tie. It goes away from zero, and
    // the negative value shows the same on the other side.
    EXPECT_EQ(VoiceBench::rounded(0.0625), 0.063);
    EXPECT_EQ(VoiceBench::rounded(-0.0625), -0.063);
    EXPECT_EQ(VoiceBench::rounded(1.0 / 12), 0.083);

    VoiceBenchReport report;
    report.rows.push_back({"01.wav", "a/b", {{"parakeet", ""}, {"apple", "a/b"}}, {{"apple", 0}}});
    report.terms = {"Tindra"};
    report.overall = {{"apple", 0.5}};
    // Keys are sorted, the slash in "a/b" is not escaped, and a whole rate is written as 0.0, so
    // it still reads as a fraction.
    EXPECT_EQ(VoiceBench::json(report), R"({
  "overall": {
    "apple": 0.5
  },
  "rows": [
    {
      "file": "01.wav",
      "heard": {
        "apple": "a/b",
        "parakeet": ""
      },
      "said": "a/b",
      "wordErrorRate": {
        "apple": 0.0
      }
    }
  ],
  "terms": [
    "Tindra"
  ]
})");
}

// Indexes count from 0 and names from 1, with at least two digits: 0 gives "01", and 99 gives
// "100" uncut.
TEST(VoiceSamples, NamesFolderAndPhraseFilesAreTheOwnersAlone) {
    EXPECT_EQ(VoiceSamples::baseName(0), "01");
    EXPECT_EQ(VoiceSamples::baseName(14), "15");
    EXPECT_EQ(VoiceSamples::baseName(99), "100");
    TemporaryDirectory home;
    const auto folder = home.path() / "a" / "b" / "voice-samples";
    ASSERT_TRUE(VoiceSamples::makeFolder(folder));
    ASSERT_TRUE(VoiceSamples::makeFolder(folder)) << "an existing folder is fine";
    struct stat info {};
    // The parent made on the way must be closed to others as well, not just the last folder. The
    // mask removes the file type bits from the mode.
    for (const auto& made : {home.path() / "a", folder}) {
        ASSERT_EQ(::stat(made.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u) << made;
    }
    ASSERT_TRUE(VoiceSamples::writePhrase(folder, 2, "show mission control"));
    EXPECT_EQ(testing::readFileText(folder / "03.txt"), "show mission control");
    ASSERT_EQ(::stat((folder / "03.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    writeFileText(home.path() / "file", "");
    // The path leads through a plain file, so the folder cannot be made and the system's error
    // code is passed on.
    auto notAFolder = VoiceSamples::makeFolder(home.path() / "file" / "voice-samples");
    ASSERT_FALSE(notAFolder);
    EXPECT_EQ(notAFolder.error().code, ENOTDIR);
}

}  // namespace
}  // namespace orvane
