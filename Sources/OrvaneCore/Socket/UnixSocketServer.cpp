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

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "Codec/JSONCodec.h"
#include "Socket/UnixSocketAddress.h"

namespace orvane {

namespace {

constexpr std::chrono::milliseconds acceptPauseAfterResourceError{100};
constexpr std::chrono::milliseconds firstRebindRetry{100};
constexpr std::chrono::milliseconds longestRebindRetry{5'000};

void nameThisThread(const char* name) {
    pthread_setname_np(pthread_self(), name);  // at most 15 bytes
}

std::error_code lastError() {
    return {errno, std::system_category()};
}

/// Creates the directory and every missing parent, each owner-only.
std::error_code createPrivateDirectories(const std::filesystem::path& directory) {
    std::filesystem::path prefix;
    for (const auto& component : directory) {
        prefix /= component;
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return lastError();
    }
    struct stat info {};
    if (::stat(directory.c_str(), &info) != 0) return lastError();
    if (!S_ISDIR(info.st_mode)) return std::make_error_code(std::errc::not_a_directory);
    return {};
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
                                   std::optional<uid_t> peerUID)
    : socketPath_(std::move(socketPath)),
      handler_(std::move(handler)),
      receiveTimeout_(receiveTimeout),
      peerUID_(peerUID.value_or(::geteuid())) {}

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
        if (auto error = createPrivateDirectories(directory)) return Failure{StartError{error}};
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
        serverFD_ = *fd;
        running_ = true;
        boundFile_ = identity;
    }
    startAccepting(*fd);

    inotifyFD_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    wakeFD_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (inotifyFD_ >= 0 && wakeFD_ >= 0) {
        addWatch();
        watchThread_ = std::thread([this] { watchLoop(); });
    }
    return {};
}

void UnixSocketServer::stop() {
    int fd;
    std::optional<FileIdentity> bound;
    {
        std::lock_guard lock(mutex_);
        running_ = false;
        fd = serverFD_;
        serverFD_ = -1;
        bound = boundFile_;
    }
    acceptPause_.notify_all();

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

    // Closing alone does not wake a thread blocked in accept; shutting the listener down does.
    if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
    if (acceptThread_.joinable()) acceptThread_.join();
    if (fd >= 0) {
        ::close(fd);
        if (bound && socketFile() == bound) ::unlink(socketPath_.c_str());
    }

    connections_.waitUntilIdle();
}

void UnixSocketServer::startAccepting(int fd) {
    acceptThread_ = std::thread([this, fd] {
        nameThisThread("orvane-accept");
        acceptLoop(fd);
    });
}

void UnixSocketServer::acceptLoop(int fd) {
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (!running_ || serverFD_ != fd) return;
        }

        int connection = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) {
            if (errno == EMFILE || errno == ENFILE || errno == ENOMEM || errno == ENOBUFS) {
                // Out of descriptors or memory: retrying at once would only spin.
                std::unique_lock lock(mutex_);
                acceptPause_.wait_for(lock, acceptPauseAfterResourceError,
                                      [&] { return !running_ || serverFD_ != fd; });
            }
            continue;
        }
        if (!peerAllowed(connection)) {
            ::close(connection);
            continue;
        }
        connections_.async([this, connection] { handleClient(connection); });
    }
}

bool UnixSocketServer::peerAllowed(int fd) const {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
    return credentials.uid == peerUID_;
}

void UnixSocketServer::handleClient(int fd) {
    auto micros = std::chrono::duration_cast<std::chrono::microseconds>(receiveTimeout_).count();
    timeval timeout{static_cast<time_t>(micros / 1'000'000),
                    static_cast<suseconds_t>(micros % 1'000'000)};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);

    std::string received;
    bool tooLarge = false;
    char buffer[4096];
    for (;;) {
        ssize_t count = ::recv(fd, buffer, sizeof buffer, 0);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        received.append(buffer, static_cast<std::size_t>(count));
        if (received.size() > maxRequestBytes) {
            tooLarge = true;
            break;
        }
        if (std::memchr(buffer, '\n', static_cast<std::size_t>(count)) != nullptr) break;
    }

    std::optional<IPCRequest> request;
    if (!tooLarge) {
        if (auto decoded = decodeJSON<IPCRequest>(received)) request = std::move(*decoded);
    }
    IPCResponse response = request ? handler_(*request) : IPCResponse::malformedRequest();

    JSONStyle style;
    style.replaceInvalidUTF8 = true;
    if (auto text = encodeJSON(response, style)) {
        text->push_back('\n');
        sendAll(fd, *text);
    }
    ::close(fd);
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
    int old;
    {
        std::lock_guard lock(mutex_);
        old = serverFD_;
        serverFD_ = *fd;
        boundFile_ = identity;
    }
    acceptPause_.notify_all();
    if (old >= 0) ::shutdown(old, SHUT_RDWR);
    if (acceptThread_.joinable()) acceptThread_.join();
    if (old >= 0) ::close(old);
    startAccepting(*fd);
    if (rewatch) addWatch();
    return true;
}

}  // namespace orvane
