// What the socket server does at the edges of its resources: stopping while it rebinds,
// the connection cap, threads that cannot start, clients that dribble, requests built to
// exhaust memory.

#include <gtest/gtest.h>

#include <dirent.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "Protocol/OrvanePaths.h"
#include "Socket/UnixSocketServer.h"
#include "TestSupport/ChildTest.h"
#include "TestSupport/SocketTestSupport.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
using testing::pings;
using testing::pong;
using testing::SocketDirectory;
using testing::waitUntil;

const std::string malformed = R"({"id":"invalid","ok":false,"error":"Malformed IPCRequest JSON"})"
                              "\n";

std::string pingLine(const std::string& id) {
    return R"({"id":")" + id + R"(","command":{"ping":{}}})" + "\n";
}

std::size_t openDescriptors() {
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        (void)entry;
        ++count;
    }
    return count;
}

/// Ends the whole test program if the guarded block has not finished in time: a deadlock
/// must fail the test, not hang the run.
class Watchdog {
  public:
    Watchdog(std::chrono::seconds limit, std::string what)
        : thread_([this, limit, what = std::move(what)] {
              std::unique_lock lock(mutex_);
              if (!done_.wait_for(lock, limit, [&] { return finished_; })) {
                  std::fprintf(stderr, "watchdog: %s did not finish in time\n", what.c_str());
                  std::_Exit(3);
              }
          }) {}
    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
        }
        done_.notify_all();
        thread_.join();
    }

  private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    std::thread thread_;
};

class UnixSocketLimits : public ::testing::Test {
  protected:
    testing::SocketDirectory directory;
    std::string path = directory.path() + "/data/orvane.sock";
};

// `stop` meets the watcher at each point of a rebind: before it has read that the socket is
// gone, with a new listener bound but not yet taken on, and after the rebind.
TEST_F(UnixSocketLimits, StopWhileTheSocketDisappearsNeitherHangsNorLeavesAnythingBehind) {
    using Step = UnixSocketServer::Step;
    std::size_t descriptorsBefore = openDescriptors();
    Watchdog watchdog(60s, "stopping while the socket is rebound");
    const std::string data = directory.path() + "/data";
    for (int round = 0; round < 18; ++round) {
        const Step target =
            std::array{Step::watcherWoken, Step::rebindBound, Step::rebindDone}[round % 3];
        const bool folder = (round / 3) % 2 == 1;
        SCOPED_TRACE("round " + std::to_string(round) + (folder ? ", the folder" : ", the file"));

        std::mutex mutex;
        std::condition_variable changed;
        bool removed = false, met = false, stopping = false;
        UnixSocketServer server(path, pong);
        server.observeSteps([&](Step step) {
            std::unique_lock lock(mutex);
            if (step == Step::stopping) {
                stopping = true;
                changed.notify_all();
                return;
            }
            // Events read before the removal has ended would split it over two rebinds.
            if (step == Step::watcherWoken) changed.wait(lock, [&] { return removed || stopping; });
            if (step == target && !met) {
                met = true;
                changed.notify_all();
                changed.wait(lock, [&] { return stopping; });
            }
        });
        ASSERT_TRUE(server.start().ok());
        std::error_code ignored;
        if (folder) {
            std::filesystem::remove_all(data, ignored);
        } else {
            std::filesystem::remove(path, ignored);
        }
        {
            std::unique_lock lock(mutex);
            removed = true;
            changed.notify_all();
            ASSERT_TRUE(changed.wait_for(lock, 20s, [&] { return met; }))
                << "the watcher never reached step " << static_cast<int>(target);
        }
        server.stop();
        EXPECT_FALSE(std::filesystem::exists(path)) << "a socket file was left behind";
        std::filesystem::remove(path, ignored);
    }
    EXPECT_EQ(openDescriptors(), descriptorsBefore);
}

