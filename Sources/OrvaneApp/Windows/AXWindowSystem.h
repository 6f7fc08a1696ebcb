#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Platform.h"
#include "Windows/WindowClassifier.h"
#include "Windows/WindowPresence.h"
#include "Windows/WindowServices.h"
#include "Windows/WindowSystem.h"

namespace orvane {

/// The program's hands on other applications' windows, over Accessibility and the window
/// list: which windows exist and in what state, and focusing, raising, closing, moving and
/// sizing them. Every single-window operation starts from a window number and finds the
/// owning process and the window's element first, through the caches of `WindowServices`
/// (checked before each use) and a bounded number of tries 15 ms apart.
///
/// Nothing reports an error: without Accessibility, an unknown owner or an element not
/// found, an action does nothing and a question gives false or none. Any thread, also
/// concurrently; no lock is held across an Accessibility, window-list or window-server
/// call, or a sleep. `platform` and `services` must outlive it; the two callbacks are set
/// before the first call that uses them and not changed afterwards.
class AXWindowSystem final : public WindowSystem {
  public:
    /// The tries of each action's lookup, the first at once, the others 15 ms apart.
    static constexpr int focusTries = 4;
    static constexpr int raiseTries = 2;
    static constexpr int closeTries = 1;
    static constexpr int isMinimizedTries = 1;
    static constexpr int setFrameTries = 4;
    static constexpr int setPositionTries = 2;
    static constexpr double retryInterval = 0.015;
    /// A window leaving native full screen needs this long before it takes a frame.
    static constexpr double fullScreenExitWait = 0.8;
    /// A window met leaving native full screen counts as full screen this long.
    static constexpr std::chrono::seconds leavingFullScreenGrace{2};
    /// Narrower or lower windows are not reported, unless the panes or the parking hold them.
    static constexpr double minimumReportedExtent = 80;
    /// A read-back size further off than this gets one more size and position write.
    static constexpr double sizeTolerance = 2;
    /// A read-back origin further off than this gets a final position write.
    static constexpr double positionTolerance = 1;
    /// A window that stays more than this much narrower than asked is centred in the frame.
    static constexpr double narrowWindowThreshold = 8;

    using TrackedWindowsProvider = std::function<std::set<std::uint32_t>()>;
    using PlacementObserver =
        std::function<void(std::uint32_t window, const Rect& requested, const Rect& observed)>;

    AXWindowSystem(platform::Platform& platform, WindowServices& services);

    // WindowSystem
    std::vector<WindowRecord> enumerateWindows(const std::vector<DisplayInfo>& displays) override;
    void setFrame(std::uint32_t windowID, const Rect& frame) override;
    /// Writes every window's frame first, then reads each back and mends it as `setFrame`
    /// does, so that one wait for the window server serves the whole batch.
    void setFrames(const std::vector<std::pair<std::uint32_t, Rect>>& frames) override;
    void setFramesThen(const std::vector<std::pair<std::uint32_t, Rect>>& frames,
                       const std::function<void()>& afterWrites) override;
    bool movesWithoutWaitingOnApplications() override;
    void focus(std::uint32_t windowID) override;
    void raise(std::uint32_t windowID) override;
    void close(std::uint32_t windowID) override;
    bool isAccessibilityTrusted() override;
    bool isMinimized(std::uint32_t windowID) override;
    bool isNativeFullScreen(std::uint32_t windowID) override;
    void forgetAllExcept(const std::set<std::uint32_t>& keep) override;

    /// Moves the window without sizing it or reading it back (parking).
    void setPosition(std::uint32_t windowID, double x, double y) override;
    /// The moves' writes go to the window server together.
    void setPositions(const std::vector<Position>& positions) override;
    /// Runs `body` on the calling thread as the lane of one application: its
    /// "AXEnhancedUserInterface" is switched off once around the whole body (when it was
    /// on), and placements of its windows inside skip their own switching.
    void inLane(platform::Pid pid, const std::function<void()>& body);
    /// The application's focused window; none for number 0 or an unreadable one.
    std::optional<platform::WindowNumber> focusedWindowID(platform::Pid pid);

