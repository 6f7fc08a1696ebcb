#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "Accessibility.h"
#include "EventTaps.h"
#include "Model/OrvaneState.h"
#include "PlistValue.h"

namespace orvane {

/// Keeps the staged window (the centred pane, or the shown floating pane, of a tiled display)
/// where the stage put it: a session event tap on a thread of its own holds back a left press
/// on the top 52 pt of that window, with the drags and the release that follow, so the window
/// is never dragged off its place over the dim. Everything else passes, and so does every
/// event the lock cannot decide about.
///
/// The tap reads the model only through `state`, which must give the published copy without
/// the model lock: it runs for every press of the session. There is no stop: the tap lives
/// until the object goes (with the controller, at the end of the process) or until the lost
/// Accessibility permission invalidates it through the program's registry of taps.
class CentredDragLock {
  public:
    using StateProvider = std::function<OrvaneState()>;
    /// The window list with an option and a relative window; empty when it cannot be read.
    using WindowListQuery =
        std::function<platform::PlistArray(std::uint32_t option, platform::WindowNumber)>;
    /// Keeps the tap's invalidation with the registry of taps (after a loss it is run at once)
    /// and answers its registration; `untrack` forgets one.
    using TrackPort = std::function<std::uint64_t(std::function<void()> invalidate)>;
    using UntrackPort = std::function<void(std::uint64_t)>;

    struct Services {
        platform::Accessibility& ax;
        platform::EventTaps& taps;
        WindowListQuery windowList;
        platform::Pid ownPid = 0;
        TrackPort track;
        UntrackPort untrack;
    };

    static constexpr double titleBarHeight = 52;
    /// The events the tap sees: left down, up and dragged.
    static constexpr platform::EventMask mask =
        platform::maskOf(platform::InputEvent::Type::leftMouseDown) |
        platform::maskOf(platform::InputEvent::Type::leftMouseUp) |
        platform::maskOf(platform::InputEvent::Type::leftMouseDragged);

    CentredDragLock(Services services, StateProvider state);
    /// Ends the tap and waits for its thread.
    ~CentredDragLock();
    CentredDragLock(const CentredDragLock&) = delete;
    CentredDragLock& operator=(const CentredDragLock&) = delete;

    /// Makes the tap and starts its thread, once, when this process is trusted for
    /// Accessibility; without trust, or when the tap is refused, nothing is ever held back.
    void start();
    /// Whether a tap is live (made, and not invalidated).
    bool isRunning() const;
    /// Whether anything is staged, as the stage last showed: with nothing staged there is
    /// nothing to hold back, so the tap is switched off and costs the pointer nothing (on
    /// X11 it lets go of the button). A press in the moment between a change of the model
    /// and the stage's showing it is decided as with the stage before.
    void setStaged(bool staged);

  private:
    struct Core;
    std::shared_ptr<Core> core_;
    std::shared_ptr<platform::EventTap> tap_;
    std::thread thread_;
    std::uint64_t registration_ = 0;
    bool started_ = false;
};

}  // namespace orvane
