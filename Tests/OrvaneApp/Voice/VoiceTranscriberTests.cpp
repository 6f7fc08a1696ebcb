/*
 * Drives voice sessions from start to finish on virtual time, with scripted microphones and
 * recognisers and files kept in memory. A test sets up the fakes, calls begin, advances or drains
 * the runtime so that audio and results flow, and calls end for the final text. The session's
 * callbacks fill the fixture's texts and start result, while the fakes and the trace log show what
 * the session did to them. The last tests cover the static file functions for reading, writing and
 * transcribing.
 */
#include "Voice/VoiceTranscriber.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Sim/ManualRuntime.h"
#include "Sim/ScriptedSpeechRecognizer.h"
#include "Sim/SimAudioDevices.h"
#include "Sim/SimAudioFiles.h"
#include "Sim/SimDesktop.h"
#include "TestSupport/TemporaryDirectory.h"
#include "Voice/Microphones.h"

namespace orvane {
namespace {

using platform::AudioFormat;
using platform::FileAudioInput;
using platform::MicrophoneAuthorization;
using platform::SpeechResult;
using StartError = VoiceTranscriber::StartError;

/// A listening session's world on virtual time: scripted devices and recogniser, files in
/// memory, a trace that is on.
struct Hearing : ::testing::Test {
    // The body runs after all members are built, so the marker appears when the trace already
    // exists; the trace must therefore notice it later than its own construction.
    Hearing() { testing::writeFileText(folder.path() / "marker", ""); }

    testing::TemporaryDirectory folder;
    platform::ManualRuntime runtime;
    platform::SimDesktop desktop{runtime};
    platform::SimAudioDevices devices{runtime};
    platform::SimAudioFiles files;
    platform::ScriptedSpeechRecognizer recognizer{runtime};
    InputTrace trace{(folder.path() / "marker").string(), (folder.path() / "trace.log").string(),
                     runtime.clock()};
    // Declared last because it is built from the members above. Tests change the fakes, or its
    // locale, before calling begin.
    VoiceHearing hearing{devices, files, recognizer, desktop, trace};

    std::vector<std::string> texts;
    // Empty means the session has not answered yet, which tests tell apart from a success or an
    // error. It is not cleared by begin, so a test that starts a second session and checks its
    // answer resets it first.
    std::optional<Result<void, VoiceTranscriber::Error>> started;

    // Some outcomes arrive inside start itself and others need the runtime, so nothing is drained
    // here and each test decides when to let time or queued work proceed.
    std::shared_ptr<VoiceTranscriber> begin(VoiceRecognizer kind = VoiceRecognizer::apple,
                                            std::vector<std::string> vocabulary = {"Firefox",
                                                                                   "Dev"}) {
        auto session = VoiceTranscriber::make(hearing, kind);
        session->start(
            std::move(vocabulary), [this](const std::string& text) { texts.push_back(text); },
            [this](Result<void, VoiceTranscriber::Error> result) { started = std::move(result); });
        return session;
    }
    // Draining runs queued work without advancing virtual time by an interval, so a pending
    // install delay stays pending. A result of nullopt means finish never called back, unlike an
    // empty transcript.
    std::optional<std::string> end(VoiceTranscriber& session) {
        std::optional<std::string> text;
        session.finish([&](std::string value) { text = std::move(value); });
        runtime.drain();
        return text;
    }
    /// The trace's messages without their time stamps.
    std::vector<std::string> traced() {
        trace.flush();
        std::istringstream lines(testing::readFileText(folder.path() / "trace.log"));
        std::vector<std::string> out;
        // Cuts through the first space. A line with no space is kept whole, because npos + 1 wraps
        // to 0.
        for (std::string line; std::getline(lines, line);)
            out.push_back(line.substr(line.find(' ') + 1));
        return out;
    }
    // Matches whole messages, not substrings, so expected lines must be spelled out to the last
    // character.
    std::size_t countTraced(const std::string& message) {
        auto lines = traced();
        return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), message));
    }
};

