#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <variant>
#include <vector>

#include "Concurrency/ConcurrentQueue.h"
#include "Protocol/IPCRequest.h"
#include "Protocol/IPCResponse.h"
#include "Socket/SocketError.h"
#include "Support/Result.h"

namespace orvane {

/// The daemon's end of the local socket. Each connection carries one request line and one
/// response line. Connections are served on threads of their own, so the handler is called
/// from several threads at once. While running, the server watches the socket's directory
/// and binds the socket again when its file or the directory disappears or is replaced by a
/// dead socket; it never takes over a socket that another process answers on.
class UnixSocketServer {
  public:
    /// Called on a connection's own thread, for several connections at once.
    using Handler = std::function<IPCResponse(const IPCRequest&)>;
    /// Why `start` failed: a socket error, or a file-system error preparing the socket's
    /// directory or file.
    using StartError = std::variant<SocketError, std::error_code>;

    static constexpr std::chrono::milliseconds defaultReceiveTimeout{10'000};
    /// Larger requests are answered as malformed.
    static constexpr std::size_t maxRequestBytes = 16 * 1024 * 1024;
    static constexpr int backlog = 16;

    /// Touches nothing on disk. `receiveTimeout` bounds the silence allowed while a request
    /// arrives. Connections are accepted from processes of `peerUID` only (ours by default).
    UnixSocketServer(std::string socketPath, Handler handler,
                     std::chrono::milliseconds receiveTimeout = defaultReceiveTimeout,
                     std::optional<uid_t> peerUID = std::nullopt);
    /// Stops the server.
    ~UnixSocketServer();
    UnixSocketServer(const UnixSocketServer&) = delete;
    UnixSocketServer& operator=(const UnixSocketServer&) = delete;

    /// Binds, listens and starts serving; on failure the server stays idle.
    Result<void, StartError> start();
    /// Stops accepting and watching, removes the socket file if it is still the one this
    /// server bound, and waits for the connections already accepted to be served.
    void stop();

    const std::string& socketPath() const { return socketPath_; }
    static std::string describe(const StartError& error);

  private:
    struct FileIdentity {
        dev_t device;
        ino_t inode;
        bool operator==(const FileIdentity&) const = default;
    };

    Result<int, StartError> bindListener();
    std::optional<FileIdentity> socketFile() const;
    void startAccepting(int fd);
    void acceptLoop(int fd);
    void handleClient(int fd);
    bool peerAllowed(int fd) const;

    void addWatch();
    void watchLoop();
    /// False when the rebind failed and should be tried again; the first failure of a series
    /// is reported on standard error.
    bool rebind(bool rewatch, bool reportFailure);

    const std::string socketPath_;
    const Handler handler_;
    const std::chrono::milliseconds receiveTimeout_;
    const uid_t peerUID_;

    mutable std::mutex mutex_;  // guards the fields up to `acceptPause_`
    int serverFD_ = -1;
    bool running_ = false;
    std::optional<FileIdentity> boundFile_;
    std::condition_variable acceptPause_;

    // Each connection is a task of its own; busy workers never hold up a new connection.
    ConcurrentQueue connections_{"orvane-client"};

    // Touched by `start` and `stop` and, in between, only by the watch thread.
    std::thread acceptThread_;
    std::thread watchThread_;
    int inotifyFD_ = -1;
    int wakeFD_ = -1;
    int watchDescriptor_ = -1;
};

}  // namespace orvane