    /// The window's owner from the cache, else from the window list (a hit is cached);
    /// no trust check.
    std::optional<platform::Pid> ownerPID(platform::WindowNumber window);
    /// Owners worked out elsewhere (the mover's batch); they replace cached ones.
    void rememberOwners(const std::map<platform::WindowNumber, platform::Pid>& owners);

    /// The windows the daemon tracks (parked, or held by a pane); called without locks.
    TrackedWindowsProvider parkedWindowIDsProvider;
    /// Called on the placing thread after a placement whose result could be read back.
    PlacementObserver onPlacementObserved;

    /// The display of a frame: the largest overlap with a display's frame (ties to the
    /// earlier), else the display nearest to the frame's centre; "unknown" without displays.
    static std::string resolveDisplayUUID(const Rect& frame,
                                          const std::vector<DisplayInfo>& displays);

  private:
    struct Found {
        platform::Pid pid;
        platform::AXElement element;
    };
    struct WriteOrder {
        bool sizeFirst = false;
        std::optional<platform::Size> shrinkBeforeMoving;
    };
    /// A window about to be placed: found, out of minimised and full screen, with the order
    /// of its writes.
    struct Placement {
        std::uint32_t windowID;
        Rect frame;
        Found found;
        WriteOrder order;
    };

    // Lookup
    std::optional<platform::AXElement> axWindow(platform::WindowNumber window, platform::Pid pid);
    /// Up to `tries` lookups of owner and element, sleeping 15 ms before each after the first.
    std::optional<Found> findWindow(platform::WindowNumber window, int tries);

    // Enumeration
    std::optional<WindowClassifier::Verdict> classify(platform::WindowNumber window,
                                                      platform::Pid pid);

    // Placement
    /// What every placement of a batch asks alike, asked once for the batch.
    struct BatchFacts {
        std::map<platform::Pid, bool> hidden;
        std::optional<std::vector<DisplayInfo>> displays;
    };
    std::optional<Placement> preparePlacement(std::uint32_t windowID, const Rect& frame, int tries,
                                              BatchFacts* batch = nullptr);
    void writeFrame(const platform::AXElement& window, const Rect& frame, const WriteOrder& order);
    /// Reads the placed window back and mends a size or origin that did not take; gives
    /// the frame it ends at, none when it cannot be read.
    std::optional<Rect> checkPlacement(const platform::AXElement& window, const Rect& frame);
    void reportPlacement(const Placement& placement, const std::optional<Rect>& observed);
    bool exitNativeFullScreen(const platform::AXElement& window);
    std::vector<DisplayInfo> displayFrames();
    static std::optional<std::size_t> displayIndex(const Rect& frame,
                                                   const std::vector<DisplayInfo>& displays);
    static WriteOrder writeOrder(const std::optional<Rect>& current, const Rect& target,
                                 const std::vector<DisplayInfo>& displays);
    void withEnhancedUserInterfaceDisabled(platform::Pid pid, const std::function<void()>& body);
    void writePosition(const platform::AXElement& window, double x, double y);
    /// `setPosition` with this many lookups; false when the window was not found.
    bool writePositionOf(std::uint32_t windowID, double x, double y, int tries);
    void writeSize(const platform::AXElement& window, double width, double height);

    platform::Platform& platform_;
    WindowServices& services_;
    WindowPresence presence_;
    WindowClassifier classifier_;

    /// An enumeration's answer with what it was made from. The next enumeration gives it
    /// again while the desktop's generation, the displays and the tracked windows are the
    /// same: on a backend with a mirror, an unchanged desktop is not read again.
    struct Enumeration {
        std::uint64_t generation = 0;
        std::vector<DisplayInfo> displays;
        std::set<std::uint32_t> tracked;
        std::vector<WindowRecord> records;
    };

    /// Guards the four fields below, each for a single read or replacement.
    std::mutex classificationLock_;
    std::map<platform::WindowNumber, WindowClassifier::Verdict> classificationCache_;
    /// The windows the last enumeration reported in native full screen.
    std::set<platform::WindowNumber> fullScreenSeen_;
    /// When an enumeration first met each window leaving native full screen (uptime).
    std::map<platform::WindowNumber, std::chrono::steady_clock::time_point> leavingFullScreenSince_;
    std::optional<Enumeration> lastEnumeration_;
};

}  // namespace orvane