// A volatile result replaces the volatile one before it, while a final one stays and later text is
// added to it. Thus "turn" gives way to "turn on", then to the final " turn on the lights", and "
// please" is appended. The leading space of the final result does not appear in the transcript.
TEST_F(Hearing, ResultsBuildTheTranscriptAndAudioWaitsForTheRecogniser) {
    recognizer.installDelay = 0.3;
    recognizer.assetsMissing = true;
    recognizer.cues = {{4096, {"turn", false}},
                       {6144, {"turn on", false}},
                       {8192, {" turn on the lights", true}},
                       {10240, {" please", false}}};
    auto session = begin();
    runtime.advance(1.0);
    ASSERT_TRUE(started && started->ok());
    EXPECT_EQ(texts, (std::vector<std::string>{"turn", "turn on", "turn on the lights",
                                               "turn on the lights please"}));
    // The last cue was never made final, yet its text is part of what finish returns.
    EXPECT_EQ(end(*session), "turn on the lights please");

    ASSERT_EQ(recognizer.streams.size(), 1u);
    const auto& stream = *recognizer.streams[0];
    EXPECT_EQ(stream.context, (std::vector<std::string>{"Firefox", "Dev"}));
    EXPECT_TRUE(stream.volatileResults);
    EXPECT_TRUE(stream.finalized);
    EXPECT_TRUE(stream.inputEnded);
    // What was heard while the assets installed reached the recogniser in one batch, and
    // every recorded sample was fed.
    const auto recorded = session->recorded();
    EXPECT_EQ(stream.pushedSamples, recorded.size());
    EXPECT_LT(stream.pushes, static_cast<int>(recorded.size() / VoiceTranscriber::tapFrames));
    // One second is 16000 samples; the tolerance allows for audio arriving in whole buffers that
    // need not end exactly at the second.
    EXPECT_NEAR(static_cast<double>(recorded.size()), 16000.0, 1024.0);
    EXPECT_EQ(countTraced("voice mic \"system default: Sim Microphone\" 16000 Hz \u00d7 1"), 1u);
    // The install takes 0.3 s, or 4800 samples, but only complete buffers count: 4096 samples are
    // 0.256 s, traced as 0.26.
    EXPECT_EQ(countTraced("voice recogniser ready after 0.26s of audio"), 1u);
}

// Finishing at 0.5 s, halfway through a 1 s install, answers at once with no text and keeps about
// 8000 samples. The start callback still comes when the install ends, and the stream opened then
// is cancelled without being fed.
TEST_F(Hearing, FinishBeforeTheRecogniserIsReadyKeepsTheAudio) {
    recognizer.assetsMissing = true;
    recognizer.installDelay = 1.0;
    auto session = begin();
    runtime.advance(0.5);
    EXPECT_EQ(end(*session), "");
    EXPECT_NEAR(static_cast<double>(session->recorded().size()), 8000.0, 1024.0);
    EXPECT_FALSE(started);
    runtime.advance(1.0);
    ASSERT_TRUE(started);
    EXPECT_TRUE(started->ok());
    ASSERT_EQ(recognizer.streams.size(), 1u);
    EXPECT_TRUE(recognizer.streams[0]->cancelled);
    EXPECT_EQ(recognizer.streams[0]->pushes, 0);
    EXPECT_FALSE(devices.lastInput()->isRunning());
}

TEST_F(Hearing, RecordingOnlyAndSilentSessions) {
    // This kind starts without the recogniser, so success is already there before the runtime
    // runs, and no stream is ever opened.
    auto recordOnly = begin(VoiceRecognizer::parakeetOnly);
    ASSERT_TRUE(started && started->ok());
    runtime.advance(0.5);
    EXPECT_EQ(end(*recordOnly), "");
    EXPECT_FALSE(recordOnly->recorded().empty());
    EXPECT_TRUE(recognizer.streams.empty());

    // Clears the answer of the recording-only session, which begin would leave in place.
    started.reset();
    auto silent = begin();
    runtime.advance(0.5);
    EXPECT_EQ(end(*silent), "");
    EXPECT_TRUE(texts.empty());
    // The locale and the assets were looked up once for the process.
    EXPECT_EQ(recognizer.assetChecks, 1);
    auto again = begin();
    runtime.drain();
    again->cancel();
    EXPECT_EQ(recognizer.assetChecks, 1);
}

