// Typed voice requests over the socket of the built daemon (headless, on the sim backend):
// the report a client reads, a performed switch, one undo point, and a request only a
// language model would understand, which this platform has none for.

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>

#include "OrvanePlatform/Speech/SpokenFixtures.h"
#include "Voice/VoiceBench.h"

#include "Socket/UnixSocketClient.h"
#include "TestSupport/BuiltPath.h"
#include "TestSupport/DaemonProcess.h"
#include "TestSupport/SocketTestSupport.h"

namespace orvane {
namespace {

// Drives the built daemon as a separate process through its Unix socket, with typed requests on
// the sim backend in the first fixture and with recordings on the null backend in the second. Each
// test gets its own folder and daemon, started by the fixture's constructor, and waits for
// ORVANE_READY before its first request. Replies arrive as IPCResponse values whose ok, error and
// message are checked. The fixture's destructor sends SIGTERM and expects exit status 0, so
// shutdown is part of every test.
class VoiceProcessTest : public ::testing::Test {
  protected:
    VoiceProcessTest()
        : daemon(test::builtPath(ORVANE_DAEMON), folder.path(), "daemon",
                 {"--headless", "--socket", socketPath(), "--data-dir", folder.path() + "/data",
                  "--backend", "sim"}) {}
    ~VoiceProcessTest() override {
        daemon.signal(SIGTERM);
        // EXPECT and not ASSERT, since gtest's fatal assertions cannot be used in a destructor.
        EXPECT_EQ(daemon.waitForExit(), 0);
    }

    std::string socketPath() const { return folder.path() + "/d.sock"; }
    // A failed exchange marks the test as failed without stopping it, and the caller gets a
    // default IPCResponse. A refusal by the daemon is different: it arrives as a response whose ok
    // is false.
    IPCResponse send(OrvaneCommand command) {
        auto response = UnixSocketClient::send(IPCRequest{"v", std::move(command)}, socketPath());
        EXPECT_TRUE(response.ok());
        return response.ok() ? response.value() : IPCResponse{};
    }
    IPCResponse say(std::string text, bool dryRun = false) {
        return send(commands::VoiceText{std::move(text), dryRun});
    }
    std::string activeWorkspace() { return send(commands::GetState{}).state->activeWorkspaceID; }

    // Must stay declared before daemon: members are built in declaration order, and the daemon's
    // arguments already read this folder's path. Destruction runs the other way, so the process
    // object goes before its folder.
    testing::SocketDirectory folder;
    test::DaemonProcess daemon;
};

TEST_F(VoiceProcessTest, ADryRunReportsThePlanAndItsCommandsAndChangesNothing) {
    ASSERT_TRUE(daemon.waitForOutput("ORVANE_READY")) << daemon.errors();
    IPCResponse dry = say("switch to dev", true);
    EXPECT_TRUE(dry.ok);
    EXPECT_EQ(dry.error, std::nullopt);
    // Compared as a whole, so key order and spacing count. The plan keeps the spoken name dev,
    // while the summary shows the target already resolved to 2. The backslashes in the raw string
    // are JSON's own escapes.
    EXPECT_EQ(dry.message,
              R"x({"ok":true,"plan":{"action":"switchWorkspace","panes":[],"vertical":false,)x"
              R"x("workspace":"dev"},"source":"grammar",)x"
              R"x("summary":"switchWorkspace(target: \"2\")","transcript":"switch to dev"})x");
    // The plan targets workspace 2, so 1 here shows that nothing was performed.
    EXPECT_EQ(activeWorkspace(), "1");

    // The slash must come back as typed, not in the escaped form that JSON also permits.
    IPCResponse slash = say("switch to dev/ops", true);
    ASSERT_TRUE(slash.message) << slash.error.value_or("");
    EXPECT_NE(slash.message->find(R"("transcript":"switch to dev/ops")"), std::string::npos)
        << *slash.message;
}

TEST_F(VoiceProcessTest, APerformedSwitchAndOneUndoPointThatADryRunLeavesInPlace) {
    ASSERT_TRUE(daemon.waitForOutput("ORVANE_READY")) << daemon.errors();
    IPCResponse switched = say("switch to dev");
    EXPECT_TRUE(switched.ok) << switched.error.value_or("");
    EXPECT_NE(switched.message->find(R"("summary":"Switched to Dev")"), std::string::npos)
        << *switched.message;
    EXPECT_EQ(activeWorkspace(), "2");
    EXPECT_EQ(send(commands::VoiceUndo{}).error, "Nothing to undo") << "a switch keeps none";

    IPCResponse tidied = say("tidy");
    EXPECT_TRUE(tidied.ok) << tidied.error.value_or("");
    // Runs between tidy and its undo: if a dry run cleared the undo point, the VoiceUndo below
    // would fail.
    EXPECT_TRUE(say("switch to main", true).ok);
    IPCResponse undone = send(commands::VoiceUndo{});
    EXPECT_TRUE(undone.ok) << undone.error.value_or("");
    EXPECT_EQ(undone.message, "undone");
    // The first undo used up the only point, so a second one is refused and carries an error in
    // place of a message.
    IPCResponse again = send(commands::VoiceUndo{});
    EXPECT_FALSE(again.ok);
    EXPECT_EQ(again.error, "Nothing to undo");
    EXPECT_EQ(again.message, std::nullopt);
}

TEST_F(VoiceProcessTest, ARequestOutsideTheGrammarNeedsTheMissingLanguageModel) {
    ASSERT_TRUE(daemon.waitForOutput("ORVANE_READY")) << daemon.errors();
    IPCResponse response = say("put mail on the left and safari on the right");
    EXPECT_FALSE(response.ok);
    EXPECT_EQ(response.error, "Apple Intelligence model unavailable (deviceNotEligible)");
    EXPECT_EQ(response.message, std::nullopt);
}

// The bench over the socket of a headless daemon that hears with the real recogniser (the
// null backend: ALSA, libsndfile and pocketsphinx), on recordings spoken by espeak-ng.
class VoiceBenchProcessTest : public ::testing::Test {
  protected:
    VoiceBenchProcessTest()
        : daemon(test::builtPath(ORVANE_DAEMON), folder.path(), "daemon",
                 {"--headless", "--socket", socketPath(), "--data-dir", folder.path() + "/data",
                  "--backend", "null"}) {}
    ~VoiceBenchProcessTest() override {
        daemon.signal(SIGTERM);
        EXPECT_EQ(daemon.waitForExit(), 0);
    }
    std::string socketPath() const { return folder.path() + "/d.sock"; }
    IPCResponse send(OrvaneCommand command) {
        auto response = UnixSocketClient::send(IPCRequest{"b", std::move(command)}, socketPath());
        EXPECT_TRUE(response.ok());
        return response.ok() ? response.value() : IPCResponse{};
    }

