// The voice libraries in the built daemon: none of them is mapped until something hears, and
// the first hearing opens them.

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>

#include "OrvanePlatform/Speech/SpokenFixtures.h"
#include "Socket/UnixSocketClient.h"
#include "TestSupport/BuiltPath.h"
#include "TestSupport/DaemonProcess.h"
#include "TestSupport/SocketTestSupport.h"

namespace orvane {
namespace {

// Checks through the process's memory map when a headless daemon loads its voice libraries: absent
// once it is ready, present after one VoiceBench request. The map is read from /proc, so this
// needs Linux and a daemon that is still running; a file that cannot be opened gives empty text.
// No voice request may come before the first reading.
std::string mappedFiles(pid_t pid) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::stringstream text;
    text << maps.rdbuf();
    return text.str();
}

TEST(VoiceStackProcessTest, TheVoiceLibrariesAreMappedOnlyOnceSomethingHears) {
    testing::SocketDirectory folder;
    const std::string socket = folder.path() + "/d.sock";
    test::DaemonProcess daemon(test::builtPath(ORVANE_DAEMON), folder.path(), "daemon",
                               {"--headless", "--socket", socket, "--data-dir",
                                folder.path() + "/data", "--backend", "null"});
    ASSERT_TRUE(daemon.waitForOutput("ORVANE_READY")) << daemon.errors();
    const std::filesystem::path samples = folder.path() + "/samples";
    std::filesystem::create_directories(samples);
    if (!testing::speakFixture("next workspace", testing::fixtureVoices()[0], samples / "01.wav"))
        GTEST_SKIP() << "espeak-ng cannot speak here";
    std::ofstream(samples / "01.txt") << "next workspace\n";

    // Searched for as substrings of the map, so directories and version suffixes do not matter.
    const std::vector<std::string> voiceLibraries{"orvane-voice.so", "libpocketsphinx",
                                                  "libespeak-ng", "libsndfile", "libsamplerate"};
    const auto before = mappedFiles(daemon.pid());
    // Guards the absence checks below: an empty map would contain no voice library either and
    // would pass them all.
    ASSERT_NE(before.find("libc.so"), std::string::npos) << before;
    for (const auto& library : voiceLibraries)
        EXPECT_EQ(before.find(library), std::string::npos) << library << " mapped at start-up";

    auto bench = UnixSocketClient::send(
        IPCRequest{"b", commands::VoiceBench{samples.string(), testing::spokenDesktopNames()}},
        socket);
    // The outer ok says that a reply arrived, the inner one that the bench succeeded; the error
    // text is read only when there is a reply.
    ASSERT_TRUE(bench.ok() && bench->ok) << (bench.ok() ? bench->error.value_or("") : "");
    const auto after = mappedFiles(daemon.pid());
    for (const auto& library : voiceLibraries)
        EXPECT_NE(after.find(library), std::string::npos) << library << " not mapped after hearing";

    // There is no fixture here, so the test stops the daemon itself, after the second map has been
    // read.
    daemon.signal(SIGTERM);
    EXPECT_EQ(daemon.waitForExit(), 0);
}

}  // namespace
}  // namespace orvane
