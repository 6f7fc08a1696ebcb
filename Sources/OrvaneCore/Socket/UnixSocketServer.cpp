#include "Socket/UnixSocketServer.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <span>

#include "Codec/JSONCodec.h"
#include "Codec/JSONDepth.h"
#include "Codec/JSONReader.h"
#include "Persistence/FileSystem.h"
#include "Socket/UnixSocketAddress.h"

namespace orvane {

namespace {

constexpr std::chrono::milliseconds acceptPauseAfterResourceError{100};
constexpr std::chrono::milliseconds firstRebindRetry{100};
constexpr std::chrono::milliseconds longestRebindRetry{5'000};

/// Threads waiting in accept beyond this many end after serving, down to this many.
constexpr std::size_t maxWaitingWorkers = 16;
/// The root and every level the readers descend into.
constexpr std::size_t maxOpenContainers = JSONReader::maxDepth + 1;
/// Requests larger than this give their memory back to the system once answered.
constexpr std::size_t trimAfterBytes = 1024 * 1024;
constexpr std::size_t firstHeapChunk = 64 * 1024;

constexpr std::string_view malformedAnswer =
    R"({"id":"invalid","ok":false,"error":"Malformed IPCRequest JSON"})"
    "\n";

/// The bytes of one request: first in the caller's buffer, then, once a request outgrows it,
/// on the heap, doubling up to one byte past the request cap and never further.
class RequestBuffer {
  public:
    static constexpr std::size_t limit = UnixSocketServer::maxRequestBytes + 1;

    RequestBuffer(char* first, std::size_t size) : data_(first), capacity_(size) {}

    /// Where the next read goes; empty once the cap is passed.
    std::span<char> room() {
        if (size_ == capacity_ && capacity_ < limit) grow();
        return {data_ + size_, capacity_ - size_};
    }
    void commit(std::size_t count) { size_ += count; }
    std::size_t size() const { return size_; }
    std::string_view text() const { return {data_, size_}; }
    bool wasLarge() const { return capacity_ > trimAfterBytes; }
    void release() {
        if (heap_) heap_.reset();
        data_ = nullptr;
        size_ = 0;
    }

  private:
    void grow() {
        std::size_t capacity = std::min(std::max(capacity_ * 2, firstHeapChunk), limit);
        auto bigger = std::make_unique_for_overwrite<char[]>(capacity);
        std::memcpy(bigger.get(), data_, size_);
        heap_ = std::move(bigger);
        data_ = heap_.get();
        capacity_ = capacity;
    }

    std::unique_ptr<char[]> heap_;
    char* data_;
    std::size_t capacity_;
    std::size_t size_ = 0;
};

/// Waits until `fd` is ready for `events`; false when the deadline passed first.
bool waitReady(int fd, short events, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline -
                                                                 std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd polled{fd, events, 0};
        int ready =
            ::poll(&polled, 1, static_cast<int>(std::min<int64_t>(left.count(), INT32_MAX)));
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return false;
    }
}

/// While a request is awaited: the listener to keep an eye on when no thread waits in
/// accept, and whether the connection is to give way to one queued there.
struct Lookout {
    const std::atomic<bool>& starved;
    std::function<bool(int& listener)> giveWay;  ///< may set `listener` to -1: none to watch
    std::function<void()> heard;                 ///< the first bytes came
    int listener;
};

/// How often a reader looks whether the listener needs watching, and how long it leaves the
/// listener alone after it was not the one to give way.
constexpr std::chrono::milliseconds lookoutInterval{100};
constexpr std::chrono::milliseconds lookoutPause{10};
/// How long a connection must have sent nothing to be given up for a queued one.
constexpr std::chrono::milliseconds idleBefore{250};

enum class Arrival { ready, over, gaveWay };

/// Waits until `fd` has bytes or the deadline passes (`over`), or the connection is to give
/// way to one in the listener's queue.
Arrival waitForBytes(int fd, std::chrono::steady_clock::time_point deadline, Lookout& lookout) {
    auto pausedUntil = std::chrono::steady_clock::time_point{};
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
        if (left.count() <= 0) return Arrival::over;
        const bool watch = lookout.listener >= 0 && now >= pausedUntil && lookout.starved.load();
        if (!watch) left = std::min(left, lookoutInterval);
        pollfd polled[2] = {{fd, POLLIN, 0}, {lookout.listener, POLLIN, 0}};
        int ready = ::poll(polled, watch ? 2 : 1,
                           static_cast<int>(std::min<int64_t>(left.count(), INT32_MAX)));
        if (ready < 0 && errno != EINTR) return Arrival::over;
        if (ready <= 0) continue;
        if (polled[0].revents) return Arrival::ready;
        if (watch && polled[1].revents) {
            if (lookout.giveWay(lookout.listener)) return Arrival::gaveWay;
            pausedUntil = std::chrono::steady_clock::now() + lookoutPause;
        }
    }
}

/// Reads until a newline byte arrives, the peer closes, a read fails or the deadline passes
/// (`ready`), or the connection gives way; `tooLarge` when the request grew past the cap.
Arrival receiveRequest(int fd, std::chrono::steady_clock::time_point deadline,
                       RequestBuffer& received, Lookout& lookout, bool& tooLarge) {
    for (;;) {
        auto room = received.room();
        if (room.empty()) {
            tooLarge = true;
            return Arrival::ready;
        }
        ssize_t count = ::recv(fd, room.data(), room.size(), MSG_DONTWAIT);
        if (count < 0) {
            if (errno == EINTR) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) return Arrival::ready;
            if (auto arrival = waitForBytes(fd, deadline, lookout); arrival != Arrival::ready)
                return arrival == Arrival::over ? Arrival::ready : arrival;
            continue;
        }
        if (count == 0) return Arrival::ready;
        if (received.size() == 0) lookout.heard();
        received.commit(static_cast<std::size_t>(count));
        if (std::memchr(room.data(), '\n', static_cast<std::size_t>(count)) != nullptr)
            return Arrival::ready;
    }
}

