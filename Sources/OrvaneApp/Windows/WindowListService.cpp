/*
 * Answers window-list queries from up to three sources in turn: the settled list if one was given,
 * a helper process over two pipes, then the window server in this process. The typed queries go
 * through `listed`, which filters the raw rows of `windowInfo`. That method holds the lock for the
 * whole query, because requests and replies on the pipes are matched by order alone. A failed
 * exchange drops the helper, and the next query that needs one launches another.
 */
#include "Windows/WindowListService.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "Plist/PropertyList.h"
#include "WindowList.h"
#include "WindowListPipe.h"

namespace orvane {

using namespace platform;

namespace {

// True for an empty array too, so a list without windows counts as an answer and not as a failure.
bool allDictionaries(const PlistArray& rows) {
    return std::all_of(rows.begin(), rows.end(),
                       [](const PlistValue& row) { return row.dict() != nullptr; });
}

/// The largest piece read at once: the buffer grows with the bytes that came, not with
/// the length the header announced.
constexpr std::size_t readPiece = 256 * 1024;

}  // namespace

WindowListService::WindowListService(Processes& processes, WindowServer& windowServer,
                                     std::chrono::milliseconds deadline, WindowServer* settledList)
    : processes_(processes),
      windowServer_(windowServer),
      deadline_(deadline),
      settledList_(settledList) {}

WindowListService::~WindowListService() = default;

std::vector<ListedWindow> WindowListService::windows() {
    return listed(WindowList::optionExcludeDesktopElements);
}

std::vector<ListedWindow> WindowListService::onScreenFrontToBack() {
    return listed(WindowList::optionOnScreenOnly | WindowList::optionExcludeDesktopElements);
}

std::vector<ListedWindow> WindowListService::listed(std::uint32_t option) {
    const auto rows = windowInfo(option, 0);
    std::vector<ListedWindow> result;
    result.reserve(rows.size());
    for (const auto& row : rows)
        if (auto window = ListedWindow::fromRow(row)) result.push_back(*window);
    return result;
}

PlistArray WindowListService::windowInfo(std::uint32_t option, WindowNumber relativeTo) {
    std::lock_guard guard(lock_);
    // Rows that are not all dictionaries count as no answer, and the query moves on to the helper.
    if (settledList_)
        if (auto rows = settledList_->copyWindowInfo(option, relativeTo);
            rows && allDictionaries(*rows))
            return std::move(*rows);
    if (auto rows = askHelper(option, relativeTo)) return std::move(*rows);
    auto rows = windowServer_.copyWindowInfo(option, relativeTo);
    if (!rows || !allDictionaries(*rows)) return {};
    return std::move(*rows);
}

std::optional<PlistArray> WindowListService::askHelper(std::uint32_t option,
                                                       WindowNumber relativeTo) {
    if (!process_ || !process_->isRunning()) {
        process_.reset();
        if (!launch()) return std::nullopt;
    }
    if (process_->inputFD() < 0 || process_->outputFD() < 0) return std::nullopt;

    const auto request = WindowListPipe::encode({option, relativeTo});
    ssize_t written;
    while ((written = ::write(process_->inputFD(), request.data(), request.size())) < 0 &&
           errno == EINTR) {
    }
    // A partly written request also ends the helper, since it would take the next request's first
    // bytes as the rest of this one.
    if (written != static_cast<ssize_t>(request.size())) {
        stop();
        return std::nullopt;
    }

    // A reply is a fixed-size header holding the body's length, then the body. Each read starts
    // its own deadline.
    auto header = read(process_->outputFD(), WindowListPipe::headerSize);
    // After a time-out the reply could still arrive and be taken for the answer to the next query,
    // so the pipes are given up together with the process.
    if (!header) {
        stop();
        return std::nullopt;
    }
    const std::uint32_t length = WindowListPipe::getUInt32(header->data());
    if (length > WindowListPipe::maximumReplyLength) {
        stop();
        return std::nullopt;
    }
    auto body = read(process_->outputFD(), length);
    if (!body) {
        stop();
        return std::nullopt;
    }
    auto decoded = PropertyList::decode(*body);
    const PlistArray* rows = decoded ? decoded->array() : nullptr;
    if (!rows || !allDictionaries(*rows)) {
        stop();
        return std::nullopt;
    }
    // Moves the rows out of the decoded value, which saves copying a long list.
    return std::move(*std::get_if<PlistArray>(&decoded->value));
}

bool WindowListService::launch() {
    auto executable = processes_.ownExecutablePath();
    if (!executable) return false;
    // "/a/b/main" gives "/a/b/orvane-windowlist"; a path without a slash gives
    // "./orvane-windowlist".
    const auto slash = executable->rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string(".") : executable->substr(0, slash);
    const std::string path = folder + "/" + helperFileName;
    if (!processes_.isExecutableFile(path)) return false;
    // A helper that has gone must make our write fail, not end the main program.
    processes_.ignoreSigpipe();
    auto child = processes_.spawnPiped(path, {});
    if (!child) return false;
    process_ = std::move(child).value();
    return true;
}

void WindowListService::stop() {
    if (process_) process_->terminate();
    process_.reset();
}

std::optional<std::vector<std::uint8_t>> WindowListService::read(int fd, std::size_t count) {
    using Clock = std::chrono::steady_clock;
    // Fixed once for the whole read, so bytes that trickle in do not extend it.
    const auto deadline = Clock::now() + deadline_;
    std::vector<std::uint8_t> buffer;
    buffer.reserve(std::min(count, readPiece));
    while (buffer.size() < count) {
        const auto now = Clock::now();
        if (now >= deadline) return std::nullopt;
        const auto remaining =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
        pollfd descriptor{fd, POLLIN, 0};
        // The cast rounds down, so 0.4 ms left would become 0 and the loop would spin without
        // waiting; the added millisecond prevents that.
        const int ready = ::poll(&descriptor, 1, static_cast<int>(remaining.count()) + 1);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 1) return std::nullopt;
        const std::size_t have = buffer.size();
        // Never asks for more than is still missing, so bytes after `count` stay in the pipe for
        // the next read.
        buffer.resize(have + std::min(count - have, readPiece));
        ssize_t n;
        while ((n = ::read(fd, buffer.data() + have, buffer.size() - have)) < 0 && errno == EINTR) {
        }
        // Zero means the other end has closed its pipe, so the missing bytes cannot come.
        if (n <= 0) return std::nullopt;
        // Cuts the buffer back to the bytes that came, because its size is what the loop counts as
        // progress.
        buffer.resize(have + static_cast<std::size_t>(n));
    }
    return buffer;
}

}  // namespace orvane
