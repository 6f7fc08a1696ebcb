/*
 * Cuts a byte stream into lines through one buffer. next() looks for a line feed in the bytes not
 * yet searched and calls fill() for another chunk when there is none. The position is kept between
 * calls, so bytes read beyond a returned line serve the next call.
 */
#include "MCPLineReader.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace orvane {

namespace {
constexpr std::size_t chunkBytes = 64 * 1024;
}

MCPLineReader::MCPLineReader(int fd, std::size_t maxLineBytes)
    : fd_(fd), maxLineBytes_(maxLineBytes) {}

bool MCPLineReader::fill() {
    if (ended_) return false;
    // Drop the lines already handed out before the buffer grows.
    if (start_ > 0) {
        buffer_.erase(0, start_);
        start_ = 0;
    }
    std::size_t used = buffer_.size();
    buffer_.resize(used + chunkBytes);
    ssize_t count;
    // A read interrupted by a signal is tried again; another error ends the input just as a zero
    // count does.
    do {
        count = ::read(fd_, buffer_.data() + used, chunkBytes);
    } while (count < 0 && errno == EINTR);
    buffer_.resize(used + static_cast<std::size_t>(count > 0 ? count : 0));
    if (count <= 0) ended_ = true;
    return count > 0;
}

std::optional<std::string> MCPLineReader::next() {
    for (;;) {
        const char* begin = buffer_.data() + start_ + scanned_;
        std::size_t left = buffer_.size() - start_ - scanned_;
        const void* feed = left > 0 ? std::memchr(begin, '\n', left) : nullptr;
        if (feed != nullptr) {
            std::size_t length = static_cast<std::size_t>(static_cast<const char*>(feed) -
                                                          (buffer_.data() + start_));
            // The length still counts a carriage return: with a limit of 8, seven characters
            // followed by \r\n are skipped.
            bool skip = discarding_ || length >= maxLineBytes_;
            std::string line = skip ? std::string() : buffer_.substr(start_, length);
            start_ += length + 1;
            scanned_ = 0;
            discarding_ = false;
            if (skip) continue;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return line;
        }
        // Noting what was searched keeps a long line from being searched again from its start
        // after each chunk.
        scanned_ = buffer_.size() - start_;
        if (discarding_ || scanned_ >= maxLineBytes_) {
            // Too long to keep: forget what has come of it and wait for its end.
            discarding_ = true;
            buffer_.clear();
            start_ = 0;
            scanned_ = 0;
        }
        if (!fill()) {
            if (discarding_ || buffer_.size() == start_) return std::nullopt;
            std::string line = buffer_.substr(start_);
            // The unterminated last line is returned once; the next call then finds nothing left.
            start_ = buffer_.size();
            scanned_ = 0;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return line;
        }
    }
}

}  // namespace orvane