TEST_F(UnixSocketLimits, ConnectionsBeyondTheCapWaitTheirTurn) {
    constexpr std::size_t cap = 4;
    std::mutex mutex;
    std::condition_variable changed;
    bool release = false;
    std::size_t inHandler = 0, peak = 0;
    UnixSocketServer server(path,
                            [&](const IPCRequest& request) {
                                std::unique_lock lock(mutex);
                                peak = std::max(peak, ++inHandler);
                                changed.notify_all();
                                changed.wait(lock, [&] { return release; });
                                --inHandler;
                                return pong(request);
                            },
                            UnixSocketServer::defaultReceiveTimeout, std::nullopt,
                            {.maxConnections = cap});
    ASSERT_TRUE(server.start().ok());

    std::atomic<int> answered{0};
    std::vector<std::thread> clients;
    for (std::size_t index = 0; index < cap + 3; ++index) {
        clients.emplace_back([&, index] {
            std::string id = "c" + std::to_string(index);
            auto response = UnixSocketClient::send(IPCRequest{id, commands::Ping{}}, path);
            if (response.ok() && response->id == id) ++answered;
        });
    }
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, 5s, [&] { return inHandler == cap; }));
        // The others are queued, not served: none of them reaches the handler meanwhile.
        EXPECT_FALSE(changed.wait_for(lock, 300ms, [&] { return inHandler > cap; }));
        release = true;
    }
    changed.notify_all();
    for (auto& client : clients) client.join();
    EXPECT_EQ(answered, static_cast<int>(cap + 3));
    EXPECT_EQ(peak, cap);
}

TEST_F(UnixSocketLimits, ADribblingClientIsCutOffAtItsDeadline) {
    UnixSocketServer server(path, pong, 400ms);
    ASSERT_TRUE(server.start().ok());
    int fd = testing::connectRaw(path);
    ASSERT_GE(fd, 0);
    // One byte every 50 ms would reset a time-out that counts silence; the deadline counts
    // from the connection on.
    std::atomic<bool> answered{false};
    std::thread dribbler([&] {
        std::string request = R"({"id":"slow","command":{"ping":{}}})";
        // Longer than the reader below waits for any one read: only a deadline answers it.
        for (int index = 0; index < 200 && !answered; ++index) {
            sendAll(fd, std::string_view(&request[index % request.size()], 1));
            std::this_thread::sleep_for(50ms);
        }
    });
    std::string answer = testing::readToEnd(fd);
    answered = true;
    dribbler.join();
    ::close(fd);
    EXPECT_EQ(answer, malformed);
}

TEST_F(UnixSocketLimits, StopCutsConnectionsThatOutstayTheGrace) {
    auto server = std::make_unique<UnixSocketServer>(
        path, pong, UnixSocketServer::defaultReceiveTimeout, std::nullopt,
        UnixSocketServer::Limits{.stopGrace = 200ms});
    ASSERT_TRUE(server->start().ok());
    int fd = testing::connectRaw(path);
    ASSERT_GE(fd, 0);
    sendAll(fd, R"({"id":"half",)");
    // Connections are accepted in order: once a later one is answered, this one is in flight.
    ASSERT_TRUE(pings(path));

    std::atomic<bool> stopped{false};
    std::thread stopper([&] {
        server->stop();
        stopped = true;
    });
    EXPECT_TRUE(waitUntil([&] { return stopped.load(); }, 5s));
    stopper.join();
    // The server closed it: the client reads the end, not a time-out.
    EXPECT_EQ(testing::readToEnd(fd), "");
    char byte;
    EXPECT_EQ(::recv(fd, &byte, 1, 0), 0);
    ::close(fd);
}

// ---- In a child process, under lowered limits ---------------------------------------------

void expectChildPassed(const std::string& test, std::chrono::seconds limit) {
    auto outcome = testing::runTestInChild(test, limit);
    if (outcome.skipped) GTEST_SKIP() << outcome.output;
    EXPECT_TRUE(outcome.exited && outcome.exitCode == 0)
        << (outcome.timedOut ? "timed out\n" : "") << outcome.output;
}

