#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "Support/Clock.h"

namespace orvane {

/// A debugging log of input handling and timing, written only when the marker file existed
/// when the trace was first consulted. While on, each `log` appends one line,
/// "<seconds since 2001 modulo 1000, three decimals> <message>\n", to the log file; the
/// first line of a run empties the file first. File output runs on a writer thread of the
/// trace's own, so a caller pays only for building its line and handing it over, and lines
/// appear in the order the calls handed them over.
///
/// The marker and the log live in the shared temporary folder, so the trace trusts only a
/// marker owned by this user (or root) and writes only to a regular file of its own that it
/// reached without following a link. Nothing is ever reported to callers: a log that cannot
/// be opened drops every line.
///
/// Any thread. `shared()` is the program's trace at the standard paths; tests make their
/// own at paths of their own.
class InputTrace {
  public:
    static constexpr const char* defaultMarkerPath = "/tmp/orvane-input-trace";
    static constexpr const char* defaultLogPath = "/tmp/orvane-input-trace.log";

    explicit InputTrace(std::string markerPath = defaultMarkerPath,
                        std::string logPath = defaultLogPath,
                        const Clock& clock = SystemClock::shared());
    /// Writes every line handed over so far, then ends the writer.
    ~InputTrace();
    InputTrace(const InputTrace&) = delete;
    InputTrace& operator=(const InputTrace&) = delete;

    static InputTrace& shared();

    /// Whether the marker existed at the first call; never read again.
    bool isOn() {
        auto state = state_.load(std::memory_order_acquire);
        if (state == unknown) state = decide();
        return state == on;
    }

    /// Appends one line. `message` is a callable giving the text; it is not called when the
    /// trace is off. A message with line feeds is written unchanged, with one appended.
    template <class Message>
    void log(Message&& message) {
        if (!isOn()) return;
        write(std::string(std::forward<Message>(message)()));
    }

    /// Returns once every line handed over before the call is written (or dropped).
    void flush();

    /// The line for a message at a wall time: the stamp, a blank, the message, a line feed.
    static std::string formatLine(std::chrono::system_clock::time_point at,
                                  std::string_view message);

  private:
    enum : std::int8_t { unknown = 0, on = 1, off = 2 };
    std::int8_t decide();
    void write(std::string message);
    void runWriter();
    void openLog();

    const std::string markerPath_;
    const std::string logPath_;
    const Clock& clock_;
    std::atomic<std::int8_t> state_{unknown};
    std::once_flag decided_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable drained_;
    std::vector<std::string> pending_;
    std::uint64_t handedOver_ = 0;
    std::uint64_t written_ = 0;
    bool stopping_ = false;
    bool writerStarted_ = false;
    std::thread writer_;
    int fd_ = -1;  ///< writer thread only
    bool opened_ = false;
};

}  // namespace orvane
