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
    InputTrace trace{(folder.path() / "marker").string(), (folder.path() / "trace.log").string(),
                     runtime.clock()};
    platform::AlsaAudioDevices devices(
        [&](const std::string& line) { trace.log([&] { return line; }); });
    platform::SndfileAudioFiles files;
    platform::ScriptedSpeechRecognizer recognizer{runtime};
    VoiceHearing hearing{devices, files, recognizer, desktop, trace};

    std::fflush(stderr);
    char name[] = "/tmp/orvane-stderr-XXXXXX";
    const int captured = ::mkstemp(name);
    const int saved = ::dup(2);
    ::dup2(captured, 2);
    std::optional<Result<void, VoiceTranscriber::Error>> started;
    auto session = VoiceTranscriber::make(hearing, VoiceRecognizer::apple);
    session->start({}, {}, [&](auto result) { started = std::move(result); });
    runtime.drain();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    ::close(captured);
    const auto written = testing::readFileText(name);
    ::unlink(name);

    ASSERT_TRUE(started);
    ASSERT_FALSE(started->ok());
    EXPECT_EQ(started->error(),
              VoiceTranscriber::Error::of(VoiceTranscriber::StartError::noMicrophone));
    EXPECT_EQ(written, "");
    trace.flush();
    const auto log = testing::readFileText(folder.path() / "trace.log");
    EXPECT_NE(log.find("voice mic \"system default: default\" 0 Hz \u00d7 0"), std::string::npos)
        << log;
    EXPECT_NE(log.find("voice alsa "), std::string::npos) << log;
}

}  // namespace
}  // namespace orvane
