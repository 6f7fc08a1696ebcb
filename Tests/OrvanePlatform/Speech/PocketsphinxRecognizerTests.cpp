#include "Speech/PocketsphinxRecognizer.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "Audio/SndfileAudioFiles.h"
#include "OrvanePlatform/Speech/SpokenFixtures.h"
#include "Speech/EspeakPhones.h"
#include "TestSupport/TemporaryDirectory.h"
#include "Voice/VoiceGrammar.h"

namespace orvane::platform {
namespace {

TEST(EspeakPhonesTests, MnemonicsMapToTheModelsPhones) {
    struct Case {
        const char* mnemonics;
        std::optional<std::string> phones;
    };
    for (const auto& c : std::vector<Case>{
             {"f'aI3f0ks", "F AY ER F AA K S"},
             {"'O@veIn", "AO R V EY N"},
             {"tS'3:tS", "CH ER CH"},
             {"t'ElI#gr,am", "T EH L IH G R AE M"},
             {"j'Es s'IN", "Y EH S S IH NG"},
             {"", std::nullopt},
             {"'Q", std::nullopt},
         })
        EXPECT_EQ(EspeakPhones::modelPhones(c.mnemonics), c.phones) << c.mnemonics;
}

/// The recogniser over the installed model, fed as a live session feeds it.
struct Recognition : ::testing::Test {
    void SetUp() override {
        if (!recognizer.hasModel()) GTEST_SKIP() << "pocketsphinx-en-us is not installed";
    }

    std::vector<std::string> logged;
    SndfileAudioFiles files;
    PocketsphinxRecognizer recognizer{
        {"", 0.01, [this](const std::string& line) { logged.push_back(line); }}, files};
    testing::TemporaryDirectory folder;

    /// The final text of a stream fed with the file in 1024-frame buffers and then
    /// `silence` seconds of digital silence; the partial texts land in `partials`.
    std::string hear(const std::filesystem::path& path, const std::vector<std::string>& names,
                     std::vector<std::string>* partials = nullptr, double silence = 0) {
        return hearBy(recognizer, path, names, partials, silence);
    }
    std::string hearBy(PocketsphinxRecognizer& by, const std::filesystem::path& path,
                       const std::vector<std::string>& names,
                       std::vector<std::string>* partials = nullptr, double silence = 0) {
        auto buffer = files.read(path.string());
        EXPECT_TRUE(buffer);
        if (!buffer) return "?";
        auto converter = files.makeConverter(buffer->format, {16000, 1});
        auto stream = by.makeStream("en-US", names, partials != nullptr);
        std::mutex lock;
        std::condition_variable changed;
        std::string final;
        bool done = false;
        std::optional<std::string> startError;
        stream->start(
            [&](const SpeechResult& result) {
                std::lock_guard guard(lock);
                if (result.isFinal)
                    final += result.text;
                else if (partials)
                    partials->push_back(result.text);
            },
            [&](std::optional<std::string> error) { startError = std::move(error); });
        const std::size_t step = 1024 * buffer->format.channels;
        for (std::size_t at = 0; at < buffer->samples.size(); at += step) {
            AudioBuffer piece{buffer->format,
                              {buffer->samples.begin() + static_cast<std::ptrdiff_t>(at),
                               buffer->samples.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                             at + step, buffer->samples.size()))}};
            if (auto out = converter->convert(piece, 1024)) stream->push(*out);
        }
        if (silence > 0)
            stream->push(AudioBuffer{{16000, 1}, std::vector<float>(std::size_t(silence * 16000))});
        stream->endInput();
        stream->finalize([&] {
            std::lock_guard guard(lock);
            done = true;
            changed.notify_one();
        });
        std::unique_lock guard(lock);
        changed.wait(guard, [&] { return done; });
        EXPECT_FALSE(startError) << *startError;
        return final;
    }
};

TEST_F(Recognition, LocalesAndAssets) {
    EXPECT_EQ(recognizer.supportedLocale("en_US.UTF-8"), "en-US");
    EXPECT_EQ(recognizer.supportedLocale("de-DE"), std::nullopt);
    std::optional<std::string> error{"unset"};
    recognizer.ensureAssets("en-US", [&](std::optional<std::string> e) { error = std::move(e); });
    EXPECT_EQ(error, std::nullopt);

    PocketsphinxRecognizer missing({(folder.path() / "none").string(), 0.01, {}}, files);
    EXPECT_EQ(missing.supportedLocale("en-US"), std::nullopt);
    missing.ensureAssets("en-US", [&](std::optional<std::string> e) { error = std::move(e); });
    EXPECT_TRUE(error);
}

TEST_F(Recognition, AWordMissingFromTheDictionaryGetsEspeaksPronunciation) {
    const auto path = folder.path() / "a.wav";
    ASSERT_TRUE(testing::speakFixture("open zorkwell", testing::fixtureVoices()[0], path));
    auto names = testing::spokenDesktopNames();
    names.push_back("Zorkwell");
    EXPECT_EQ(hear(path, names), "open zorkwell");
    EXPECT_TRUE(logged.empty()) << logged[0];
}

