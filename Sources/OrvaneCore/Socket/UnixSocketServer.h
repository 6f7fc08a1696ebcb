#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <variant>
#include <vector>

#include "Protocol/IPCRequest.h"
#include "Protocol/IPCResponse.h"
#include "Socket/SocketError.h"
#include "Support/Result.h"

namespace orvane {

/// How much a socket server takes on at once, and how long it lets its connections linger.
struct UnixSocketServerLimits {
    /// Connections served at once; further ones wait in the listener's queue.
    std::size_t maxConnections = 256;
    /// How long `stop` lets connections in flight finish before it cuts their sockets.
    std::chrono::milliseconds stopGrace{2'000};
};

/// The daemon's end of the local socket. Each connection carries one request line and one
/// response line. Connections are served on threads of their own, so the handler is called
/// from several threads at once; the threads themselves wait in accept, and one that takes a
/// connection starts another first when no other is waiting, so a slow client never holds
/// up the next one. While running, the server watches the socket's directory and binds the
/// socket again when its file or the directory disappears or is replaced by a dead socket; it
/// never takes over a socket that another process answers on.
class UnixSocketServer {
  public:
    /// Called on a connection's own thread, for several connections at once.
    using Handler = std::function<IPCResponse(const IPCRequest&)>;
    /// Why `start` failed: a socket error, or a system error preparing the socket's directory
    /// or file or starting the server's threads.
    using StartError = std::variant<SocketError, std::error_code>;

    static constexpr std::chrono::milliseconds defaultReceiveTimeout{10'000};
    /// Larger requests are answered as malformed.
    static constexpr std::size_t maxRequestBytes = 16 * 1024 * 1024;
    static constexpr int backlog = 16;

    using Limits = UnixSocketServerLimits;

    /// Touches nothing on disk. `receiveTimeout` bounds the time a request may take to arrive
    /// in full, and again the time its answer may take to be written. Connections are accepted
    /// from processes of `peerUID` only (ours by default).
    UnixSocketServer(std::string socketPath, Handler handler,
                     std::chrono::milliseconds receiveTimeout = defaultReceiveTimeout,
                     std::optional<uid_t> peerUID = std::nullopt, Limits limits = {});
    /// Stops the server.
    ~UnixSocketServer();
    UnixSocketServer(const UnixSocketServer&) = delete;
    UnixSocketServer& operator=(const UnixSocketServer&) = delete;

    /// Binds, listens and starts serving; on failure the server stays idle.
    Result<void, StartError> start();
    /// Stops accepting and watching and removes the socket file if it is still the one this
    /// server bound. Connections already accepted get `Limits::stopGrace` to finish; then their
    /// sockets are shut down, and `stop` returns once the handler calls in progress return.
    void stop();

    const std::string& socketPath() const { return socketPath_; }
    static std::string describe(const StartError& error);

    /// The points where `stop` can meet the watcher's rebind.
    enum class Step {
        watcherWoken,  // the directory changed; its events are not read yet
        rebindBound,   // a new listener is bound but not yet taken on
        rebindDone,    // the rebind is over
        stopping,      // `stop` has begun; the watcher is not woken yet
    };
    /// Lets a test hold the watcher at a step and meet it there with `stop`, so that every
    /// interleaving is reached on purpose. Called without locks held; set before `start`.
    void observeSteps(std::function<void(Step)> observer) { stepObserver_ = std::move(observer); }

  private:
    struct FileIdentity {
        dev_t device;
        ino_t inode;
        bool operator==(const FileIdentity&) const = default;
    };
    /// A listening descriptor, closed when the last thread waiting in accept on it lets go;
    /// shutting it down wakes them all.
    struct Listener {
        int fd;
        explicit Listener(int fd) : fd(fd) {}
        ~Listener();
        Listener(const Listener&) = delete;
        Listener& operator=(const Listener&) = delete;
    };

    Result<int, StartError> bindListener();
    std::optional<FileIdentity> socketFile() const;
    /// Starts one more connection thread unless the cap is reached; reports the first failure
    /// of a series on standard error. Called with `mutex_` held.
    std::optional<std::error_code> startWorker();
    void reportWorkerFailure(std::error_code error);
    void workerLoop();
    /// True when the connection gave way to one queued behind it.
    bool handleClient(int fd, const std::shared_ptr<Listener>& listener);
    /// When no thread waits in accept and none can start: gives up the oldest connection
    /// that has sent nothing for a while, so that its thread takes the next queued one. True
    /// when that is `self`. Called with `mutex_` held.
    bool makeRoom(int self);
    bool peerAllowed(int fd) const;

    void addWatch();
    void watchLoop();
    /// False when the rebind failed and should be tried again; the first failure of a series
    /// is reported on standard error.
    bool rebind(bool rewatch, bool reportFailure);
    void reached(Step step) const {
        if (stepObserver_) stepObserver_(step);
    }

    const std::string socketPath_;
    const Handler handler_;
    const std::chrono::milliseconds receiveTimeout_;
    const uid_t peerUID_;
    const Limits limits_;
    std::function<void(Step)> stepObserver_;

    mutable std::mutex mutex_;  // guards every field up to `watchThread_`
    std::shared_ptr<Listener> listener_;
    bool running_ = false;
    std::optional<FileIdentity> boundFile_;
    std::condition_variable changed_;  // running_, inFlight_ or workerCount_ changed
    std::vector<int> inFlight_;        // connections being served
    /// Connections whose request is still coming, oldest first.
    struct Receiving {
        int fd;
        std::chrono::steady_clock::time_point since;  // accepted then
        bool heard = false;                           // some of the request came
        bool givenUp = false;                         // it makes room for a queued connection
    };
    std::vector<Receiving> receiving_;
    std::size_t givingWay_ = 0;  // connections given up whose thread is not back in accept
    /// No thread waits in accept and none could start: readers watch the listener.
    std::atomic<bool> starved_{false};
    std::size_t waiting_ = 0;      // threads waiting in accept
    std::size_t workerCount_ = 0;  // connection threads alive
    std::list<std::thread> workers_;
    std::vector<std::thread::id> ended_;  // workers that left and wait to be joined
    bool workerFailureReported_ = false;

    std::mutex largeDecodes_;  // held while a large request is decoded

    // Touched by `start` and `stop` and, in between, only by the watch thread.
    std::thread watchThread_;
    int inotifyFD_ = -1;
    int wakeFD_ = -1;
    int watchDescriptor_ = -1;
};

}  // namespace orvane