TEST(UnixSocketInChild, ThreadsThatCannotStartDoNotEndTheServer) {
    expectChildPassed("UnixSocketChild.DISABLED_ThreadsThatCannotStart", 60s);
}

TEST(UnixSocketChild, DISABLED_ThreadsThatCannotStart) {
    if (!testing::inChildTest()) GTEST_SKIP() << "runs in a child process only";
    // Root's task limit never bites: drop to an unprivileged user first.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
        GTEST_SKIP() << "cannot become an unprivileged user to lower the task limit";
    testing::SocketDirectory directory;
    std::string path = directory.path() + "/orvane.sock";
    UnixSocketServer server(path, pong);
    ASSERT_TRUE(server.start().ok());
    ASSERT_TRUE(pings(path));

    // No new task may start from here on. The hard limit stays, so that the limit can be
    // lifted again at the end (the leak checker of a sanitized build needs a task of its own).
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NPROC, &limit), 0);
    struct Lift {
        rlimit limit;
        ~Lift() { ::setrlimit(RLIMIT_NPROC, &limit); }
    } lift{limit};
    rlimit none{0, limit.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_NPROC, &none), 0);
    ASSERT_THROW(std::thread([] {}).join(), std::system_error);

    ::testing::internal::CaptureStderr();
    // Several connections at once, more than the threads there are; each is served in turn.
    std::vector<int> connections;
    for (int index = 0; index < 6; ++index) {
        int fd = testing::connectRaw(path);
        ASSERT_GE(fd, 0);
        sendAll(fd, pingLine("n" + std::to_string(index)));
        connections.push_back(fd);
    }
    for (int index = 0; index < 6; ++index) {
        EXPECT_EQ(testing::readToEnd(connections[index]), R"({"id":"n)" + std::to_string(index) +
                                                              R"(","ok":true,"version":")" +
                                                              ORVANE_VERSION + "\"}\n");
        ::close(connections[index]);
    }

    // Idle connections hold every thread there is; a request behind them is answered at
    // once, not after their receive time-out, by closing the oldest of them.
    std::vector<int> idle;
    for (int index = 0; index < 8; ++index) idle.push_back(testing::connectRaw(path));
    int behind = testing::connectRaw(path);
    ASSERT_GE(behind, 0);
    sendAll(behind, pingLine("behind"));
    // (The reader gives up after half the idle ones' time-out.)
    EXPECT_EQ(testing::readToEnd(behind),
              R"({"id":"behind","ok":true,"version":")" ORVANE_VERSION "\"}\n");
    ::close(behind);
    // The oldest were closed unanswered; the newest still hold their threads.
    EXPECT_EQ(testing::readToEnd(idle.front()), "");
    for (int fd : idle) ::close(fd);
    EXPECT_TRUE(pings(path));

    UnixSocketServer second(directory.path() + "/second.sock", pong);
    auto started = second.start();
    ASSERT_FALSE(started.ok());
    EXPECT_EQ(std::get<std::error_code>(started.error()),
              std::errc::resource_unavailable_try_again);
    EXPECT_FALSE(std::filesystem::exists(directory.path() + "/second.sock"));
    std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("could not start a thread for socket connections"), std::string::npos)
        << errors;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool underAddressSanitizer = true;
#else
constexpr bool underAddressSanitizer = false;
#endif

std::size_t virtualMemoryBytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmSize:", 0) == 0) return std::stoull(line.substr(7)) * 1024;
    }
    return 0;
}

TEST(UnixSocketInChild, BracketBombsUnderAMemoryLimitAreRefused) {
    if (underAddressSanitizer)
        GTEST_SKIP() << "a limit on the address space breaks AddressSanitizer's shadow memory";
    expectChildPassed("UnixSocketChild.DISABLED_BracketBombsUnderAMemoryLimit", 120s);
}

