#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Daemon/Diagnostics/DiagnosticsPort.h"
#include "Platform.h"
#include "Protocol/IPCResponse.h"
#include "Support/SystemVersion.h"
#include "Windows/ListedWindow.h"

namespace orvane {

struct AppServices;
class InputTrace;
class RequestTable;
class ScreenshotResultBox;

/// The requests that look at the desktop and report, changing nothing: the audit of the
/// windows against the model, screenshots, screen recordings and the voice bench. Each
/// runs on the requester's thread.
class DiagnosticsRequests {
  public:
    struct Services {
        platform::Platform& platform;
        /// Shared with recordings, which may outlive the daemon.
        std::shared_ptr<platform::CaptureService> capture;
        std::shared_ptr<AppServices> appServices;
        /// The window list (all windows but desktop elements); null: asked of the platform's
        /// window server directly.
        std::function<std::vector<ListedWindow>()> listWindows;
        /// Where the outcome of recordings goes; never null.
        InputTrace* trace;
        bool headless;
        SystemVersion systemVersion;
    };

    DiagnosticsRequests(DiagnosticsPort port, Services services);

    /// Routes its commands to `serving`; null: the routes' shapes only.
    static void registerRoutes(RequestTable& table, DiagnosticsRequests* serving);

    /// Whether the windows on screen are where the model wants them: the live snapshot is
    /// refreshed first, then the plan's violations and the audit text are answered. Moves
    /// nothing.
    IPCResponse audit(const std::string& id);
    /// "clean=…", then " app-constrained=[…]" and " loose-on-tiled-display=[…]" when their
    /// lists are not empty. Pure.
    static std::string auditText(bool clean, const std::vector<uint32_t>& appConstrained,
                                 const std::vector<uint32_t>& loose);

    /// Writes one PNG per display and answers their paths, waiting at most 8 s for the
    /// capture. Blocks the calling thread; the capture runs on a global queue.
    IPCResponse screenshot(const std::string& id, const std::string& path);
    /// Captures every display offered and hands the files to `box`, which writes them
    /// unless the request stopped waiting; the paths written, in display order. Any thread
    /// but the main one; `capture` and `displays` must outlive the call.
    static std::vector<std::string> captureDisplays(const std::string& basePath,
                                                    platform::ScreenCapture& capture,
                                                    platform::DisplayServer& displays,
                                                    ScreenshotResultBox& box);

    /// Starts recording display `display` for `seconds` (at most 30) into `directory` on a
    /// task of its own and answers at once; the outcome goes only to the trace. Refused
    /// without screen-capture access or for a length that is not a finite number.
    IPCResponse recordScreen(const std::string& id, const std::string& directory, int64_t display,
                             double seconds);
    /// "Recording display <display> for <seconds> s", the seconds in their shortest decimal
    /// form, a whole number with ".0". Pure.
    static std::string recordingMessage(int64_t display, double seconds);

    /// The voice bench over a folder of recordings (none: the voice-samples folder, "~"
    /// expanded), with `names` replacing the vocabulary when given; the report as pretty
    /// JSON. Blocks the calling thread until it is done; never on the main thread.
    IPCResponse voiceBench(const std::string& id, const std::optional<std::string>& directory,
                           const std::optional<std::vector<std::string>>& names);

  private:
    DiagnosticsPort port_;
    Services services_;
};

}  // namespace orvane
