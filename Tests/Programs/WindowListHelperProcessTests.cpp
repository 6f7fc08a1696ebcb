// The window-list helper as a real process on real pipes: the program the main program
// starts (`orvane-windowlist`, on the null desktop here) and the same request loop over a
// simulated desktop with windows to list.

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "Plist/PropertyList.h"
#include "Posix/PosixProcesses.h"
#include "TestSupport/BuiltPath.h"
#include "WindowList.h"
#include "WindowListPipe.h"

namespace orvane::platform {
namespace {

using Bytes = std::vector<std::uint8_t>;

/// A helper process and our ends of its pipes. Waits are bounded (generously, for a
/// loaded machine); a test never sleeps.
class HelperProcess {
  public:
    explicit HelperProcess(const std::string& path, std::vector<std::string> arguments = {}) {
        auto child = processes_.spawnPiped(path, arguments);
        EXPECT_TRUE(child.ok());
        if (child) child_ = std::move(child).value();
    }
    ~HelperProcess() {
        if (child_ && child_->isRunning()) child_->terminate();
    }

    void send(const Bytes& bytes) {
        ASSERT_EQ(::write(child_->inputFD(), bytes.data(), bytes.size()),
                  static_cast<ssize_t>(bytes.size()));
    }
    void sendRequest(WindowListPipe::Request request) {
        const auto bytes = WindowListPipe::encode(request);
        send(Bytes(bytes.begin(), bytes.end()));
    }

    /// Exactly `count` bytes; none when the output ends or `wait` passes first.
    std::optional<Bytes> receive(std::size_t count,
                                 std::chrono::milliseconds wait = std::chrono::seconds(30)) {
        Bytes bytes;
        const auto deadline = std::chrono::steady_clock::now() + wait;
        while (bytes.size() < count) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() < 0) return std::nullopt;
            pollfd descriptor{child_->outputFD(), POLLIN, 0};
            if (::poll(&descriptor, 1, static_cast<int>(left.count()) + 1) < 1) return std::nullopt;
            std::uint8_t buffer[65536];
            const auto n =
                ::read(child_->outputFD(), buffer, std::min(sizeof buffer, count - bytes.size()));
            if (n <= 0) return std::nullopt;
            bytes.insert(bytes.end(), buffer, buffer + n);
        }
        return bytes;
    }

    /// One reply's body (empty for a reply of length 0).
    std::optional<Bytes> receiveReply() {
        auto header = receive(WindowListPipe::headerSize);
        if (!header) return std::nullopt;
        return receive(WindowListPipe::getUInt32(header->data()));
    }

    /// The rows of one reply; fails the test when it is no array of dictionaries.
    PlistArray receiveRows() {
        auto body = receiveReply();
        EXPECT_TRUE(body.has_value());
        if (!body) return {};
        auto list = PropertyList::decode(*body);
        EXPECT_TRUE(list.ok());
        if (!list || !list->array()) return {};
        for (const auto& row : *list->array()) EXPECT_TRUE(row.dict() != nullptr);
        return *list->array();
    }

    /// True when the output stays silent for `wait` (it has neither bytes nor an end).
    bool silentFor(std::chrono::milliseconds wait) {
        pollfd descriptor{child_->outputFD(), POLLIN, 0};
        return ::poll(&descriptor, 1, static_cast<int>(wait.count())) == 0;
    }

    /// True when the output ends with no further byte.
    bool outputEnds() {
        pollfd descriptor{child_->outputFD(), POLLIN, 0};
        if (::poll(&descriptor, 1, 30000) < 1) return false;
        std::uint8_t byte;
        return ::read(child_->outputFD(), &byte, 1) == 0;
    }

    ChildProcess& child() { return *child_; }

  private:
    PosixProcesses processes_{{}};
    std::unique_ptr<ChildProcess> child_;
};

std::vector<WindowNumber> numbersOf(const PlistArray& rows) {
    std::vector<WindowNumber> numbers;
    for (const auto& row : rows)
        if (auto n = row.find(WindowList::number); n && n->integer())
            numbers.push_back(static_cast<WindowNumber>(*n->integer()));
    return numbers;
}

constexpr std::uint32_t onScreen =
    WindowList::optionOnScreenOnly | WindowList::optionExcludeDesktopElements;