// The refusal arrives through the runtime, so there is no answer until the drain. An input has
// been created by then, but it was never started.
TEST_F(Hearing, AccessAskedOnceAndRefused) {
    devices.status = MicrophoneAuthorization::notDetermined;
    devices.grantsWhenAsked = false;
    auto session = begin();
    EXPECT_FALSE(started);
    runtime.drain();
    ASSERT_TRUE(started);
    ASSERT_FALSE(started->ok());
    EXPECT_EQ(started->error(), VoiceTranscriber::Error::of(StartError::microphoneDenied));
    EXPECT_EQ(started->error().description,
              "Tindra cannot open the microphone: your user may need to be in the audio group");
    EXPECT_EQ(devices.prompts, 1);
    EXPECT_EQ(devices.lastInput()->startCount(), 0);
}

TEST_F(Hearing, RecordingStopsGrowingAtTwoMinutes) {
    recognizer.closing = {{"next workspace", true}};
    auto session = begin();
    // Five seconds past the limit. The recording and the samples fed to the recogniser stop at the
    // same count, and the session still finishes normally with its closing text.
    runtime.advance(125);
    EXPECT_EQ(session->recorded().size(), VoiceTranscriber::maximumSamples);
    EXPECT_EQ(recognizer.streams[0]->pushedSamples, VoiceTranscriber::maximumSamples);
    EXPECT_EQ(end(*session), "next workspace");
}

// The new format is 48 kHz stereo, yet half a second still adds about 8000 samples: the recording
// stays at 16 kHz mono across the change. The same input is started a second time instead of a new
// session being made.
TEST_F(Hearing, AConfigurationChangeAttachesAgainIntoTheSameRecording) {
    auto session = begin();
    runtime.advance(0.5);
    const auto before = session->recorded().size();
    devices.lastInput()->postConfigurationChange(AudioFormat{48000, 2});
    runtime.advance(0.5);
    EXPECT_EQ(countTraced("voice audio reconfigured: attaching again"), 1u);
    EXPECT_EQ(countTraced("voice mic \"system default: Sim Microphone\" 48000 Hz \u00d7 2"), 1u);
    EXPECT_EQ(devices.lastInput()->startCount(), 2);
    EXPECT_NEAR(static_cast<double>(session->recorded().size() - before), 8000.0, 1100.0);
    EXPECT_EQ(end(*session), "");
    // Once stopped, a change does nothing.
    devices.lastInput()->postConfigurationChange();
    EXPECT_EQ(countTraced("voice audio reconfigured: attaching again"), 1u);
}

// Each script breaks the input at a different point: its rate, its tap or its start. Whichever it
// is, the session must report the error, leave the input stopped with no tap, and still answer
// finish with empty text.
TEST_F(Hearing, MicrophoneFailuresEndTheSession) {
    struct Case {
        const char* name;
        FileAudioInput::Script script;
        VoiceTranscriber::Error error;
        // Null where no trace line is checked for the case.
        const char* line;
    };
    FileAudioInput::Script zero, throwing, unnamed, failing;
    zero.zeroRate = true;
    throwing.throwsAtTap = true;
    throwing.tapReason = "format mismatch";
    // With no reason given, the trace falls back to "tapRefused".
    unnamed.throwsAtTap = true;
    failing.startError = "device busy";
    const std::vector<Case> cases{
        {"no rate", zero, VoiceTranscriber::Error::of(StartError::noMicrophone), nullptr},
        {"exception at the tap", throwing, VoiceTranscriber::Error::of(StartError::noMicrophone),
         "voice tap refused: format mismatch"},
        {"exception without reason", unnamed, VoiceTranscriber::Error::of(StartError::noMicrophone),
         "voice tap refused: tapRefused"},
        {"start error", failing, VoiceTranscriber::Error::platform("device busy"), nullptr},
    };
    for (const auto& c : cases) {
        devices.setInput(c.script);
        // Without the reset, the previous case's error could satisfy the checks for this one.
        started.reset();
        auto session = begin();
        runtime.drain();
        ASSERT_TRUE(started) << c.name;
        ASSERT_FALSE(started->ok()) << c.name;
        EXPECT_EQ(started->error(), c.error) << c.name;
        EXPECT_FALSE(devices.lastInput()->isRunning()) << c.name;
        EXPECT_FALSE(devices.lastInput()->hasTap()) << c.name;
        if (c.line) {
            EXPECT_EQ(countTraced(c.line), 1u) << c.name;
        }
        EXPECT_EQ(end(*session), "") << c.name;
    }
    // The streams add up over all the cases, so this shows that none of them got as far as opening
    // one.
    EXPECT_TRUE(recognizer.streams.empty());
}

