/*
 * Checks the ALSA side of audio input: turning device hints into a list of microphones, reading
 * the state of the laptop lid, and capturing sound. The list is tested with made-up hints and
 * drivers, the lid with files in a temporary folder. Capture is tested once without a sound card
 * and once against a fixture file served by an ALSA plugin, for which HOME is changed for a while
 * and ALSA's cached configuration is dropped before and after.
 */
#include <alsa/asoundlib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <thread>

#include "Audio/AlsaAudioDevices.h"
#include "Audio/AlsaAudioInput.h"
#include "Audio/AlsaDeviceList.h"
#include "TestSupport/TemporaryDirectory.h"

namespace orvane::platform {
namespace {

using T = MicrophoneTransport;

TEST(AlsaDeviceListTests, OneInputPerCardWithTheDriversTransport) {
    // The third field is the direction, and an empty one means both ways in ALSA, so "default"
    // stays despite the word Output in its description. The null device, the pure outputs and the
    // second entry of card PCH are left out.
    const std::vector<AlsaDeviceList::Hint> hints{
        {"null", "Discard all samples (playback) or generate zero samples (capture)", ""},
        {"default", "Default ALSA Output (currently PipeWire Media Server)", ""},
        {"sysdefault:CARD=PCH", "HDA Intel PCH, ALC257 Analog\nDefault Audio Device", ""},
        {"front:CARD=PCH,DEV=0", "HDA Intel PCH, ALC257 Analog\nFront output / input", ""},
        {"hdmi:CARD=PCH,DEV=0", "HDA Intel PCH, HDMI 0\nHDMI Audio Output", "Output"},
        {"sysdefault:CARD=Headset", "USB Headset, USB Audio\nDefault Audio Device", ""},
        {"hdmi:CARD=NVidia,DEV=0", "HDA NVidia, HDMI 0", "Output"},
        {"bluealsa:DEV=00:11:22:33:44:55,PROFILE=sco", "Bluetooth Headset", ""},
        {"sysdefault:CARD=Loopback", "Loopback, Loopback PCM", ""},
        {"sysdefault:CARD=Gone", "Unknown card", "Input"},
    };
    // Gone has no driver here, so its transport has to fall back to other. The bluealsa entry
    // names no card at all and is still recognised as wireless.
    const std::map<std::string, std::string> drivers{{"PCH", "HDA-Intel"},
                                                     {"Headset", "USB-Audio"},
                                                     {"NVidia", "HDA-Intel"},
                                                     {"Loopback", "Loopback"}};
    const auto inputs =
        AlsaDeviceList::inputs(hints, [&](const std::string& card) -> std::optional<std::string> {
            auto it = drivers.find(card);
            if (it == drivers.end()) return std::nullopt;
            return it->second;
        });
    // The ids count only the devices that are kept, and each name is the first line of its
    // description.
    const std::vector<AudioDevice> expected{
        {1, "default", "Default ALSA Output (currently PipeWire Media Server)", T::other},
        {2, "sysdefault:CARD=PCH", "HDA Intel PCH, ALC257 Analog", T::builtIn},
        {3, "sysdefault:CARD=Headset", "USB Headset, USB Audio", T::wired},
        {4, "bluealsa:DEV=00:11:22:33:44:55,PROFILE=sco", "Bluetooth Headset", T::wireless},
        {5, "sysdefault:CARD=Loopback", "Loopback, Loopback PCM", T::other},
        {6, "sysdefault:CARD=Gone", "Unknown card", T::other},
    };
    EXPECT_EQ(inputs, expected);
}

TEST(AlsaDeviceListTests, TheLidFileSaysWhetherItIsClosed) {
    testing::TemporaryDirectory folder;
    // A machine without a lid has no such folder, which must read as not closed.
    AlsaAudioDevices missing({}, (folder.path() / "none").string());
    EXPECT_FALSE(missing.isLidClosed());
    std::filesystem::create_directories(folder.path() / "LID0");
    testing::writeFileText(folder.path() / "LID0" / "state", "state:      closed\n");
    AlsaAudioDevices closed({}, folder.path().string());
    EXPECT_TRUE(closed.isLidClosed());
    // The same object is asked again after the file changes, so the state may not be remembered
    // from the first call.
    testing::writeFileText(folder.path() / "LID0" / "state", "state:      open\n");
    EXPECT_FALSE(closed.isLidClosed());
    EXPECT_EQ(closed.authorization(), MicrophoneAuthorization::authorized);
}

/// Runs `body` with standard error sent to a file; what was written there.
template <class Body>
std::string standardErrorOf(Body&& body) {
    // Empties the buffer before the switch, so earlier output does not land in the file. The
    // switch is made on descriptor 2, which also catches what C libraries print.
    std::fflush(stderr);
    char name[] = "/tmp/orvane-stderr-XXXXXX";
    const int file = ::mkstemp(name);
    const int saved = ::dup(2);
    ::dup2(file, 2);
    body();
    // Text still buffered from the body has to reach the file before the old descriptor is put
    // back.
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    // Opened anew by name to read from the start, since the offset of the first descriptor has
    // moved on with the writing.
    std::ifstream in(name);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ::close(file);
    ::unlink(name);
    return text;
}

TEST(AlsaAudioInputTests, NoSoundCardIsNoInputAndNothingOnStandardError) {
    if (std::filesystem::exists("/dev/snd")) GTEST_SKIP() << "this machine has sound hardware";
    std::vector<std::string> logged;
    std::mutex lock;
    // The lock allows for log lines that arrive from another thread.
    AlsaAudioDevices devices([&](const std::string& line) {
        std::lock_guard guard(lock);
        logged.push_back(line);
    });
    // Starts with a value other than the expected zeros, so the check below proves that the input
    // reported them.
    AudioFormat format{1, 1};
    std::optional<std::string> started;
    const auto written = standardErrorOf([&] {
        auto input = devices.makeInput();
        format = input->inputFormat();
        // start returns the text of an error, or nothing on success, so a value is what this test
        // expects.
        started = input->start();
    });
    EXPECT_EQ(written, "");
    EXPECT_EQ(format, (AudioFormat{0, 0}));
    EXPECT_TRUE(started);
    std::lock_guard guard(lock);
    EXPECT_FALSE(logged.empty());
}

// A private configuration (the test's own HOME) serves a raw fixture through ALSA's file
// plugin over its null device: capture as it runs on a machine with a microphone.
TEST(AlsaAudioInputTests, CapturesTheFixtureThroughTheFilePlugin) {
    testing::TemporaryDirectory home;
    std::vector<float> fixture(16000);
    // A ramp from -0.5 up to 0.4975 that repeats every 400 samples. 1024 is no multiple of 400, so
    // a lost or doubled buffer shifts the ramp and fails the comparison.
    for (std::size_t i = 0; i < fixture.size(); ++i)
        fixture[i] = static_cast<float>(i % 400) / 400.0f - 0.5f;
    const auto raw = home.path() / "fixture.raw";
    {
        // The inner block closes the stream, so all 64000 bytes are on disk before ALSA opens the
        // file.
        std::ofstream out(raw, std::ios::binary);
        out.write(reinterpret_cast<const char*>(fixture.data()),
                  static_cast<std::streamsize>(fixture.size() * 4));
    }
    testing::writeFileText(
        home.path() / ".asoundrc",
        "pcm.orvanefixture {\n  type file\n  slave.pcm null\n  file \"/dev/null\"\n"
        "  infile \"" +
            raw.string() + "\"\n  format raw\n}\n");
    const char* oldHome = std::getenv("HOME");
    // Copied because setenv may invalidate the text that getenv returned.
    const std::string savedHome = oldHome ? oldHome : "";
    ::setenv("HOME", home.path().c_str(), 1);
    // ALSA keeps its parsed configuration, so it must be dropped for the .asoundrc in the new HOME
    // to be read.
    snd_config_update_free_global();

    AlsaAudioInput input([] { return std::vector<AudioDevice>{}; }, "orvanefixture");
    const auto format = input.inputFormat();
    std::mutex lock;
    std::condition_variable enough;
    std::vector<float> heard;
    std::size_t buffers = 0, badLengths = 0;
    // Installed before start, since the comparison below begins with the very first sample.
    input.installTap(1024, format, [&](const AudioBuffer& buffer) {
        std::lock_guard guard(lock);
        ++buffers;
        if (buffer.frameLength() != 1024) ++badLengths;
        const auto samples = buffer.channel(0);
        heard.insert(heard.end(), samples.begin(), samples.end());
        // Fifteen buffers hold 15360 samples, so the sixteenth, with 16384, is the one that wakes
        // the test.
        if (heard.size() >= fixture.size()) enough.notify_one();
    });
    input.prepare();
    const auto error = input.start();
    {
        std::unique_lock guard(lock);
        // A failed start ends the wait at once, and the time limit keeps a stalled capture from
        // hanging the test.
        enough.wait_for(guard, std::chrono::seconds(10),
                        [&] { return heard.size() >= fixture.size() || error; });
    }
    const auto stoppedAt = std::chrono::steady_clock::now();
    // Called after the lock is released: a tap waiting for it could otherwise hold up a stop that
    // waits for the capture to end.
    input.stop();
    const auto stopTook = std::chrono::steady_clock::now() - stoppedAt;
    // Restored ahead of the assertions, because a failing ASSERT leaves the test at once and later
    // tests would inherit the fixture's HOME.
    if (oldHome) ::setenv("HOME", savedHome.c_str(), 1);
    snd_config_update_free_global();

    ASSERT_FALSE(error) << *error;
    EXPECT_EQ(format, (AudioFormat{16000, 1}));
    std::lock_guard guard(lock);
    ASSERT_GE(heard.size(), fixture.size());
    EXPECT_EQ(badLengths, 0u);
    // Compares exactly, so the samples must arrive without any conversion. Samples beyond the
    // length of the fixture are ignored, and the size check above keeps the reading within bounds.
    EXPECT_TRUE(std::equal(fixture.begin(), fixture.end(), heard.begin()));
    EXPECT_LT(stopTook, std::chrono::seconds(1));
}

}  // namespace
}  // namespace orvane::platform
