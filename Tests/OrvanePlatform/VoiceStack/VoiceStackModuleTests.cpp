/*
 * Exercises the voice module through the library file it is loaded from. The first test opens the
 * module, has LoadedAudioFiles read a phrase spoken by espeak-ng and expects
 * LoadedSpeechRecognizer to return the same words; it skips where the language model or espeak-ng
 * is absent. The second gives both classes paths that cannot serve as the module and follows the
 * reason through their calls. Callbacks are checked without waiting, so both tests rely on their
 * having run by then.
 */
#include "VoiceStack/VoiceStackModule.h"

#include <gtest/gtest.h>

#include <fstream>

#include "OrvanePlatform/Speech/SpokenFixtures.h"
#include "Speech/PocketsphinxRecognizer.h"
#include "TestSupport/BuiltPath.h"
#include "TestSupport/TemporaryDirectory.h"
#include "VoiceStack/LoadedAudioFiles.h"
#include "VoiceStack/LoadedSpeechRecognizer.h"

namespace orvane::platform {
namespace {

// The module as the program opens it: this test program exports the core's calls the same
// way, and its own linked-in recogniser must not stand in for the module's.
TEST(VoiceStackModule, TheModulesFilesAndRecogniserHearASpokenCommand) {
    const auto module = test::builtPath(ORVANE_VOICE_MODULE);
    auto entry = VoiceStackModule::open(module);
    ASSERT_TRUE(entry) << entry.error();
    auto again = VoiceStackModule::open(module);
    ASSERT_TRUE(again);
    // Opening one path twice yields the same entry, not a second one.
    EXPECT_EQ(*again, *entry);

    std::vector<std::string> logged;
    LoadedAudioFiles files(module);
    LoadedSpeechRecognizer recognizer(
        module, {"", 0.01, [&](const std::string& line) { logged.push_back(line); }}, files);
    // The skip comes after the opening and construction above, so those are tested even where the
    // model is not installed.
    if (!std::filesystem::exists(PocketsphinxRecognizer::installedModelFolder()))
        GTEST_SKIP() << "pocketsphinx-en-us is not installed";
    EXPECT_EQ(recognizer.supportedLocale("en_US.UTF-8"), "en-US");
    EXPECT_EQ(recognizer.supportedLocale("de-DE"), std::nullopt);
    EXPECT_EQ(recognizer.bestAudioFormat("en-US"), (AudioFormat{16000, 1}));

    testing::TemporaryDirectory folder;
    const auto path = folder.path() / "take.wav";
    if (!testing::speakFixture("switch to trading", testing::fixtureVoices()[0], path))
        GTEST_SKIP() << "espeak-ng cannot speak here";
    auto read = files.read(path.string());
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->format, (AudioFormat{22050, 1}));
    EXPECT_NE(files.makeConverter(read->format, {16000, 1}), nullptr);

    std::optional<Result<std::string, std::string>> heard;
    recognizer.transcribeFile(path.string(), "en-US", testing::spokenDesktopNames(),
                              [&](Result<std::string, std::string> r) { heard = std::move(r); });
    ASSERT_TRUE(heard && heard->ok()) << (heard ? heard->error() : "no answer");
    EXPECT_EQ(heard->value(), "switch to trading");
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(logged.empty()) << logged.front();
}

TEST(VoiceStackModule, AModuleThatCannotBeOpenedFailsEveryCallWithTheReason) {
    testing::TemporaryDirectory folder;
    const auto junk = (folder.path() / "junk.so").string();
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // file is opened as a library.
    std::ofstream(junk) << "not a library";
    struct Case {
        std::string path;
        std::string reason;
    };
    // Each reason is a fragment searched for in the full message, so the wording around it is free
    // to change.
    for (const auto& c : std::vector<Case>{
             {(folder.path() / "none.so").string(), "No such file"},
             {junk, "junk.so"},
             // A real library without our entry.
             {"libm.so.6", "has no orvane_voice_stack_entry"},
         }) {
        SCOPED_TRACE(c.path);
        auto entry = VoiceStackModule::open(c.path);
        ASSERT_FALSE(entry);
        EXPECT_NE(entry.error().find(c.reason), std::string::npos) << entry.error();

        std::vector<std::string> logged;
        LoadedAudioFiles files(c.path);
        LoadedSpeechRecognizer recognizer(
            c.path, {"", 0.01, [&](const std::string& line) { logged.push_back(line); }}, files);
        EXPECT_EQ(recognizer.supportedLocale("en-US"), std::nullopt);
        EXPECT_EQ(recognizer.bestAudioFormat("en-US"), std::nullopt);
        std::optional<std::string> assets;
        recognizer.ensureAssets("en-US", [&](std::optional<std::string> e) { assets = e; });
        ASSERT_TRUE(assets);
        EXPECT_NE(assets->find(c.reason), std::string::npos) << *assets;
        // Three recogniser calls have met the failure by now, yet the log holds a single line.
        ASSERT_EQ(logged.size(), 1u) << "the reason is logged once";
        EXPECT_NE(logged[0].find(c.reason), std::string::npos) << logged[0];

        // A stream is handed out even without a usable module, so callers get the failure through
        // start's second callback and not as a null pointer.
        auto stream = recognizer.makeStream("en-US", {}, true);
        ASSERT_NE(stream, nullptr);
        std::optional<std::string> started;
        bool resulted = false;
        // The text "none" marks a start reported without an error, which keeps it apart from a
        // callback that did not run.
        stream->start([&](const SpeechResult&) { resulted = true; },
                      [&](std::optional<std::string> e) { started = e.value_or("none"); });
        // 160 samples are 10 ms at 16 kHz. Input to a stream that failed to start must do no harm
        // and lead to no result.
        stream->push(AudioBuffer{{16000, 1}, std::vector<float>(160)});
        stream->endInput();
        bool finalized = false;
        // The completion still has to run, or a caller waiting for the stream to finish would wait
        // for ever.
        stream->finalize([&] { finalized = true; });
        EXPECT_NE(started.value_or("").find(c.reason), std::string::npos) << started.value_or("");
        EXPECT_TRUE(finalized);
        EXPECT_FALSE(resulted);

        std::optional<Result<std::string, std::string>> heard;
        recognizer.transcribeFile("a.wav", "en-US", {}, [&](Result<std::string, std::string> r) {
            heard = std::move(r);
        });
        ASSERT_TRUE(heard);
        EXPECT_FALSE(heard->ok());

        auto read = files.read("a.wav");
        ASSERT_FALSE(read);
        EXPECT_NE(read.error().find(c.reason), std::string::npos) << read.error();
        EXPECT_FALSE(files.info("a.wav"));
        EXPECT_FALSE(files.writeWAV(AudioBuffer{{16000, 1}, {0.f}}, junk + ".wav"));
        EXPECT_EQ(files.makeConverter({22050, 1}, {16000, 1}), nullptr);
    }
}

}  // namespace
}  // namespace orvane::platform