// With no preference set, the wired microphone wins although the wireless one is listed first. A
// stored preference of "bt" matches the device's string identifier and overrides that choice.
TEST_F(Hearing, TheChosenMicrophoneIsSelected) {
    devices.devices = {{7, "bt", "Headset", MicrophoneTransport::wireless},
                       {3, "usb", "Desk Mic", MicrophoneTransport::wired}};
    auto first = begin();
    runtime.drain();
    EXPECT_EQ(devices.lastInput()->selectedDevice(), 3u);
    first->cancel();
    desktop.set(platform::Preferences::ownDomain, Microphones::preferenceKey, std::string("bt"));
    auto second = begin();
    runtime.drain();
    EXPECT_EQ(devices.lastInput()->selectedDevice(), 7u);
    second->cancel();
    EXPECT_EQ(countTraced("voice mic \"Desk Mic\" 16000 Hz \u00d7 1"), 1u);
    EXPECT_EQ(countTraced("voice mic \"Headset\" 16000 Hz \u00d7 1"), 1u);
}

TEST_F(Hearing, TheLocaleFallsBackToEnglish) {
    hearing.userLocale = "de-DE";
    auto session = begin();
    runtime.drain();
    ASSERT_EQ(recognizer.streams.size(), 1u);
    EXPECT_EQ(recognizer.streams[0]->locale, "en-US");
    // The devices are shared with the second half, whose last check expects no running input.
    session->cancel();

    platform::ScriptedSpeechRecognizer none{runtime};
    none.locales.clear();
    VoiceHearing elsewhere{devices, files, none, desktop, trace, "de-DE"};
    auto failing = VoiceTranscriber::make(elsewhere, VoiceRecognizer::apple);
    std::optional<Result<void, VoiceTranscriber::Error>> result;
    failing->start({}, {}, [&](auto value) { result = std::move(value); });
    // With no locale at all the error comes inside start, so no drain is needed before looking at
    // it.
    ASSERT_TRUE(result && !result->ok());
    EXPECT_EQ(result->error(), VoiceTranscriber::Error::of(StartError::noLocale));
    EXPECT_FALSE(devices.lastInput()->isRunning());
}

TEST_F(Hearing, FilesRoundTripAndConvert) {
    std::vector<float> samples(1600);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<float>(i % 50) / 50.0f;
    ASSERT_TRUE(VoiceTranscriber::write(files, samples, "/take.wav"));
    auto back = VoiceTranscriber::read(files, "/take.wav");
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, samples);

    // Samples are interleaved: 48000 frames of two channels make one second, which becomes about
    // 16000 mono samples.
    files.put("/48k.wav", {{48000, 2}, std::vector<float>(48000 * 2, 0.25f)});
    auto converted = VoiceTranscriber::read(files, "/48k.wav");
    ASSERT_TRUE(converted);
    EXPECT_NEAR(static_cast<double>(converted->size()), 16000.0, 16.0);

    EXPECT_FALSE(VoiceTranscriber::read(files, "/missing.wav"));
    // 601000 samples at 1000 Hz are 601 seconds, one over the limit. The message rounds 10.02
    // minutes to 10.0, and the low rate keeps the buffer small.
    files.put("/long.wav", {{1000, 1}, std::vector<float>(601 * 1000)});
    auto tooLong = VoiceTranscriber::read(files, "/long.wav");
    ASSERT_FALSE(tooLong);
    EXPECT_EQ(tooLong.error(),
              "/long.wav is 10.0 minutes long; voice files may be at most 10 minutes");
}

// Both answers arrive without a drain. The asset count reaches two, so the call for the missing
// file checks the assets as well, whereas sessions reuse the first lookup.
TEST_F(Hearing, FileTranscriptionIsTrimmedAndChecksAssetsEachTime) {
    recognizer.fileTexts["/a.wav"] = "  open firefox\t";
    std::vector<Result<std::string, VoiceTranscriber::Error>> answers;
    auto collect = [&](Result<std::string, VoiceTranscriber::Error> r) {
        answers.push_back(std::move(r));
    };
    VoiceTranscriber::transcribe(hearing, "/a.wav", {}, collect);
    VoiceTranscriber::transcribe(hearing, "/missing.wav", {}, collect);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(*answers[0], "open firefox");
    EXPECT_FALSE(answers[1]);
    EXPECT_EQ(recognizer.assetChecks, 2);
}

}  // namespace
}  // namespace orvane
