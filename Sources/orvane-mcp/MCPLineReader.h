#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace orvane {

/// Reads the lines of a file descriptor (standard input). A line ends at a line feed, with a
/// carriage return before it removed as well; the last line needs no terminator. A line of
/// `maxLineBytes` or more is skipped whole without being kept in memory, so no input can make
/// the reader hold more than about that much.
class MCPLineReader {
  public:
    static constexpr std::size_t defaultMaxLineBytes = 16 * 1024 * 1024;

    explicit MCPLineReader(int fd, std::size_t maxLineBytes = defaultMaxLineBytes);

    /// The next line, or nothing at the end of input (or when reading fails).
    std::optional<std::string> next();

  private:
    bool fill();

    int fd_;
    std::size_t maxLineBytes_;
    std::string buffer_;
    std::size_t start_ = 0;    ///< where the current line begins in `buffer_`
    std::size_t scanned_ = 0;  ///< bytes from `start_` known to hold no line feed
    bool discarding_ = false;  ///< inside a line too long to keep
    bool ended_ = false;
};

}  // namespace orvane
