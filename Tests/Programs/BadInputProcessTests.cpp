// The daemon as a real process, given input that must be refused: over-long texts, NUL
// bytes in a request line or in the checkpoint, folders and files in the wrong form, and a
// checkpoint the file system stops taking.

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "Codec/JSONCodec.h"
#include "Protocol/IPCResponse.h"
#include "Socket/UnixSocketClient.h"
#include "TestSupport/BuiltPath.h"
#include "TestSupport/DaemonProcess.h"
#include "TestSupport/FileSizeLimit.h"
#include "TestSupport/SocketTestSupport.h"
#include "TestSupport/TemporaryDirectory.h"

namespace orvane {
namespace {

using testing::SocketDirectory;

// `count` counts pieces, not bytes: a two-byte piece repeated 1000 times gives 2000 bytes.
std::string repeated(std::string_view piece, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += piece;
    return text;
}

// Keeps the socket and the data under one folder per test, so daemons started one after another in
// a test find the same checkpoint.
class BadInputProcessTest : public ::testing::Test {
  protected:
    std::string socketPath() const { return folder.path() + "/d.sock"; }
    std::string dataDir() const { return folder.path() + "/data"; }
    std::string checkpoint() const { return dataDir() + "/checkpoint.json"; }
    std::vector<std::string> arguments() const {
        return {"--headless", "--backend",  "sim",    "--socket",
                socketPath(), "--data-dir", dataDir()};
    }
    /// The daemon's answer to one raw request line.
    std::string exchange(const std::string& line) const {
        const int fd = testing::connectRaw(socketPath());
        // An ASSERT macro returns without a value and so cannot stand in a function that returns a
        // string; the failure is recorded here and the next line leaves.
        EXPECT_GE(fd, 0);
        if (fd < 0) return "";
        const std::string sent = line + "\n";
        // The length comes from the string and not from a terminator, so bytes after a NUL are
        // sent too. A partial write counts as a failure.
        EXPECT_EQ(::write(fd, sent.data(), sent.size()), static_cast<ssize_t>(sent.size()));
        std::string answer = testing::readToEnd(fd);
        ::close(fd);
        return answer;
    }
    IPCResponse send(const OrvaneCommand& command) const {
        auto answer = UnixSocketClient::send(IPCRequest{"t", command}, socketPath());
        // Covers the transport only. Whether the daemon carried the command out is in the `ok`
        // field of the response, which callers check themselves.
        EXPECT_TRUE(answer.ok());
        return answer.ok() ? *answer : IPCResponse{};
    }
    SocketDirectory folder;
};

TEST_F(BadInputProcessTest, RequestsWithOverLongTextsNULBytesOrBadFoldersAreRefused) {
    test::DaemonProcess daemon(test::builtPath(ORVANE_DAEMON), folder.path(), "daemon",
                               arguments());
    ASSERT_TRUE(daemon.waitForOutput("ORVANE_READY")) << daemon.errors();
    // The daemon may start with workspaces of its own, so the end of the test compares against
    // this count instead of a fixed number.
    const std::size_t workspacesBefore = send(commands::GetState{}).state->workspaces.size();
    // Built by count because a string made from the literal "\0" would end at its first byte and
    // be empty.
    const std::string nul(1, '\0');
    // Shows that the limit counts characters and not bytes: this name is accepted at 2000 bytes,
    // while one more "x" makes 1001 characters and is refused.
    const std::string longest = repeated("\xC3\xA9", 1000);  // 1000 characters, 2000 bytes
    const std::string tooLong = repeated("x", 1001);
    const std::string badPath = "The screenshot path must be absolute, without \"..\" components";
    // Inserts the command as it stands, without escaping, so each case can place raw bytes or JSON
    // escapes exactly where it needs them.
    auto request = [](const std::string& command) {
        return R"({"id":"r","command":)" + command + "}";
    };
    struct Case {
        std::string line;
        std::string error;  ///< empty for a request that is carried out
    };
    const std::vector<Case> cases{
        {request(R"({"createWorkspace":{"name":")" + longest + R"("}})"), ""},
        {request(R"({"createWorkspace":{"name":")" + longest + R"(x"}})"),
         "Field \"name\" is longer than 1000 characters."},
        {request(R"({"renameWorkspace":{"target":"Main","newName":")" + tooLong + R"("}})"),
         "Field \"newName\" is longer than 1000 characters."},
        {request(R"({"setVoiceWord":{"text":"Dev","heardAs":["dev",")" + tooLong + R"("]}})"),
         "Field \"heardAs\" is longer than 1000 characters."},
        {request(R"({"saveWorkspace":{"name":")" + tooLong + R"(","launchMissingApps":false}})"),
         "Field \"name\" is longer than 1000 characters."},
        {request(R"({"snapshotLayoutHistory":{"reason":")" + tooLong + R"("}})"),
         "Field \"reason\" is longer than 1000 characters."},
        {request(R"({"captureScreenshot":{"path":"/)" + repeated("x", 4095) + R"(.png"}})"),
         "Field \"path\" is longer than 4095 bytes."},
        {request(R"({"ping":{}})") + nul + "garbage", "Malformed IPCRequest JSON"},
        {request(R"({"ping":{}})") + nul, "Malformed IPCRequest JSON"},
        {request(R"({"createWorkspace":{"name":"a)" + nul + R"(b"}})"),
         "Malformed IPCRequest JSON"},
        {request(R"({"recordScreen":{"directory":"rel","display":0,"seconds":1}})"), badPath},
        {request(R"({"recordScreen":{"directory":"rel\u0000ignored","display":7,"seconds":1}})"),
         badPath},
        {request(R"({"recordScreen":{"directory":"/tmp/../rel","display":0,"seconds":1}})"),
         badPath},
        {request(R"({"captureScreenshot":{"path":"rel\u0000ignored.png"}})"), badPath},
        {request(R"({"dumpSwipePreviews":{"directory":"swipe-rel"}})"), badPath},
        {request(R"({"dumpSwipePreviews":{"directory":"swipe-nul\u0000ignored"}})"), badPath},
        {request(R"({"dumpSwipePreviews":{"directory":"/tmp/../swipe-rel"}})"), badPath},
        {request(R"({"voiceBench":{"directory":"bench-rel"}})"), badPath},
        {request(R"({"voiceBench":{"directory":"/bench\u0000ignored"}})"), badPath},
        {request(R"({"voiceBench":{"directory":"~/../bench"}})"), badPath},
    };
    // One daemon answers all the cases, each on a connection of its own, so a refusal must leave
    // it able to serve the next. Failure texts are cut short because some lines hold thousands of
    // bytes.
    for (const auto& c : cases) {
        const std::string answer = exchange(c.line);
        auto response = decodeJSON<IPCResponse>(answer);
        ASSERT_TRUE(response.ok()) << answer.substr(0, 200);
        EXPECT_EQ(response->ok, c.error.empty()) << c.line.substr(0, 120);
        EXPECT_EQ(response->error.value_or(""), c.error) << c.line.substr(0, 120);
    }
    // These are the names a wrongly accepted path would leave behind: a relative one, one cut off
    // at its NUL, and "/tmp/../swipe-rel" once resolved.
    for (const char* made : {"rel", "swipe-rel", "swipe-nul", "/swipe-rel"})
        EXPECT_FALSE(std::filesystem::exists(made)) << made;

    // Only the workspace of the longest name came in.
    const IPCResponse state = send(commands::GetState{});
    ASSERT_TRUE(state.state);
    std::vector<std::string> names;
    for (const auto& workspace : state.state->workspaces) names.push_back(workspace.name);
    EXPECT_EQ(std::count(names.begin(), names.end(), longest), 1);
    EXPECT_EQ(names.size(), workspacesBefore + 1);
    daemon.signal(SIGTERM);
    EXPECT_EQ(daemon.waitForExit(), 0);
}

TEST_F(BadInputProcessTest, ACheckpointHoldingANULIsUnreadableAndKept) {
    {
        // The block ends the first daemon before its checkpoint is read and before another daemon
        // uses the same socket.
        test::DaemonProcess daemon(test::builtPath(ORVANE_DAEMON), folder.path(), "first",
                                   arguments());
        ASSERT_TRUE(daemon.waitForOutput("ORVANE_READY")) << daemon.errors();
        EXPECT_TRUE(send(commands::CreateWorkspace{"Kept"}).ok);
        daemon.signal(SIGTERM);
        ASSERT_EQ(daemon.waitForExit(), 0);
    }
    const std::string good = testing::readFileText(checkpoint());
    ASSERT_NE(good.find("\"Kept\""), std::string::npos);
    const std::string nul(1, '\0');
    // The part before the NUL is a complete, valid checkpoint, so a reader that stopped at the NUL
    // would wrongly accept it. The second text has nothing after the NUL and must be refused as
    // well.
    for (const std::string& damaged : {good + nul + "garbage", good + nul}) {
        // The temporary stream closes at the end of this statement, so the whole file is on disk
        // before the daemon starts.
        std::ofstream(checkpoint(), std::ios::binary | std::ios::trunc) << damaged;
        test::DaemonProcess daemon(test::builtPath(ORVANE_DAEMON), folder.path(), "second",
                                   arguments());
        // No signal is sent: the daemon has to give up by itself.
        EXPECT_EQ(daemon.waitForExit(), 1);
        EXPECT_EQ(daemon.errors().rfind("Tindra couldn\u2019t open your saved session\n", 0), 0u)
            << daemon.errors();
        EXPECT_EQ(testing::readFileText(checkpoint()), damaged);
    }
}

TEST_F(BadInputProcessTest, AFullDiskIsSaidOnStandardErrorAndTheAuditCallsTheCheckpointStale) {
    {
        // This run only leaves a checkpoint behind, whose size sets the limit below.
        test::DaemonProcess daemon(test::builtPath(ORVANE_DAEMON), folder.path(), "first",
                                   arguments());
        ASSERT_TRUE(daemon.waitForOutput("ORVANE_READY")) << daemon.errors();
        daemon.signal(SIGTERM);
        ASSERT_EQ(daemon.waitForExit(), 0);
    }
    const auto size = std::filesystem::file_size(checkpoint());
    // An optional lets the daemon start inside the block of the limit and outlive it.
    std::optional<test::DaemonProcess> daemon;
    {
        // Leaves 300 bytes of room: enough for the checkpoint with its original name, too little
        // once a 600-character name replaces a short one.
        testing::FileSizeLimit full(size + 300);
        daemon.emplace(test::builtPath(ORVANE_DAEMON), folder.path(), "limited", arguments());
    }
    ASSERT_TRUE(daemon->waitForOutput("ORVANE_READY")) << daemon->errors();
    const std::string original = send(commands::GetState{}).state->workspaces.at(0).name;
    auto audit = [&] { return send(commands::Audit{}).message.value_or(""); };
    EXPECT_EQ(audit().find("checkpoint=stale"), std::string::npos);

    // A change the disk has no room for: every command still succeeds.
    EXPECT_TRUE(send(commands::RenameWorkspace{original, repeated("x", 600)}).ok);
    // The command is answered before the failed write shows in the audit, so the state has to be
    // polled.
    EXPECT_TRUE(testing::waitUntil([&] {
        return audit().find(" checkpoint=stale") != std::string::npos;
    })) << daemon->errors();
    // The old name brings the checkpoint back under the limit, so a later write succeeds and the
    // audit stops calling it stale.
    EXPECT_TRUE(send(commands::RenameWorkspace{repeated("x", 600), original}).ok);
    EXPECT_TRUE(testing::waitUntil([&] {
        return audit().find("checkpoint=stale") == std::string::npos;
    })) << daemon->errors();

    // Read only after both changes have been seen, so the failure and the recovery are both
    // expected in the one text.
    const std::string errors = daemon->errors();
    EXPECT_NE(errors.find("Tindra: Cannot write the checkpoint: "), std::string::npos) << errors;
    EXPECT_NE(errors.find("; the checkpoint stays behind until a write succeeds\n"),
              std::string::npos)
        << errors;
    EXPECT_NE(errors.find("Tindra: the checkpoint is written again\n"), std::string::npos)
        << errors;
    daemon->signal(SIGTERM);
    EXPECT_EQ(daemon->waitForExit(), 0);
    EXPECT_NE(testing::readFileText(checkpoint()).find("\"" + original + "\""), std::string::npos);
}

}  // namespace
}  // namespace orvane