    // Declared before daemon for the same reason as in the fixture above: the daemon's arguments
    // are built from its path.
    testing::SocketDirectory folder;
    test::DaemonProcess daemon;
};

TEST_F(VoiceBenchProcessTest, ReportsEachRecogniserOnSpokenGrammarPhrasesAndRefusesToRecord) {
    ASSERT_TRUE(daemon.waitForOutput("ORVANE_READY")) << daemon.errors();
    const std::filesystem::path samples = folder.path() + "/samples";
    std::filesystem::create_directories(samples);
    const std::vector<std::string> said{"switch to trading", "next workspace"};
    for (std::size_t i = 0; i < said.size(); ++i) {
        // Index 0 gives 01.wav and 01.txt, index 1 gives 02.wav and 02.txt. The text file holds
        // the words spoken, which the report returns as said.
        const std::string base = samples.string() + "/0" + std::to_string(i + 1);
        if (!testing::speakFixture(said[i], testing::fixtureVoices()[0], base + ".wav"))
            GTEST_SKIP() << "espeak-ng cannot speak here";
        std::ofstream(base + ".txt") << said[i] << "\n";
    }
    // Neither a recording nor its transcript, so the report must still have exactly two rows.
    std::ofstream(samples / "notes.md") << "not a recording";

    IPCResponse bench = send(commands::VoiceBench{samples.string(), testing::spokenDesktopNames()});
    ASSERT_TRUE(bench.ok) << bench.error.value_or("");
    ASSERT_TRUE(bench.message);
    const std::string& text = *bench.message;
    EXPECT_EQ(text.find("\\/"), std::string::npos) << "slashes are written as they are";
    // Pins the indented layout and the order of keys: overall comes first, and apple first within
    // it.
    EXPECT_TRUE(text.starts_with("{\n  \"overall\": {\n    \"apple\": ")) << text;
    const auto report = decodeJSON<VoiceBenchReport>(text);
    ASSERT_TRUE(report.ok()) << text;
    // ASSERT, because the lines below index both rows.
    ASSERT_EQ(report.value().rows.size(), 2u);
    EXPECT_EQ(report.value().rows[0].file, "01.wav");
    EXPECT_EQ(report.value().rows[1].file, "02.wav");
    EXPECT_EQ(report.value().rows[1].said, "next workspace");
    for (const auto& row : report.value().rows) {
        EXPECT_EQ(row.heard.at("parakeet"), "") << "no second recogniser's model here";
        // With nothing heard, every word said counts as missed: 2 of 2 for "next workspace", a
        // rate of 1.
        EXPECT_EQ(row.wordErrorRate.at("parakeet+names"), 1);
    }
    // An upper bound, not an exact figure: recognition may miss up to half the words and still
    // pass.
    EXPECT_LE(report.value().overall.at("apple"), 0.5) << text;
    EXPECT_EQ(report.value().overall.at("parakeet"), 1);
    EXPECT_EQ(report.value().terms.front(), "Main");

    // A folder without recordings and a folder that does not exist are told apart by their error
    // texts.
    std::filesystem::create_directories(folder.path() + "/empty");
    IPCResponse empty = send(commands::VoiceBench{folder.path() + "/empty", std::nullopt});
    EXPECT_FALSE(empty.ok);
    EXPECT_EQ(empty.error,
              "No recordings in " + folder.path() + "/empty: run `orvane voice-record` first");
    IPCResponse missing = send(commands::VoiceBench{folder.path() + "/none", std::nullopt});
    EXPECT_EQ(missing.error, folder.path() + "/none: No such file or directory");

    IPCResponse record = send(commands::VoiceRecord{});
    EXPECT_FALSE(record.ok);
    EXPECT_EQ(record.error, "A headless Tindra cannot record voice samples");
}

}  // namespace
}  // namespace orvane