TEST_F(Recognition, StreamsPartialTextsAndTheFinalOne) {
    const auto path = folder.path() / "b.wav";
    ASSERT_TRUE(testing::speakFixture("show mission control", testing::fixtureVoices()[0], path));
    std::vector<std::string> partials;
    EXPECT_EQ(hear(path, testing::spokenDesktopNames(), &partials), "show mission control");
    ASSERT_FALSE(partials.empty());
    EXPECT_EQ(partials.back(), "show mission control");

    std::optional<Result<std::string, std::string>> file;
    recognizer.transcribeFile(path.string(), "en-US", testing::spokenDesktopNames(),
                              [&](Result<std::string, std::string> r) { file = std::move(r); });
    ASSERT_TRUE(file && file->ok());
    EXPECT_EQ(file->value(), "show mission control");
    recognizer.transcribeFile((folder.path() / "missing.wav").string(), "en-US", {},
                              [&](Result<std::string, std::string> r) { file = std::move(r); });
    EXPECT_FALSE(file->ok());
}

// A take heard again is heard the same: one decoder kept for every take carried its noise
// tracking over and heard the second and later takes of the same command as nothing. Each
// take ends in silence, as a released talk key leaves it: only then does the recogniser
// learn the take's cepstral mean and hand it to the next take. (espeak-ng's "switch to two"
// is no fixture for this: it is heard right at the model's initial mean, as "who" at the
// mean learned from it, and the other way round in another voice.)
TEST_F(Recognition, TheSameTakeHeardAgainGivesTheSameText) {
    int index = 0;
    for (const std::string said : {"switch to three", "open firefox", "bring up brave"}) {
        const auto path = folder.path() / ("again" + std::to_string(index++) + ".wav");
        ASSERT_TRUE(testing::speakFixture(said, testing::fixtureVoices()[0], path));
        std::vector<std::string> partials;
        for (int take = 0; take < 3; ++take)
            EXPECT_EQ(hear(path, testing::spokenDesktopNames(), &partials, 0.3), said)
                << "take " << take;
    }
}

// Each stream's decoder starts and ends on a thread of its own: several at once must neither
// crash nor hear differently from one alone.
TEST_F(Recognition, StreamsAtOnceHearAsOneAlone) {
    const auto path = folder.path() / "together.wav";
    ASSERT_TRUE(testing::speakFixture("switch to three", testing::fixtureVoices()[0], path));
    PocketsphinxRecognizer quiet{{"", 0.01, {}}, files};
    const auto names = testing::spokenDesktopNames();
    const auto alone = hearBy(quiet, path, names, nullptr, 0.3);
    EXPECT_EQ(alone, "switch to three");
    for (int round = 0; round < 3; ++round) {
        std::vector<std::string> heard(6);
        std::vector<std::thread> threads;
        for (auto& text : heard)
            threads.emplace_back([&] { text = hearBy(quiet, path, names, nullptr, 0.3); });
        for (auto& thread : threads) thread.join();
        for (const auto& text : heard) EXPECT_EQ(text, alone) << "round " << round;
    }
}

// The accuracy measured on fixtures spoken by three voices: commands carry out what was
// said, other requests are heard as nothing.
TEST_F(Recognition, CommandsAreHeardWholeAndOtherSpeechAsNothing) {
    const auto state = testing::spokenDesktop();
    const auto names = testing::spokenDesktopNames();
    const std::vector<std::string> commands{
        "switch to dev", "next workspace",        "previous workspace", "show mission control",
        "tidy up",       "open firefox",          "bring up brave",     "always open slack on work",
        "float notes",   "open terminal centered"};
    const std::vector<std::string> others{"what time is it",
                                          "play some music",
                                          "close all my windows",
                                          "put firefox on the left and mail on the right",
                                          "create a new workspace for research",
                                          "save this layout as morning",
                                          "move slack to work",
                                          "make the terminal bigger"};
    int right = 0, wrong = 0, empty = 0, index = 0;
    std::string report;
    for (const auto& voice : testing::fixtureVoices()) {
        for (const auto& said : commands) {
            const auto path = folder.path() / (std::to_string(index++) + ".wav");
            ASSERT_TRUE(testing::speakFixture(said, voice, path));
            const auto heard = hear(path, names);
            const auto meant = VoiceGrammar::plan(said, state, {});
            ASSERT_TRUE(meant) << said;
            const auto plan = heard.empty() ? std::nullopt : VoiceGrammar::plan(heard, state, {});
            if (plan == meant)
                ++right;
            else if (plan)
                ++wrong;
            report += std::string(voice.name) + ": \"" + said + "\" -> \"" + heard + "\"\n";
        }
        for (const auto& said : others) {
            const auto path = folder.path() / (std::to_string(index++) + ".wav");
            ASSERT_TRUE(testing::speakFixture(said, voice, path));
            const auto heard = hear(path, names);
            if (heard.empty()) ++empty;
            report += std::string(voice.name) + ": \"" + said + "\" -> \"" + heard + "\"\n";
        }
    }
    EXPECT_GE(right, 20) << report;
    EXPECT_LE(wrong, 2) << report;
    EXPECT_GE(empty, 17) << report;
    // ORVANE_SPEECH_REPORT=1 prints what each fixture was heard as.
    std::printf("commands right %d/30, another command %d; other requests empty %d/24\n%s", right,
                wrong, empty, std::getenv("ORVANE_SPEECH_REPORT") ? report.c_str() : "");
}

}  // namespace
}  // namespace orvane::platform
