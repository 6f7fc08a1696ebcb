#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Runtime.h"
#include "Windows/DisplayProvider.h"
#include "Windows/WindowListRows.h"
#include "Windows/WindowParkingStrategy.h"
#include "Windows/WindowSystem.h"

namespace orvane {

/// Hides windows of workspaces not shown by hanging them off a bottom corner of a display,
/// keeping their size, rather than minimising them. Remembers the frame each window had
/// before parking, so that the daemon's shutdown can put every parked window back
/// (`restoreAll`).
///
/// Any thread. The lock guards only the records: it is never held across a display query,
/// a window-list query or a window move.
class CornerParkingStrategy final : public WindowParkingStrategy {
  public:
    /// Longest `restoreAll` waits for parks already moving a window when shutdown begins.
    static constexpr double restoreWaitLimit = 2.0;

    /// `ax`, `displays` and `runtime` must outlive the strategy; `windowList` gives the
    /// frames of windows whose frames the caller does not know.
    CornerParkingStrategy(WindowSystem& ax, DisplayProvider& displays, WindowListRows windowList,
                          platform::Runtime& runtime);

    std::string name() const override { return "corner-park"; }
    /// Only forgets: placing the windows again is the caller's business.
    void unpark(const std::vector<uint32_t>& windowIDs) override;
    /// A window without a known or listed frame is skipped. A window already parked keeps
    /// its remembered frame and is not moved; one with no corner to go to is marked but
    /// stays. Does nothing once shutdown has begun.
    void park(const std::vector<uint32_t>& windowIDs,
              const std::map<uint32_t, Rect>& knownFrames) override;
    void forgetAllExcept(const std::set<uint32_t>& keep) override;
    /// Counts windows some earlier run parked as parked by this one, each to be put back at
    /// its frame (a frame that is itself parked is not remembered), without moving them.
    void adoptParked(const std::map<uint32_t, Rect>& framesToRestore);

    /// Shutdown has begun: from now on `park` does nothing, so that no window is left in a
    /// corner after the frames to restore were taken. The controller calls it before
    /// `restoreAll`, which calls it too.
    void beginStopping();
    bool isStopping() const;

    /// Puts every parked window with a remembered frame back there and forgets them all;
    /// first lets parks that are already moving a window finish (at most
    /// `restoreWaitLimit`). A second call does nothing.
    void restoreAll();
    std::set<uint32_t> allParkedWindowIDs() const;
    std::map<uint32_t, Rect> framesBeforeParking() const;

  private:
    /// Frames of the listed windows of `windowIDs`; a later row wins.
    std::map<uint32_t, Rect> liveFrames(const std::set<uint32_t>& windowIDs) const;

    WindowSystem& ax_;
    DisplayProvider& displays_;
    WindowListRows windowList_;
    platform::Runtime& runtime_;

    mutable std::mutex lock_;
    std::set<uint32_t> parkedIDs_;
    std::map<uint32_t, Rect> framesBeforeParking_;
    bool stopping_ = false;
    /// Parks between marking a window and the end of its move.
    int movesInFlight_ = 0;
};

}  // namespace orvane
