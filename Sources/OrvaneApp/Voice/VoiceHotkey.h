#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "Concurrency/WorkItem.h"
#include "EventMonitors.h"
#include "Preferences.h"
#include "Runtime.h"
#include "Voice/VoiceTrigger.h"

namespace orvane {

/// The talk key: watches the chosen right-hand modifier system-wide and turns its presses
/// into a hold that began, a hold that ended, a double tap and a cancel. While a session may
/// run it also watches clicks, keys and scrolling, so any other input interrupts a hold and
/// Esc cancels. The monitors only listen: every event still reaches its application.
///
/// Made through `make` and held by a shared pointer: monitors and timers hold it weakly.
/// The monitors, runtime and preferences outlive it. Main thread only.
class VoiceHotkey : public std::enable_shared_from_this<VoiceHotkey> {
  public:
    enum class Event { holdBegan, holdEnded, doubleTapped, cancelled };
    static std::string_view name(Event event);

    static constexpr double holdDelay = 0.25;
    static constexpr double doubleTapWindow = 0.35;
    static constexpr double watchAfterRelease = 0.4;
    static constexpr double recheck = 1.0;
    /// Left and right mouse down, key down and scroll wheel.
    static constexpr platform::EventMask otherInputMask = 0x40040A;
    static constexpr std::uint16_t escapeKeyCode = 53;

    static std::shared_ptr<VoiceHotkey> make(platform::EventMonitors& monitors,
                                             platform::Runtime& runtime,
                                             platform::Preferences& preferences,
                                             std::function<void(Event)> onEvent);

    /// The stored talk key, read afresh.
    static VoiceTrigger currentTrigger(platform::Preferences& preferences);
    static void setCurrentTrigger(platform::Preferences& preferences, VoiceTrigger trigger);
    /// The key code and device bit of a trigger; none for `off`.
    static std::optional<std::pair<std::uint16_t, std::uint32_t>> key(VoiceTrigger trigger);

    /// Asked before the watch of other input ends; it goes on while this answers true.
    std::function<bool()> keepWatching = [] { return false; };

    void start();
    void stop();
    void watchOtherInput();
    void stopWatchingOtherInput();
    void stopWatchingOtherInputSoon(double seconds);
    bool watchesOtherInput() const { return !otherMonitors_.empty(); }
    bool isDown() const { return isDown_; }

    struct Token {};
    VoiceHotkey(Token, platform::EventMonitors& monitors, platform::Runtime& runtime,
                platform::Preferences& preferences, std::function<void(Event)> onEvent);
    ~VoiceHotkey();

  private:
    void flagsChanged(const platform::InputEvent& event);
    void otherInput(const platform::InputEvent& event);
    void send(Event event);
    void invalidateHoldTimer();
    double now() const { return runtime_.clock().uptimeSeconds(); }

    static constexpr double distantPast = -std::numeric_limits<double>::infinity();

    platform::EventMonitors& monitorSource_;
    platform::Runtime& runtime_;
    platform::Preferences& preferences_;
    std::function<void(Event)> onEvent_;
    std::vector<platform::Subscription> monitors_;
    bool isDown_ = false;
    double downAt_ = distantPast;
    double lastTapAt_ = distantPast;
    bool interrupted_ = false;
    bool holding_ = false;
    std::shared_ptr<WorkItem> holdTimer_;
    std::vector<platform::Subscription> otherMonitors_;
    std::shared_ptr<WorkItem> stopWatchingTimer_;
};

}  // namespace orvane