TEST(WindowListHelperProcess,
     RequestInPiecesIsAnsweredOnceAfterItsEighthByteWithTheEmptyArrayOfNoList) {
    HelperProcess helper(test::builtPath(ORVANE_WINDOWLIST));
    const auto request = WindowListPipe::encode({onScreen, 0});
    helper.send(Bytes(request.begin(), request.begin() + 3));
    EXPECT_TRUE(helper.silentFor(std::chrono::milliseconds(200)));
    helper.send(Bytes(request.begin() + 3, request.end()));

    // The null desktop gives no list: the property list of an empty array, not length 0.
    auto body = helper.receiveReply();
    ASSERT_TRUE(body.has_value());
    EXPECT_FALSE(body->empty());
    auto list = PropertyList::decode(*body);
    ASSERT_TRUE(list.ok());
    EXPECT_EQ(*list, PlistValue(PlistArray{}));
    EXPECT_TRUE(helper.silentFor(std::chrono::milliseconds(100)));
}

TEST(WindowListHelperProcess, OnScreenRowsFollowTheirLength) {
    HelperProcess helper(test::builtPath(ORVANE_WINDOWLIST_TEST_HELPER), {"--windows", "10"});
    helper.sendRequest({onScreen, 0});
    auto header = helper.receive(WindowListPipe::headerSize);
    ASSERT_TRUE(header.has_value());
    const auto length = WindowListPipe::getUInt32(header->data());
    auto body = helper.receive(length);
    ASSERT_TRUE(body.has_value());
    EXPECT_TRUE(helper.silentFor(std::chrono::milliseconds(100)));  // nothing beyond the length

    auto list = PropertyList::decode(*body);
    ASSERT_TRUE(list.ok() && list->array());
    ASSERT_EQ(list->array()->size(), 8u);  // every fifth window is minimised
    for (const auto& row : *list->array()) {
        ASSERT_TRUE(row.dict());
        EXPECT_EQ(
            row.find(WindowList::isOnscreen) ? *row.find(WindowList::isOnscreen) : PlistValue(),
            PlistValue(true));
        EXPECT_TRUE(row.find(WindowList::bounds) && row.find(WindowList::bounds)->dict());
    }
}

TEST(WindowListHelperProcess, RequestsBackToBackAreAnsweredInOrder) {
    HelperProcess helper(test::builtPath(ORVANE_WINDOWLIST_TEST_HELPER), {"--windows", "5"});
    helper.sendRequest({WindowList::optionExcludeDesktopElements, 0});
    const auto all = numbersOf(helper.receiveRows());
    ASSERT_EQ(all.size(), 5u);

    const auto first = WindowListPipe::encode({WindowList::optionIncludingWindow, all[3]});
    const auto second = WindowListPipe::encode({WindowList::optionIncludingWindow, all[1]});
    Bytes both(first.begin(), first.end());
    both.insert(both.end(), second.begin(), second.end());
    helper.send(both);
    EXPECT_EQ(numbersOf(helper.receiveRows()), std::vector<WindowNumber>{all[3]});
    EXPECT_EQ(numbersOf(helper.receiveRows()), std::vector<WindowNumber>{all[1]});
}

TEST(WindowListHelperProcess, EndOfInputEndsItWithStatusZeroAndNoReply) {
    for (std::size_t sent : {0u, 3u, 7u}) {
        SCOPED_TRACE(sent);
        HelperProcess helper(test::builtPath(ORVANE_WINDOWLIST));
        const auto request = WindowListPipe::encode({onScreen, 0});
        if (sent > 0)
            helper.send(
                Bytes(request.begin(), request.begin() + static_cast<std::ptrdiff_t>(sent)));
        helper.child().closeInput();
        EXPECT_TRUE(helper.outputEnds());
        EXPECT_EQ(helper.child().waitForExit(), (ExitStatus{false, 0}));
    }
}

// A body that cannot be encoded, or would be longer than the reader accepts (so no length
// up to 2^32-1 is ever announced), is answered with length 0 and nothing after it.
TEST(WindowListHelperProcess, RowsThatCannotBeSentGiveLengthZero) {
    const std::vector<std::vector<std::string>> cases = {
        {"--windows", "3", "--invalid-title"},
        {"--windows", "1", "--title-bytes", std::to_string(WindowListPipe::maximumReplyLength + 1)},
    };
    for (const auto& arguments : cases) {
        SCOPED_TRACE(arguments.back());
        HelperProcess helper(test::builtPath(ORVANE_WINDOWLIST_TEST_HELPER), arguments);
        helper.sendRequest({WindowList::optionExcludeDesktopElements, 0});
        auto header = helper.receive(WindowListPipe::headerSize);
        ASSERT_TRUE(header.has_value());
        EXPECT_EQ(WindowListPipe::getUInt32(header->data()), 0u);
        helper.child().closeInput();
        EXPECT_TRUE(helper.outputEnds());
        EXPECT_EQ(helper.child().waitForExit(), (ExitStatus{false, 0}));
    }
}

}  // namespace
}  // namespace orvane::platform
