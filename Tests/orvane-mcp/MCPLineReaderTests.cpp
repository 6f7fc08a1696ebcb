#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "MCPCommandLine.h"
#include "MCPLineReader.h"

namespace orvane {
namespace {

/// Every line the reader gives for `input`, written to a pipe in pieces of `piece` bytes.
std::vector<std::string> linesOf(const std::string& input, std::size_t maxLineBytes,
                                 std::size_t piece = 3) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    std::thread writer([&] {
        for (std::size_t at = 0; at < input.size(); at += piece) {
            std::size_t length = std::min(piece, input.size() - at);
            if (::write(fds[1], input.data() + at, length) != static_cast<ssize_t>(length)) break;
        }
        ::close(fds[1]);
    });
    MCPLineReader reader(fds[0], maxLineBytes);
    std::vector<std::string> lines;
    while (auto line = reader.next()) lines.push_back(*line);
    writer.join();
    ::close(fds[0]);
    return lines;
}

TEST(MCPLineReader, SplitsLinesAndSkipsTooLongOnes) {
    using Lines = std::vector<std::string>;
    struct Case {
        std::string input;
        Lines lines;
    };
    const std::vector<Case> cases{
        {"", {}},
        {"a\nb\n", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},          // CRLF, and a last line without a terminator
        {"\n\r\n", {"", ""}},            // blank lines are the server's to skip
        {"a\rb\n", {"a\rb"}},            // a lone carriage return is content
        {"0123456789\nok\n", {"ok"}},    // ten bytes: at the limit, skipped
        {"012345678\n", {"012345678"}},  // one under the limit
        {"ok\n0123456789abcdefghij\nok2", {"ok", "ok2"}},  // long line spread over many reads
        {"0123456789abc", {}},                             // too long at the end of input
    };
    for (const auto& c : cases) {
        EXPECT_EQ(linesOf(c.input, 10), c.lines) << c.input;
        EXPECT_EQ(linesOf(c.input, 10, 64 * 1024), c.lines) << c.input;
    }
}

TEST(MCPCommandLine, TakesThePathAfterTheFirstSocketFlag) {
    using Args = std::vector<std::string>;
    struct Case {
        Args arguments;
        std::string path;
    };
    const std::vector<Case> cases{
        {{"orvane-mcp"}, "default"},
        {{"orvane-mcp", "--socket", "/tmp/a.sock"}, "/tmp/a.sock"},
        {{"orvane-mcp", "-v", "--socket", "/a", "--socket", "/b"}, "/a"},
        {{"orvane-mcp", "--socket"}, "default"},
        {{"--socket", "/first"}, "/first"},  // the program path is scanned too
        {{"orvane-mcp", "--socket=/x"}, "default"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MCPCommandLine::socketPath(c.arguments, "default"), c.path);
}

}  // namespace
}  // namespace orvane
