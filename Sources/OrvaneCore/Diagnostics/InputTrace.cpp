#include "Diagnostics/InputTrace.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>

namespace orvane {

namespace {

/// Seconds between the Unix epoch and 1 January 2001, the epoch of the stamps.
constexpr double referenceEpoch = 978307200.0;

/// The marker counts only when it is ours or root's: in the shared temporary folder anyone
/// can create one, and a marker planted by another user must not switch our trace on.
bool markerIsTrusted(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return false;
    return info.st_uid == ::geteuid() || info.st_uid == 0;
}

}  // namespace

InputTrace::InputTrace(std::string markerPath, std::string logPath, const Clock& clock)
    : markerPath_(std::move(markerPath)), logPath_(std::move(logPath)), clock_(clock) {}

InputTrace::~InputTrace() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (writer_.joinable()) writer_.join();
    if (fd_ >= 0) ::close(fd_);
}

InputTrace& InputTrace::shared() {
    // Never destroyed: threads may trace while the process exits, and the log is never
    // closed explicitly anyway.
    static InputTrace* trace = new InputTrace();
    return *trace;
}

std::int8_t InputTrace::decide() {
    std::call_once(decided_, [this] {
        state_.store(markerIsTrusted(markerPath_) ? on : off, std::memory_order_release);
    });
    return state_.load(std::memory_order_acquire);
}

std::string InputTrace::formatLine(std::chrono::system_clock::time_point at,
                                   std::string_view message) {
    const double unixSeconds = std::chrono::duration<double>(at.time_since_epoch()).count();
    double stamp = std::fmod(unixSeconds - referenceEpoch, 1000.0);
    if (stamp < 0) stamp += 1000.0;
    char prefix[32];
    int length = std::snprintf(prefix, sizeof prefix, "%.3f ", stamp);
    std::string line;
    line.reserve(static_cast<std::size_t>(length) + message.size() + 1);
    line.append(prefix, static_cast<std::size_t>(length));
    line.append(message);
    line.push_back('\n');
    return line;
}

void InputTrace::write(std::string message) {
    std::string line = formatLine(clock_.wallTime(), message);
    bool wakeWriter = false;
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        if (!writerStarted_) {
            writerStarted_ = true;
            writer_ = std::thread([this] { runWriter(); });
        }
        wakeWriter = pending_.empty();
        pending_.push_back(std::move(line));
        ++handedOver_;
    }
    // The writer takes the whole batch at once, so only the first line of a batch wakes it.
    if (wakeWriter) wake_.notify_one();
}

void InputTrace::flush() {
    std::unique_lock lock(mutex_);
    const auto target = handedOver_;
    drained_.wait(lock, [&] { return written_ >= target || !writerStarted_; });
}

void InputTrace::openLog() {
    opened_ = true;
    // The log path is in a folder every user can write to. Without following a link, open
    // what is there or create it for us alone; keep it only when it is a regular file of
    // ours with no other name, and only then close it to others and empty it, so that a
    // planted link or hard link cannot make our first line truncate someone's file.
    // O_NONBLOCK keeps a planted FIFO from blocking the open.
    int fd =
        ::open(logPath_.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) return;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() ||
        info.st_nlink != 1 || ::fchmod(fd, 0600) != 0 || ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    fd_ = fd;
}

void InputTrace::runWriter() {
    // The writer of the "com.kelvora.orvane.input-trace" queue; Linux allows 15 bytes.
    ::pthread_setname_np(::pthread_self(), "input-trace");
    std::vector<std::string> batch;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return !pending_.empty() || stopping_; });
            if (pending_.empty()) return;
            batch.swap(pending_);
        }
        if (!opened_) openLog();
        for (const auto& line : batch) {
            if (fd_ < 0) break;
            std::size_t done = 0;
            while (done < line.size()) {
                auto n = ::write(fd_, line.data() + done, line.size() - done);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) break;  // disk full or file gone: the line is dropped
                done += static_cast<std::size_t>(n);
            }
        }
        {
            std::lock_guard lock(mutex_);
            written_ += batch.size();
        }
        drained_.notify_all();
        batch.clear();
    }
}

}  // namespace orvane
