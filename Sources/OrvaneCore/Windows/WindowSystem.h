#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "Model/DisplayInfo.h"
#include "Model/Rect.h"
#include "Model/WindowRecord.h"

namespace orvane {

/// The core's hands on other applications' windows. The core never talks to the window
/// server or Accessibility itself; the program supplies one implementation for its life.
///
/// Nothing here reports an error: an action that cannot be carried out does nothing, and a
/// question that cannot be answered gives false. A window number that no longer exists is
/// such a case. Implementations may be called from any thread, also concurrently, and guard
/// their own state.
class WindowSystem {
  public:
    virtual ~WindowSystem() = default;

    /// One record per manageable window of another regular application, each with its
    /// display UUID taken from `displays` and the workspace identifier "1"; minimised,
    /// hidden and full-screen windows the daemon tracks are reported with their flags.
    virtual std::vector<WindowRecord> enumerateWindows(
        const std::vector<DisplayInfo>& displays) = 0;
    /// Returns after the window was placed and read back, or after giving up.
    virtual void setFrame(uint32_t windowID, const Rect& frame) = 0;
    /// Places each window as `setFrame` does; returns once every one was placed and read
    /// back. An implementation may send every write before it reads any back.
    virtual void setFrames(const std::vector<std::pair<uint32_t, Rect>>& frames) {
        for (const auto& [windowID, frame] : frames) setFrame(windowID, frame);
    }
    /// `setFrames`, with `afterWrites` run once every write is sent and before any is read
    /// back (here, after the read-backs), so that what it sends follows the places without
    /// waiting for them to land.
    virtual void setFramesThen(const std::vector<std::pair<uint32_t, Rect>>& frames,
                               const std::function<void()>& afterWrites) {
        setFrames(frames);
        afterWrites();
    }
    /// Whether placing and parking wait only on the window server, never on the window's
    /// application: then one thread carries a whole batch, with no lane per application.
    virtual bool movesWithoutWaitingOnApplications() { return false; }
    /// Makes the window its application's main window and raises it; unhides and
    /// activates the application.
    virtual void focus(uint32_t windowID) = 0;
    /// Brings the window to the front of its application's windows.
    virtual void raise(uint32_t windowID) = 0;
    /// Asks the window to close, as its close button does.
    virtual void close(uint32_t windowID) = 0;
    virtual bool isAccessibilityTrusted() = 0;
    /// False when the window cannot be read.
    virtual bool isMinimized(uint32_t windowID) = 0;
    /// False when the window cannot be read.
    virtual bool isNativeFullScreen(uint32_t windowID) = 0;
    /// Drops every cached per-window fact of windows outside `keep`; moves no window.
    virtual void forgetAllExcept(const std::set<uint32_t>& keep) = 0;

    /// Moves the window's top-left corner there without touching its size (parking).
    virtual void setPosition(uint32_t windowID, double x, double y) = 0;
    /// Moves each window as `setPosition` does, in this order; the writes may go to the
    /// window server together.
    struct Position {
        uint32_t windowID;
        double x, y;
    };
    virtual void setPositions(const std::vector<Position>& positions) {
        for (const auto& p : positions) setPosition(p.windowID, p.x, p.y);
    }
    /// Owners the caller already knows (window number to process), so that later calls
    /// for those windows skip asking the window list.
    virtual void rememberOwners(const std::map<uint32_t, int32_t>& owners) = 0;
};

}  // namespace orvane
