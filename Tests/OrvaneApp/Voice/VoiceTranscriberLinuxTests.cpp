/*
 * Runs the voice transcriber against the real ALSA devices and the real sound file reader, with a
 * scripted recogniser and manual time around them. The first test swaps the process's standard
 * error for a temporary file while a session starts, restores it, and then checks the session's
 * error, the captured text and the trace. The second checks that reading and writing voice files
 * report failure, and that a 16 kHz take comes back unchanged.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "Audio/AlsaAudioDevices.h"
#include "Audio/SndfileAudioFiles.h"
#include "Sim/ManualRuntime.h"
#include "Sim/ScriptedSpeechRecognizer.h"
#include "Sim/SimDesktop.h"
#include "TestSupport/TemporaryDirectory.h"
#include "Voice/VoiceTranscriber.h"

namespace orvane {
namespace {

// The project's machines have no sound card: a session there fails as having no
// microphone, and libasound's complaints go to the trace, not to standard error.
TEST(VoiceTranscriberLinuxTests, NoSoundCardIsNoMicrophoneAndStandardErrorStaysClean) {
    if (std::filesystem::exists("/dev/snd")) GTEST_SKIP() << "this machine has sound hardware";
    testing::TemporaryDirectory folder;
    testing::writeFileText(folder.path() / "marker", "");
    platform::ManualRuntime runtime;
    platform::SimDesktop desktop{runtime};
    // Declared before the devices because their log callback captures the trace by reference and
    // may write to it as long as they live.
    InputTrace trace{(folder.path() / "marker").string(), (folder.path() / "trace.log").string(),
                     runtime.clock()};
    platform::AlsaAudioDevices devices(
        [&](const std::string& line) { trace.log([&] { return line; }); });
    platform::SndfileAudioFiles files;
    platform::ScriptedSpeechRecognizer recognizer{runtime};
    VoiceHearing hearing{devices, files, recognizer, desktop, trace};

    // Flushing first sends text already buffered by stdio to the real standard error, so it cannot
    // land in the capture file and fail the emptiness check.
    std::fflush(stderr);
    // The array has to be writable: mkstemp replaces the X's in place, and the resulting path is
    // used again below to read and unlink the file.
    char name[] = "/tmp/orvane-stderr-XXXXXX";
    const int captured = ::mkstemp(name);
    // This duplicate is the one way back to the original standard error once descriptor 2 points
    // at the file.
    const int saved = ::dup(2);
    ::dup2(captured, 2);
    std::optional<Result<void, VoiceTranscriber::Error>> started;
    auto session = VoiceTranscriber::make(hearing, VoiceRecognizer::apple);
    session->start({}, {}, [&](auto result) { started = std::move(result); });
    runtime.drain();
    // Anything still buffered must reach the capture file before descriptor 2 is switched back.
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    ::close(captured);
    const auto written = testing::readFileText(name);
    ::unlink(name);

    // The checks come after the restore because a failing ASSERT returns at once and would
    // otherwise leave descriptor 2 redirected for later tests.
    ASSERT_TRUE(started);
    ASSERT_FALSE(started->ok());
    EXPECT_EQ(started->error(),
              VoiceTranscriber::Error::of(VoiceTranscriber::StartError::noMicrophone));
    EXPECT_EQ(written, "");
    trace.flush();
    const auto log = testing::readFileText(folder.path() / "trace.log");
    // The microphone line is traced with a zero rate and zero channels, so the log shows what was
    // found even though the session then fails.
    EXPECT_NE(log.find("voice mic \"system default: default\" 0 Hz \u00d7 0"), std::string::npos)
        << log;
    EXPECT_NE(log.find("voice alsa "), std::string::npos) << log;
}

}  // namespace
}  // namespace orvane

namespace orvane {
namespace {

// A file the converter cannot bring to 16 kHz is an error naming it, never an empty take
// that a bench would score as silence.
TEST(VoiceTranscriberLinuxTests, ReadingFailsLoudlyWhereItCannotConvert) {
    testing::TemporaryDirectory folder;
    platform::SndfileAudioFiles files;
    const auto path = (folder.path() / "odd.wav").string();
    // 100 samples at 10 Hz last ten seconds, so length is not the problem; reaching 16000 Hz would
    // take a ratio of 1600.
    ASSERT_TRUE(files.writeWAV({{10, 1}, std::vector<float>(100, 0.1f)}, path));
    auto read = VoiceTranscriber::read(files, path);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), path + ": cannot convert 10 Hz \u00d7 1 to 16000 Hz mono");

    const auto take = (folder.path() / "01.wav").string();
    // One second already at 16 kHz mono needs no conversion, which is why the samples can be
    // compared exactly.
    const std::vector<float> samples(16000, 0.25f);
    ASSERT_TRUE(VoiceTranscriber::write(files, samples, take));
    auto back = VoiceTranscriber::read(files, take);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, samples);
    // The folder "none" was not created, so the write must report failure.
    EXPECT_FALSE(
        VoiceTranscriber::write(files, samples, (folder.path() / "none" / "02.wav").string()));
}

}  // namespace
}  // namespace orvane