/// Writes all of `bytes` unless a write fails or the deadline passes. Never raises SIGPIPE.
void sendWithin(int fd, std::string_view bytes, std::chrono::steady_clock::time_point deadline) {
    while (!bytes.empty()) {
        ssize_t written = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (written < 0) {
            if (errno == EINTR) continue;
            if ((errno != EAGAIN && errno != EWOULDBLOCK) || !waitReady(fd, POLLOUT, deadline))
                return;
            continue;
        }
        if (written == 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

/// Hands the free memory of every arena back to the system; a large request otherwise leaves
/// its peak behind in the arena of the thread that served it.
void returnFreeMemory() {
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

void nameThisThread(const char* name) {
    pthread_setname_np(pthread_self(), name);  // at most 15 bytes
}

std::error_code lastError() {
    return {errno, std::system_category()};
}

/// Whether a process accepts connections on the socket at this address.
bool answers(const UnixSocketAddress& address) {
    int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (probe < 0) return true;  // cannot tell: leave the file alone
    int result = ::connect(probe, address.pointer(), UnixSocketAddress::length());
    int error = errno;
    ::close(probe);
    if (result == 0) return true;
    return !(error == ECONNREFUSED || error == ENOENT);
}

}  // namespace

UnixSocketServer::UnixSocketServer(std::string socketPath, Handler handler,
                                   std::chrono::milliseconds receiveTimeout,
                                   std::optional<uid_t> peerUID, Limits limits)
    : socketPath_(std::move(socketPath)),
      handler_(std::move(handler)),
      receiveTimeout_(receiveTimeout),
      peerUID_(peerUID.value_or(::geteuid())),
      limits_(limits) {}

UnixSocketServer::~UnixSocketServer() {
    stop();
}

std::string UnixSocketServer::describe(const StartError& error) {
    if (const auto* socketError = std::get_if<SocketError>(&error))
        return description(*socketError);
    return std::get<std::error_code>(error).message();
}

Result<int, UnixSocketServer::StartError> UnixSocketServer::bindListener() {
    auto directory = std::filesystem::path(socketPath_).parent_path();
    if (!directory.empty()) {
        if (auto created = FileSystem::createDirectories(directory); !created) {
            return Failure{
                StartError{std::error_code{created.error().code, std::system_category()}}};
        }
    }
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return Failure{StartError{SocketError{socketErrors::SocketCreationFailed{errno}}}};
    auto address = UnixSocketAddress::make(socketPath_);
    if (!address) {
        ::close(fd);
        return Failure{StartError{SocketError{socketErrors::PathTooLong{socketPath_}}}};
    }
    auto fail = [&](SocketError error) -> Result<int, StartError> {
        ::close(fd);
        return Failure{StartError{std::move(error)}};
    };

    // Only a socket that nobody answers on is cleared away; anything else at the path is
    // someone else's.
    struct stat info {};
    if (::lstat(socketPath_.c_str(), &info) == 0) {
        if (!S_ISSOCK(info.st_mode) || answers(*address))
            return fail(socketErrors::BindFailed{EADDRINUSE});
        ::unlink(socketPath_.c_str());
    }

    if (::bind(fd, address->pointer(), UnixSocketAddress::length()) != 0) {
        return fail(socketErrors::BindFailed{errno});
    }
    if (::chmod(socketPath_.c_str(), 0600) != 0) {
        auto error = lastError();
        ::close(fd);
        ::unlink(socketPath_.c_str());
        return Failure{StartError{error}};
    }
    if (::listen(fd, backlog) != 0) return fail(socketErrors::ListenFailed{errno});
    return fd;
}

std::optional<UnixSocketServer::FileIdentity> UnixSocketServer::socketFile() const {
    struct stat info {};
    if (::lstat(socketPath_.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino};
}

Result<void, UnixSocketServer::StartError> UnixSocketServer::start() {
    {
        std::lock_guard lock(mutex_);
        if (running_) return {};
    }
    auto fd = bindListener();
    if (!fd) return Failure{fd.error()};
    auto identity = socketFile();
    {
        std::lock_guard lock(mutex_);
        listener_ = std::make_shared<Listener>(*fd);
        // Reserved now, so that taking on a connection never fails to allocate.
        inFlight_.reserve(limits_.maxConnections);
        receiving_.reserve(limits_.maxConnections);
        ended_.reserve(limits_.maxConnections);
        running_ = true;
        boundFile_ = identity;
        workerFailureReported_ = false;
        if (auto error = startWorker()) {
            running_ = false;
            listener_.reset();
            if (boundFile_ && socketFile() == boundFile_) ::unlink(socketPath_.c_str());
            return Failure{StartError{*error}};
        }
    }

    inotifyFD_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    wakeFD_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (inotifyFD_ >= 0 && wakeFD_ >= 0) {
        addWatch();
        try {
            watchThread_ = std::thread([this] { watchLoop(); });
        } catch (const std::system_error& error) {
            stop();
            return Failure{StartError{error.code()}};
        }
    }
    return {};
}

void UnixSocketServer::stop() {
    {
        std::lock_guard lock(mutex_);
        running_ = false;
    }
    changed_.notify_all();
    reached(Step::stopping);

    // The watcher may be binding a new listener right now; once it has ended, the listener
    // taken below is the last one there will be.
    if (watchThread_.joinable()) {
        uint64_t one = 1;
        [[maybe_unused]] auto written = ::write(wakeFD_, &one, sizeof one);
        watchThread_.join();
    }
    for (int* descriptor : {&inotifyFD_, &wakeFD_}) {
        if (*descriptor >= 0) ::close(*descriptor);
        *descriptor = -1;
    }
    watchDescriptor_ = -1;

    std::shared_ptr<Listener> listener;
    std::optional<FileIdentity> bound;
    std::list<std::thread> workers;
    {
        std::unique_lock lock(mutex_);
        listener = std::move(listener_);
        bound = boundFile_;
        // Closing alone does not wake a thread blocked in accept; shutting the listener down
        // does, and every later accept on it fails at once.
        if (listener) ::shutdown(listener->fd, SHUT_RDWR);
        if (!changed_.wait_for(lock, limits_.stopGrace, [&] { return inFlight_.empty(); })) {
            for (int connection : inFlight_) ::shutdown(connection, SHUT_RDWR);
        }
        changed_.wait(lock, [&] { return workerCount_ == 0; });
        workers.swap(workers_);
        ended_.clear();
    }
    for (auto& worker : workers) worker.join();
    if (listener) {
        listener.reset();
        if (bound && socketFile() == bound) ::unlink(socketPath_.c_str());
    }
}

UnixSocketServer::Listener::~Listener() {
    ::close(fd);
}

void UnixSocketServer::reportWorkerFailure(std::error_code error) {
    if (workerFailureReported_) return;
    workerFailureReported_ = true;
    std::cerr << "Tindra: could not start a thread for socket connections: " << error.message()
              << "\n";
}

std::optional<std::error_code> UnixSocketServer::startWorker() {
    if (workerCount_ >= limits_.maxConnections) return std::nullopt;
    try {
        workers_.emplace_back([this] { workerLoop(); });
    } catch (const std::system_error& error) {
        // Out of threads (the user's task limit) or memory: the threads there are go on
        // serving, and the next connection tries again.
        reportWorkerFailure(error.code());
        return error.code();
    } catch (const std::bad_alloc&) {
        reportWorkerFailure(std::make_error_code(std::errc::not_enough_memory));
        return std::make_error_code(std::errc::not_enough_memory);
    }
    workerFailureReported_ = false;
    ++workerCount_;
    return std::nullopt;
}

void UnixSocketServer::workerLoop() {
    nameThisThread("orvane-socket");
    std::vector<std::thread> finished;
    bool gaveWay = false;  // this thread's last connection made room for a queued one
    std::unique_lock lock(mutex_);
    while (running_) {
        // Join the threads that left since; they have nothing left to do but return.
        for (auto id : ended_) {
            auto found =
                std::find_if(workers_.begin(), workers_.end(),
                             [&](const std::thread& worker) { return worker.get_id() == id; });
            if (found == workers_.end()) continue;
            finished.push_back(std::move(*found));
            workers_.erase(found);
        }
        ended_.clear();
        std::shared_ptr<Listener> listener = listener_;
        ++waiting_;
        starved_ = false;
        if (gaveWay) {
            --givingWay_;
            gaveWay = false;
        }
        lock.unlock();
        for (auto& worker : finished) worker.join();
        finished.clear();

        int connection = ::accept4(listener->fd, nullptr, nullptr, SOCK_CLOEXEC);
        int error = errno;
        lock.lock();
        --waiting_;
        if (connection < 0) {
            listener.reset();
            if (error == EMFILE || error == ENFILE || error == ENOMEM || error == ENOBUFS) {
                // Out of descriptors or memory: retrying at once would only spin.
                changed_.wait_for(lock, acceptPauseAfterResourceError, [&] { return !running_; });
            }
            continue;  // a rebind or `stop` shut the listener down, or the peer gave up
        }
        inFlight_.push_back(connection);
        receiving_.push_back({connection, std::chrono::steady_clock::now()});
        // Someone must wait in accept while this thread serves, or a slow client would hold
        // up the next connection.
        if (waiting_ == 0) {
            const std::size_t before = workerCount_;
            (void)startWorker();
            if (workerCount_ == before) {
                // None can: the readers watch the listener, and while connections are queued
                // there, the oldest idle one makes room for them.
                starved_ = true;
                pollfd queued{listener->fd, POLLIN, 0};
                if (::poll(&queued, 1, 0) > 0) gaveWay = makeRoom(connection);
            }
        }
        lock.unlock();

        if (!gaveWay) gaveWay = handleClient(connection, listener);
        listener.reset();

        lock.lock();
        inFlight_.erase(std::find(inFlight_.begin(), inFlight_.end(), connection));
        // Left unread (a peer of another user, memory that ran out): given up all the same.
        if (auto left = std::find_if(receiving_.begin(), receiving_.end(),
                                     [&](const Receiving& r) { return r.fd == connection; });
            left != receiving_.end()) {
            gaveWay = gaveWay || left->givenUp;
            receiving_.erase(left);
        }
        // Closing a connection is not cheap; other connection threads need the lock meanwhile.
        lock.unlock();
        ::close(connection);
        lock.lock();
        if (!running_) changed_.notify_all();
        if (waiting_ >= maxWaitingWorkers) break;  // enough threads wait already
    }
    if (gaveWay) --givingWay_;
    --workerCount_;
    ended_.push_back(std::this_thread::get_id());
    changed_.notify_all();
}

bool UnixSocketServer::peerAllowed(int fd) const {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
    return credentials.uid == peerUID_;
}

bool UnixSocketServer::makeRoom(int self) {
    if (waiting_ > 0 || givingWay_ > 0) return false;
    if (workerCount_ < limits_.maxConnections) {
        const std::size_t before = workerCount_;
        (void)startWorker();
        if (workerCount_ != before) return false;
    }
    const auto now = std::chrono::steady_clock::now();
    for (auto& reading : receiving_) {
        // A client between its connect and its write is not idle yet.
        if (reading.heard || reading.givenUp || now - reading.since < idleBefore) continue;
        // Bytes waiting, or the end: its thread is about to take them.
        char byte;
        if (::recv(reading.fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) >= 0 ||
            (errno != EAGAIN && errno != EWOULDBLOCK))
            continue;
        reading.givenUp = true;
        ++givingWay_;
        // Its thread wakes to the end of the connection and answers nothing.
        if (reading.fd != self) ::shutdown(reading.fd, SHUT_RDWR);
        return reading.fd == self;
    }
    return false;
}

bool UnixSocketServer::handleClient(int fd, const std::shared_ptr<Listener>& listener) {
    if (!peerAllowed(fd)) return false;
    auto deadline = std::chrono::steady_clock::now() + receiveTimeout_;
    // One reference each, which the functions hold without allocating.
    struct Reader {
        UnixSocketServer& server;
        int fd;
        const std::shared_ptr<Listener>& listener;
    } reader{*this, fd, listener};
    Lookout lookout{starved_,
                    [&reader](int& watched) {
                        auto& server = reader.server;
                        std::lock_guard lock(server.mutex_);
                        if (!server.running_ || server.listener_ != reader.listener) {
                            watched = -1;  // a rebind or `stop` shut it down
                            return false;
                        }
                        return server.makeRoom(reader.fd);
                    },
                    [&reader] {
                        std::lock_guard lock(reader.server.mutex_);
                        for (auto& reading : reader.server.receiving_)
                            if (reading.fd == reader.fd) reading.heard = true;
                    },
                    listener->fd};
    // Whether the request came in full before the connection was given up.
    auto cameInFull = [&] {
        std::lock_guard lock(mutex_);
        auto found = std::find_if(receiving_.begin(), receiving_.end(),
                                  [&](const Receiving& r) { return r.fd == fd; });
        const bool givenUp = found != receiving_.end() && found->givenUp;
        if (found != receiving_.end()) receiving_.erase(found);
        return !givenUp;
    };

    // Most requests arrive in one read: they are decoded from this buffer without a copy.
    char first[4096];
    RequestBuffer received(first, sizeof first);
    bool decoding = true;
    try {
        bool tooLarge = false;
        const Arrival arrival = receiveRequest(fd, deadline, received, lookout, tooLarge);
        if (!cameInFull() || arrival == Arrival::gaveWay) {
            received.release();
            return true;
        }
        std::optional<IPCRequest> request;
        std::string_view text = received.text();
        if (!tooLarge && jsonNestingWithin(text, maxOpenContainers)) {
            // A parse takes many times its text in memory: large requests take turns, so
            // that a few at once cost no more than the largest.
            std::unique_lock<std::mutex> turn;
            if (text.size() > trimAfterBytes) turn = std::unique_lock(largeDecodes_);
            if (auto decoded = decodeJSON<IPCRequest>(text)) request = std::move(*decoded);
        }
        received.release();
        decoding = false;
        IPCResponse response = request ? handler_(*request) : IPCResponse::malformedRequest();
        request.reset();

        JSONStyle style;
        style.replaceInvalidUTF8 = true;
        if (auto text = response.encoded(style)) {
            text->push_back('\n');
            sendWithin(fd, *text, std::chrono::steady_clock::now() + receiveTimeout_);
        }
    } catch (const std::bad_alloc&) {
        // One request that cannot be held in memory must not end the server. A request that
        // could not be decoded is answered as malformed; a failure after that gets no answer,
        // which the client sees as an invalid response.
        received.release();
        if (decoding) sendWithin(fd, malformedAnswer, deadline);
        returnFreeMemory();
        return false;
    }
    if (received.wasLarge()) returnFreeMemory();
    return false;
}

void UnixSocketServer::addWatch() {
    if (watchDescriptor_ >= 0) ::inotify_rm_watch(inotifyFD_, watchDescriptor_);
    auto directory = std::filesystem::path(socketPath_).parent_path();
    if (directory.empty()) directory = ".";
    watchDescriptor_ = ::inotify_add_watch(inotifyFD_, directory.c_str(),
                                           IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                               IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
}

void UnixSocketServer::watchLoop() {
    nameThisThread("orvane-sockwtch");
    bool retryPending = false;
    bool retryRewatch = false;
    auto retryDelay = firstRebindRetry;
    auto retryAt = std::chrono::steady_clock::now();

    for (;;) {
        int timeout = -1;
        if (retryPending) {
            auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
                retryAt - std::chrono::steady_clock::now());
            timeout = static_cast<int>(std::max<std::chrono::milliseconds::rep>(wait.count(), 0));
        }
        pollfd fds[2] = {{inotifyFD_, POLLIN, 0}, {wakeFD_, POLLIN, 0}};
        int ready = ::poll(fds, 2, timeout);
        if (ready < 0 && errno != EINTR) return;
        if (fds[1].revents != 0) return;

        bool directoryGone = false;
        bool directoryWritten = false;
        if (fds[0].revents & POLLIN) {
            reached(Step::watcherWoken);
            alignas(inotify_event) char events[4096];
            for (;;) {
                ssize_t count = ::read(inotifyFD_, events, sizeof events);
                if (count <= 0) break;
                for (ssize_t at = 0; at < count;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                    if (event->wd == watchDescriptor_) {
                        if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED))
                            directoryGone = true;
                        else
                            directoryWritten = true;
                    }
                    at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                }
            }
        }

        bool attempt = false;
        bool rewatch = false;
        if (directoryGone) {
            attempt = rewatch = true;
        } else if (directoryWritten) {
            auto current = socketFile();
            std::lock_guard lock(mutex_);
            attempt = !current || !boundFile_ || *current != *boundFile_;
        }
        if (retryPending && std::chrono::steady_clock::now() >= retryAt) attempt = true;
        if (!attempt) continue;

        rewatch = rewatch || retryRewatch;
        if (rebind(rewatch, !retryPending)) {
            retryPending = retryRewatch = false;
            retryDelay = firstRebindRetry;
            reached(Step::rebindDone);
        } else {
            retryPending = true;
            retryRewatch = rewatch;
            retryAt = std::chrono::steady_clock::now() + retryDelay;
            retryDelay = std::min(retryDelay * 2, longestRebindRetry);
        }
    }
}

bool UnixSocketServer::rebind(bool rewatch, bool reportFailure) {
    {
        std::lock_guard lock(mutex_);
        if (!running_) return true;
    }
    auto fd = bindListener();
    if (!fd) {
        const auto* socketError = std::get_if<SocketError>(&fd.error());
        if (socketError && *socketError == SocketError{socketErrors::BindFailed{EADDRINUSE}}) {
            // Another live socket or another file holds the path now: it is not ours to take.
            if (rewatch) addWatch();
            return true;
        }
        if (reportFailure) {
            std::cerr << "Tindra: could not bind the socket again at " << socketPath_ << ": "
                      << describe(fd.error()) << "; retrying\n";
        }
        return false;
    }
    auto identity = socketFile();
    auto fresh = std::make_shared<Listener>(*fd);
    reached(Step::rebindBound);
    std::shared_ptr<Listener> old;
    bool stopped;
    {
        std::lock_guard lock(mutex_);
        stopped = !running_;
        if (!stopped) {
            old = std::exchange(listener_, fresh);
            boundFile_ = identity;
        }
    }
    if (stopped) {
        // `stop` began while this listener was bound: it must not outlive the server.
        fresh.reset();
        if (identity && socketFile() == identity) ::unlink(socketPath_.c_str());
        return true;
    }
    // The connection threads waiting on the old listener wake and wait on the new one.
    if (old) ::shutdown(old->fd, SHUT_RDWR);
    old.reset();
    if (rewatch) addWatch();
    return true;
}

}  // namespace orvane
