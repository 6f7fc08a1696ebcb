/*
 * Runs a real socket server inside the test process and checks what a client sees of it: answers,
 * refusals, error texts, and the socket file on disk. Tests talk to it through the client class,
 * or through raw descriptors when the bytes or the moment of closing matter. Requests are served
 * and the path is bound again on the server's own threads, so tests poll with a time limit, sleep
 * briefly, or hold a handler on a condition variable to fix the order of events. The final test
 * needs no server and checks the wording of the error messages.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <vector>

#include "Protocol/OrvanePaths.h"
#include "Socket/UnixSocketServer.h"
#include "TestSupport/SocketTestSupport.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
using testing::pings;
using testing::pong;
using testing::SocketDirectory;
using testing::waitUntil;

// Gives a string for both outcomes, so that a request that unexpectedly succeeds shows up as
// "(answered)" in a failed comparison instead of asking for an error that is not there.
std::string socketErrorText(const Result<IPCResponse, UnixSocketClient::Error>& result) {
    return result.ok() ? std::string("(answered)") : UnixSocketClient::describe(result.error());
}

// The mask drops the file type and keeps the permission bits with setuid, setgid and sticky: a
// socket's 0140600 becomes 0600. lstat looks at the path itself, not at what a link there points
// to.
mode_t modeOf(const std::string& path) {
    // Zeroed first, so a path that cannot be read yields mode 0 and fails the comparison.
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info.st_mode & 07777;
}

class UnixSocket : public ::testing::Test {
  protected:
    SocketDirectory directory;
    // Built from the member above, so the two must stay in this order.
    std::string path = directory.path() + "/data/orvane.sock";
};

TEST_F(UnixSocket, AnswersAPingAndCleansUp) {
    UnixSocketServer server(path, pong);
    ASSERT_TRUE(server.start().ok());
    auto response = UnixSocketClient::send(IPCRequest{"r-1", commands::Ping{}}, path);
    ASSERT_TRUE(response.ok()) << socketErrorText(response);
    EXPECT_EQ(response->id, "r-1");
    EXPECT_EQ(response->version, ORVANE_VERSION);

    EXPECT_EQ(modeOf(path), 0600u);
    // The test never made this folder with a mode of its own; 0700 is what the server must ensure.
    EXPECT_EQ(modeOf(directory.path() + "/data"), 0700u);
    server.stop();
    EXPECT_FALSE(std::filesystem::exists(path));
    // Finding the prefix at position 0 is a "starts with" check; the rest of the text holds an
    // errno that does not matter here.
    EXPECT_EQ(socketErrorText(UnixSocketClient::send(IPCRequest{"r", commands::Ping{}}, path))
                  .rfind("Cannot connect", 0),
              0u);
}

TEST_F(UnixSocket, PathOf103BytesWorksAnd104FailsOnBothEnds) {
    std::string base = directory.path() + "/";
    // Pads the name to exactly 103 bytes: after a 40-byte base come 63 letters. The base must be
    // shorter than 103, or the unsigned subtraction wraps around. The socket sits directly in the
    // test directory to leave that room.
    std::string longest = base + std::string(103 - base.size(), 's');
    ASSERT_EQ(longest.size(), 103u);
    UnixSocketServer server(longest, pong);
    ASSERT_TRUE(server.start().ok());
    EXPECT_TRUE(pings(longest));

    std::string tooLong = longest + "x";
    // The same path plus one byte must fail on the server's side in start() and on the client's
    // side in send(), with the same text.
    UnixSocketServer refused(tooLong, pong);
    auto started = refused.start();
    ASSERT_FALSE(started.ok());
    EXPECT_EQ(UnixSocketServer::describe(started.error()), "Socket path too long: " + tooLong);
    EXPECT_EQ(socketErrorText(UnixSocketClient::send(IPCRequest{"r", commands::Ping{}}, tooLong)),
              "Socket path too long: " + tooLong);
}

TEST_F(UnixSocket, ConnectFailureNamesThePathAndTheErrorNumber) {
    std::string nothing = directory.path() + "/none.sock";
    int observed = 0;
    {
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        auto address = UnixSocketAddress::make(nothing);
        // A plain connect finds out which errno this failure has, so the expected text below need
        // not fix one. It is read before close, which could overwrite it.
        if (::connect(fd, address->pointer(), UnixSocketAddress::length()) != 0) observed = errno;
        ::close(fd);
    }
    EXPECT_EQ(socketErrorText(UnixSocketClient::send(IPCRequest{"r", commands::Ping{}}, nothing)),
              "Cannot connect to Tindra daemon at " + nothing + " (errno " +
                  std::to_string(observed) + "). Is OrvaneApp running?");
}

TEST_F(UnixSocket, StartClearsOnlyADeadSocket) {
    std::filesystem::create_directories(directory.path() + "/data");
    // bind() refuses a path that already exists, so start() can succeed here only by first
    // removing the dead socket.
    testing::makeDeadSocket(path);
    UnixSocketServer server(path, pong);
    ASSERT_TRUE(server.start().ok());
    EXPECT_TRUE(pings(path));

    // A second daemon on a path that answers does not take it over.
    UnixSocketServer second(path, pong);
    auto started = second.start();
    ASSERT_FALSE(started.ok());
    // The error is a variant: std::get throws if it holds another alternative, which fails the
    // test too.
    EXPECT_EQ(std::get<SocketError>(started.error()),
              SocketError{socketErrors::BindFailed{EADDRINUSE}});
    EXPECT_TRUE(pings(path));

    // Nor is a file that is not a socket removed.
    std::string plain = directory.path() + "/plain";
    std::FILE* file = std::fopen(plain.c_str(), "w");
    std::fclose(file);
    UnixSocketServer onAFile(plain, pong);
    started = onAFile.start();
    ASSERT_FALSE(started.ok());
    // A plain file leads to the same errno as a live socket, because bind() refuses an existing
    // path of either kind.
    EXPECT_EQ(UnixSocketServer::describe(started.error()),
              "bind() failed: errno " + std::to_string(EADDRINUSE));
    EXPECT_TRUE(std::filesystem::is_regular_file(plain));
}

TEST_F(UnixSocket, DeletedOrReplacedSocketFileIsBoundAgain) {
    UnixSocketServer server(path, pong);
    ASSERT_TRUE(server.start().ok());

    std::filesystem::remove(path);
    EXPECT_TRUE(waitUntil([&] { return pings(path); }));

    // A dead socket in its place is replaced by ours (a dead socket alone never answers).
    std::string other = directory.path() + "/data/dead.sock";
    testing::makeDeadSocket(other);
    // The rename swaps the file in one step, so the path is never empty and the server has to
    // notice a replacement, not a removal.
    std::filesystem::rename(other, path);
    EXPECT_TRUE(waitUntil([&] { return pings(path); }));
}

TEST_F(UnixSocket, NeverTakesOverASocketThatAnswersAndLeavesItAtStop) {
    auto server = std::make_unique<UnixSocketServer>(path, pong);
    ASSERT_TRUE(server->start().ok());
    std::string other = directory.path() + "/data/live.sock";
    int live = testing::makeLiveSocket(other);
    // A rename keeps the inode, so finding this number at the path later shows that the other
    // socket is still there.
    auto liveInode = testing::inodeAt(other);
    std::filesystem::rename(other, path);
    // Give the watcher time to see the change; it must leave the live socket alone.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(testing::inodeAt(path), liveInode);
    // Destroying the server must not remove a socket file that is no longer its own; the inode is
    // checked once more afterwards.
    server.reset();
    EXPECT_EQ(testing::inodeAt(path), liveInode);
    ::close(live);
}

TEST_F(UnixSocket, DeletedDirectoryIsCreatedAgainAndWatched) {
    UnixSocketServer server(path, pong);
    ASSERT_TRUE(server.start().ok());
    std::string data = directory.path() + "/data";
    // The server may bind again between the removal of the file and of the directory.
    ASSERT_TRUE(waitUntil([&] {
        std::error_code ignored;
        // A socket bound in the middle of the removal can make it fail. The overload with an error
        // code does not throw, so the poll simply tries again until the folder is gone.
        std::filesystem::remove_all(data, ignored);
        return !std::filesystem::exists(data);
    }));
    EXPECT_TRUE(waitUntil([&] { return pings(path); }));
    EXPECT_EQ(modeOf(data), 0700u);

    // The new directory is the one watched now.
    std::filesystem::remove(path);
    // A second removal, inside the recreated folder, is noticed only if the watch moved on to that
    // folder.
    EXPECT_TRUE(waitUntil([&] { return pings(path); }));
}

TEST_F(UnixSocket, FailedRebindIsRetriedAndReportedOnce) {
    UnixSocketServer server(path, pong);
    ASSERT_TRUE(server.start().ok());
    std::string data = directory.path() + "/data";
    std::string blocker = directory.path() + "/blocker";
    std::FILE* file = std::fopen(blocker.c_str(), "w");
    std::fclose(file);

    ::testing::internal::CaptureStderr();
    // A plain file takes the directory's place in one step: binding again must fail for now.
    ASSERT_EQ(::renameat2(AT_FDCWD, data.c_str(), AT_FDCWD, blocker.c_str(), RENAME_EXCHANGE), 0);
    // Leaves time for the server to fail while the plain file is in the way.
    std::this_thread::sleep_for(300ms);
    // After the exchange this name belongs to the plain file, and the old folder is at the
    // blocker's path. Removing the file lets the server create the folder anew.
    std::filesystem::remove(data);
    // Kept in a variable and checked after the capture ends, so that a failure message is not
    // swallowed with the captured output.
    bool rebound = waitUntil([&] { return pings(path); });
    std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(rebound);
    // One line end means one report, however many attempts failed.
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_NE(errors.find("could not bind the socket again at " + path), std::string::npos)
        << errors;
}

TEST_F(UnixSocket, OtherFilesInTheDirectoryCauseNoRebind) {
    UnixSocketServer server(path, pong);
    ASSERT_TRUE(server.start().ok());
    auto bound = testing::inodeAt(path);
    std::string data = directory.path() + "/data";
    // Writing a temporary file and renaming it over the real one causes a run of events in the
    // watched folder, none of them about the socket.
    for (int round = 0; round < 5; ++round) {
        std::string temporary = data + "/checkpoint.json.tmp";
        std::FILE* file = std::fopen(temporary.c_str(), "w");
        std::fputs("{}", file);
        std::fclose(file);
        std::filesystem::rename(temporary, data + "/checkpoint.json");
    }
    std::filesystem::remove(data + "/checkpoint.json");
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(testing::inodeAt(path), bound);
    EXPECT_TRUE(pings(path));
}

TEST_F(UnixSocket, MalformedRequestsAreAnsweredAsSuch) {
    // The short receive time-out keeps the case that falls silent in mid-request quick.
    UnixSocketServer server(path, pong, 200ms);
    ASSERT_TRUE(server.start().ok());
    const std::string malformed =
        R"({"id":"invalid","ok":false,"error":"Malformed IPCRequest JSON"})"
        "\n";
    // With closeWriting the end of the stream ends the request. Without it the connection stays
    // open, and the server must decide by the newline or by its time-out.
    auto exchange = [&](const std::string& bytes, bool closeWriting) {
        int fd = testing::connectRaw(path);
        EXPECT_GE(fd, 0);
        sendAll(fd, bytes);
        if (closeWriting) ::shutdown(fd, SHUT_WR);
        std::string answer = testing::readToEnd(fd);
        ::close(fd);
        return answer;
    };
    EXPECT_EQ(exchange("", true), malformed);
    EXPECT_EQ(exchange("not json\n", false), malformed);
    // Two requests on one connection are refused together; the first is not answered on its own.
    EXPECT_EQ(exchange(R"({"id":"a","command":{"ping":{}}})"
                       "\n"
                       R"({"id":"b","command":{"ping":{}}})"
                       "\n",
                       false),
              malformed);
    EXPECT_EQ(exchange(R"({"id":"a","command":{"pi)", false), malformed);  // then silence
    EXPECT_EQ(exchange(R"({"id":"a","command":{"Ping":{}}})"
                       "\n",
                       false),
              malformed);
    // The end of the stream serves as well as a newline to complete a request.
    EXPECT_EQ(exchange(R"({"id":"x","command":{"ping":{}}})", true),
              R"({"id":"x","ok":true,"version":")" ORVANE_VERSION "\"}\n");

    // Nesting is judged before parsing, even inside a key the reader would ignore.
    auto nested = [](int levels) {
        // The innermost value is a string of closing brackets, so two levels give [["]}"]]. A
        // depth count that did not skip strings would be misled by it.
        return R"({"id":"d","command":{"ping":{"x":)" + std::string(levels, '[') + "\"]}\"" +
               std::string(levels, ']') + "}}}\n";
    };
    EXPECT_EQ(exchange(nested(200), false),
              R"({"id":"d","ok":true,"version":")" ORVANE_VERSION "\"}\n");
    EXPECT_EQ(exchange(nested(100000), false), malformed);
    // The same depth, this time in a field of a different command.
    std::string deepCommand =
        R"({"id":"d","command":{"syncLiveSnapshot":{"windows":[],"displays":)" +
        std::string(100000, '[') + std::string(100000, ']') + "}}}\n";
    EXPECT_EQ(exchange(deepCommand, false), malformed);
}

TEST_F(UnixSocket, OversizedRequestIsRefusedWithoutKillingEitherEnd) {
    UnixSocketServer server(path, pong);
    ASSERT_TRUE(server.start().ok());
    // One mebibyte over the limit before the JSON around it is even counted.
    std::string huge(UnixSocketServer::maxRequestBytes + 1024 * 1024, 'a');
    auto response = UnixSocketClient::send(IPCRequest{"big", commands::LaunchApp{huge}}, path);
    // The server stops reading and answers at once; the client's write then fails quietly.
    if (response.ok()) {
        EXPECT_EQ(*response, IPCResponse::malformedRequest());
    } else {
        EXPECT_EQ(socketErrorText(response), "Invalid JSON response from Tindra daemon");
    }
    EXPECT_TRUE(pings(path));
}

TEST_F(UnixSocket, ClientGoneBeforeTheAnswerDoesNotHurtTheServer) {
    std::mutex mutex;
    std::condition_variable changed;
    bool clientClosed = false;
    // Declared after the mutex, condition and flag that its handler uses, so it is destroyed
    // before them.
    UnixSocketServer server(path, [&](const IPCRequest& request) {
        if (request.id == "leaver") {
            std::unique_lock lock(mutex);
            // Holds the answer back until the client has closed; otherwise it could be written
            // while the client is still there.
            changed.wait(lock, [&] { return clientClosed; });
        }
        return pong(request);
    });
    ASSERT_TRUE(server.start().ok());
    int fd = testing::connectRaw(path);
    sendAll(fd, std::string(R"({"id":"leaver","command":{"ping":{}}})") + "\n");
    ::close(fd);
    {
        // Setting the flag under the mutex keeps the wake-up from falling between the handler's
        // check and its wait.
        std::lock_guard lock(mutex);
        clientClosed = true;
    }
    changed.notify_all();
    EXPECT_TRUE(pings(path));
}

TEST_F(UnixSocket, SlowHandlerDoesNotHoldUpOtherClients) {
    std::mutex mutex;
    std::condition_variable changed;
    bool release = false;
    std::atomic<int> calls{0};
    UnixSocketServer server(path, [&](const IPCRequest& request) {
        ++calls;
        if (request.id == "slow") {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return release; });
        }
        return pong(request);
    });
    ASSERT_TRUE(server.start().ok());
    std::thread slow([&] {
        auto response = UnixSocketClient::send(IPCRequest{"slow", commands::Ping{}}, path);
        EXPECT_TRUE(response.ok() && response->id == "slow");
    });
    // The slow request must be inside its handler before the others start, or they would prove
    // nothing.
    ASSERT_TRUE(waitUntil([&] { return calls == 1; }));

    std::vector<std::thread> clients;
    std::atomic<int> answered{0};
    for (int index = 0; index < 8; ++index) {
        clients.emplace_back([&, index] {
            std::string id = "c" + std::to_string(index);
            auto response = UnixSocketClient::send(IPCRequest{id, commands::Ping{}}, path);
            // Ids differ, so an answer that reached the wrong client is not counted.
            if (response.ok() && response->id == id) ++answered;
        });
    }
    for (auto& client : clients) client.join();
    // Checked while the slow handler is still held: release is set further down.
    EXPECT_EQ(answered, 8);
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    changed.notify_all();
    slow.join();
}

TEST_F(UnixSocket, RefusesPeersOfAnotherUser) {
    // The last argument is the user id the server accepts. One above our own makes this process's
    // connections count as another user's.
    UnixSocketServer server(path, pong, UnixSocketServer::defaultReceiveTimeout, ::geteuid() + 1);
    ASSERT_TRUE(server.start().ok());
    // The connection itself succeeds, so the error is about the missing answer and not "Cannot
    // connect".
    EXPECT_EQ(socketErrorText(UnixSocketClient::send(IPCRequest{"r", commands::Ping{}}, path)),
              "Invalid JSON response from Tindra daemon");
}

TEST(SocketError, Messages) {
    using namespace socketErrors;
    // The numbers are plain input to the text, so these checks do not depend on the platform's
    // errno values.
    EXPECT_EQ(description(SocketCreationFailed{24}), "socket() failed: errno 24");
    EXPECT_EQ(description(PathTooLong{"/x"}), "Socket path too long: /x");
    EXPECT_EQ(description(BindFailed{98}), "bind() failed: errno 98");
    EXPECT_EQ(description(ListenFailed{22}), "listen() failed: errno 22");
    EXPECT_EQ(description(ConnectFailed{"/s", 111}),
              "Cannot connect to Tindra daemon at /s (errno 111). Is OrvaneApp running?");
    EXPECT_EQ(description(InvalidResponse{}), "Invalid JSON response from Tindra daemon");
}

}  // namespace
}  // namespace orvane
