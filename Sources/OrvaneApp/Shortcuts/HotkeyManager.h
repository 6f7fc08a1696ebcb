#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "Accessibility.h"
#include "Concurrency/Scheduler.h"
#include "EventTaps.h"
#include "Input/KeyboardBindings.h"
#include "Protocol/OrvaneCommand.h"
#include "Subscription.h"

namespace orvane {

/// The global shortcuts at work: a key-down tap, served on the main queue, that maps each
/// press through the current bindings to a command, hands it to the controller and swallows
/// the key; every other key reaches the front application. Main thread only.
///
/// Where the backend can only grab chords (X11), the tap asks for exactly the bound ones,
/// again after every change of the bindings, and a bound chord that another program holds
/// is reported once and stays without effect.
class HotkeyManager {
  public:
    /// The current bindings, read at every press (edits take effect at once).
    using BindingProvider = std::function<const KeyboardBindings&()>;
    using HasWorkspace = std::function<bool(const std::string&)>;
    using OnCommand = std::function<void(const OrvaneCommand&)>;

    struct Services {
        platform::Accessibility& ax;
        platform::EventTaps& taps;
        /// The main queue and whether the calling thread is the main thread.
        Scheduler& main;
        std::function<bool()> onMain;
        /// Registers the tap's invalidation with the registry of taps (run at once after a
        /// loss) and answers its registration; `untrack` forgets one.
        std::function<std::uint64_t(std::function<void()> invalidate)> track;
        std::function<void(std::uint64_t)> untrack;
        /// Calls back after every change of the bindings; none: the chords are sent once.
        std::function<platform::Subscription(std::function<void()>)> observeBindings;
        /// Where "Tindra: shortcut … is taken by another program" goes; none: standard error.
        std::function<void(const std::string&)> report;
    };

    HotkeyManager(Services services, BindingProvider bindingProvider, HasWorkspace hasWorkspace,
                  OnCommand onCommand);
    ~HotkeyManager();
    HotkeyManager(const HotkeyManager&) = delete;
    HotkeyManager& operator=(const HotkeyManager&) = delete;

    /// Makes sure the tap runs; whether it is valid and enabled. Without Accessibility
    /// trust it tears any tap down and answers false.
    bool start();
    /// Removes and invalidates the tap and forgets its registration. Safe without a tap.
    void stop();
    /// The key-down handler; true: consumed.
    bool handleKeyDown(const platform::TapEvent& event);
    /// A key down that a panel of ours took while it held the keyboard (the Overview's), as
    /// the tap would have seen it; true: a shortcut consumed it.
    bool handleKeyDown(std::uint16_t keyCode, std::uint32_t modifiers);
    /// A tap exists, valid and enabled.
    bool isRunning() const;

    /// The Accessibility trust the settings snapshot last acted on; none at first.
    std::optional<bool> lastPermission;

  private:
    struct Core;
    void sendKeys();

    Services services_;
    std::shared_ptr<Core> core_;
    std::shared_ptr<platform::EventTap> tap_;
    std::uint64_t registration_ = 0;
    platform::Subscription bindingsObserver_;
    /// Chords reported as taken, so each is reported once.
    std::set<platform::KeyChord> reported_;
};

}  // namespace orvane