TEST(UnixSocketChild, DISABLED_BracketBombsUnderAMemoryLimit) {
    if (!testing::inChildTest()) GTEST_SKIP() << "runs in a child process only";
    testing::SocketDirectory directory;
    std::string path = directory.path() + "/orvane.sock";
    UnixSocketServer server(path, pong);
    ASSERT_TRUE(server.start().ok());

    // Parsed into a tree, one of these takes more than a gigabyte.
    const std::string bomb = std::string(UnixSocketServer::maxRequestBytes - 16, '[') + "\n";
    auto sendAtOnce = [&](std::size_t count, std::size_t memoryHeadroom) {
        std::mutex mutex;
        std::condition_variable go;
        bool ready = false;
        std::vector<std::string> answers(count);
        std::vector<std::thread> clients;
        for (std::size_t index = 0; index < count; ++index) {
            clients.emplace_back([&, index] {
                {
                    std::unique_lock lock(mutex);
                    go.wait(lock, [&] { return ready; });
                }
                int fd = testing::connectRaw(path);
                sendAll(fd, bomb);
                answers[index] = testing::readToEnd(fd);
                ::close(fd);
            });
        }
        rlimit memory{virtualMemoryBytes() + memoryHeadroom, RLIM_INFINITY};
        EXPECT_EQ(::setrlimit(RLIMIT_AS, &memory), 0);
        {
            std::lock_guard lock(mutex);
            ready = true;
        }
        go.notify_all();
        for (auto& client : clients) client.join();
        return answers;
    };

    // Room for every request's bytes: each is refused before it is parsed.
    for (const auto& answer : sendAtOnce(3, 320u << 20)) EXPECT_EQ(answer, malformed);
    EXPECT_TRUE(pings(path));
    // Room for less: the connections whose bytes cannot be held are answered all the same.
    for (const auto& answer : sendAtOnce(4, 40u << 20)) EXPECT_EQ(answer, malformed);
    EXPECT_TRUE(pings(path));
}

std::size_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

TEST(UnixSocketInChild, LargeRequestsGiveTheirMemoryBack) {
    if (underAddressSanitizer)
        GTEST_SKIP() << "AddressSanitizer's allocator keeps freed memory in quarantine";
    expectChildPassed("UnixSocketChild.DISABLED_LargeRequestsGiveTheirMemoryBack", 120s);
}

TEST(UnixSocketChild, DISABLED_LargeRequestsGiveTheirMemoryBack) {
    if (!testing::inChildTest()) GTEST_SKIP() << "runs in a child process only";
#if defined(__GLIBC__)
    // The clients' own large buffers go straight back to the system, so that what stays
    // resident is the server's.
    ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    testing::SocketDirectory directory;
    std::string path = directory.path() + "/orvane.sock";
    UnixSocketServer server(path, pong);
    ASSERT_TRUE(server.start().ok());

    // Many small values: their parse is made of small allocations that a heap keeps.
    std::string wide = R"({"id":"w","command":{"ping":{"x":[)";
    while (wide.size() < 2 * 1024 * 1024) wide += "[],";
    wide += "[]]}}}\n";
    std::size_t before = residentBytes();
    for (int round = 0; round < 2; ++round) {
        std::vector<std::thread> clients;
        for (int index = 0; index < 8; ++index) {
            clients.emplace_back([&] {
                int fd = testing::connectRaw(path);
                sendAll(fd, wide);
                EXPECT_EQ(testing::readToEnd(fd),
                          R"({"id":"w","ok":true,"version":")" ORVANE_VERSION "\"}\n");
                ::close(fd);
            });
        }
        for (auto& client : clients) client.join();
    }
    EXPECT_LT(residentBytes(), before + 48 * 1024 * 1024)
        << "resident before: " << before / 1024 << " KiB";
}

}  // namespace
}  // namespace orvane
