#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "ChildProcess.h"
#include "Processes.h"
#include "WindowServer.h"
#include "Windows/ListedWindow.h"

namespace orvane {

/// The one gateway of the main program to the window server's window list. It asks the
/// helper program `orvane-windowlist`, started beside our own executable and kept running
/// between queries, over two pipes; when the helper cannot be started, fails or misses a
/// reply's deadline, the service stops it, answers from the window server in this process,
/// and starts a fresh helper at the next query. So a caller always gets a list, and never
/// an error. Where the backend keeps a list of its own as fresh as the helper's
/// (`settledList`), the service asks that first and starts no helper while it answers.
///
/// Any thread; whole queries run one after another under one lock (the pipe exchange, a
/// launch, a stop and the in-process fallback included), so a query can wait up to two
/// deadlines plus the ones queued before it. One instance per process, owned by the
/// program's services; `processes` and `windowServer` must outlive it. The helper is not
/// stopped when the service goes: it ends once its input pipe closes.
class WindowListService {
  public:
    static constexpr const char* helperFileName = "orvane-windowlist";
    /// For the reply's header, and again for its body; each covers the whole read.
    static constexpr std::chrono::milliseconds readDeadline{1000};

    /// `deadline` stands in for `readDeadline` where a test must not depend on the
    /// machine's load (a list at the length cap). `settledList`, when given, outlives the
    /// service.
    WindowListService(platform::Processes& processes, platform::WindowServer& windowServer,
                      std::chrono::milliseconds deadline = readDeadline,
                      platform::WindowServer* settledList = nullptr);
    ~WindowListService();
    WindowListService(const WindowListService&) = delete;
    WindowListService& operator=(const WindowListService&) = delete;

    /// Every window except desktop elements (option 16), rows that are no `ListedWindow` left out.
    std::vector<ListedWindow> windows();
    /// The on-screen windows, front to back (option 17).
    std::vector<ListedWindow> onScreenFrontToBack();
    /// The raw rows for the option bits of `WindowList` and a relative window; the empty
    /// array when neither the helper nor the window server answers with dictionaries.
    platform::PlistArray windowInfo(std::uint32_t option, platform::WindowNumber relativeTo);

  private:
    std::vector<ListedWindow> listed(std::uint32_t option);
    /// One exchange with the helper; none on any failure, after stopping it.
    std::optional<platform::PlistArray> askHelper(std::uint32_t option,
                                                  platform::WindowNumber relativeTo);
    bool launch();
    void stop();
    /// Exactly `count` bytes from `fd` within the deadline; none on a time-out, end of
    /// input or an error.
    std::optional<std::vector<std::uint8_t>> read(int fd, std::size_t count);

    platform::Processes& processes_;
    platform::WindowServer& windowServer_;
    const std::chrono::milliseconds deadline_;
    platform::WindowServer* const settledList_;
    std::mutex lock_;
    /// The running helper; it owns both pipe ends (`toHelper`, `fromHelper`), so the three
    /// are set and cleared together. Only under `lock_`.
    std::unique_ptr<platform::ChildProcess> process_;
};

}  // namespace orvane
