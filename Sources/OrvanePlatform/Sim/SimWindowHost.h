#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Cursors.h"
#include "EventMonitors.h"
#include "OpaqueWindows.h"
#include "Pointer.h"
#include "Runtime.h"
#include "SimDesktop.h"
#include "SimEventTaps.h"
#include "Window.h"

namespace orvane::platform {

class SimWindow;

/// What the host counted, for tests that assert how much work a pass did.
struct SimWindowCounters {
    int makes = 0;
    int frameSets = 0;
    int contentSets = 0;
    int orderFronts = 0;
    int orderOuts = 0;
    int presents = 0;
    /// Windows redrawn by the display cycle (one per marked window per main-loop turn).
    int redraws = 0;
};

/// Our own windows on the simulated desktop. Each is a window of the desktop owned by our
/// pid, with its level as its layer, so it stands in the one z-order with the other
/// applications' windows and shows in the window list (ordered out: listed, off screen).
/// Also the sim's event monitors, pointer and cursors; `EventInjector` feeds it input.
///
/// The host must outlive its windows' use: a window whose host is gone does nothing.
class SimWindowHost final : public WindowHost,
                            public EventMonitors,
                            public Pointer,
                            public Cursors,
                            public OpaqueWindows {
  public:
    SimWindowHost(SimDesktop& desktop, Runtime& runtime);
    ~SimWindowHost() override;

    // WindowHost
    std::shared_ptr<Window> makeWindow(const ScreenRect& frame, std::int32_t level) override;
    /// A window of ours that stays on its own space unless its collection behaviour says
    /// otherwise, with the style's title; it records the style and its close handler.
    std::shared_ptr<Window> makeManagedWindow(const ScreenRect& frame, std::int32_t level,
                                              const ManagedWindowStyle& style) override;
    std::vector<WindowNumber> ownWindows() override;
    Window* ownWindow(WindowNumber number) override;
    std::vector<OwnWindowState> ownWindowStates() override;
    Subscription observeOwnWindows(std::function<void()> changed) override;

    // EventMonitors
    std::optional<Subscription> addGlobalMonitor(EventMask mask, GlobalHandler handler) override;
    std::optional<Subscription> addLocalMonitor(EventMask mask, LocalHandler handler) override;

    // Pointer
    ScreenPoint location() override;
    std::uint32_t pressedButtons() override { return buttons_; }
    std::uint32_t modifierFlags() override { return modifiers_; }

    // Cursors
    void set(const std::string& name) override;
    void push(const std::string& name) override;
    void pop() override;
    std::string current() const override;

    // OpaqueWindows: a window like `makeWindow`'s, marked opaque (`SimWindow::isOpaque`).
    std::shared_ptr<Window> makeOpaqueWindow(const ScreenRect& frame, std::int32_t level) override;

    // ---- Scripting and inspection
    void setPressedButtons(std::uint32_t buttons) { buttons_ = buttons; }
    void setModifierFlags(std::uint32_t flags) { modifiers_ = flags; }
    void setAppActive(bool active) { appActive_ = active; }
    bool appActive() const { return appActive_; }
    /// Refuses new monitors (as a system without input permission would).
    void setMonitorsRefused(bool refused) { monitorsRefused_ = refused; }
    std::size_t globalMonitorCount() const { return global_.size(); }
    std::size_t localMonitorCount() const { return local_.size(); }
    const SimWindowCounters& counters() const { return counters_; }
    SimWindowCounters& mutableCounters() { return counters_; }
    /// Our live window by number; null for others' windows and closed ones.
    SimWindow* window(WindowNumber number) const;
    /// The window's content drawn now at `scale` (empty without content).
    PixelBuffer render(WindowNumber number, double scale = 1) const;
    /// The main display's height, for converting between the desktop's y-down frames and ours.
    double mainHeight() const;

    /// Marks one of our windows as covered whole (or not), as an occlusion change would.
    void setCovered(WindowNumber number, bool covered);

    /// Whether a window waits for the display cycle's next turn.
    bool isMarkedForDisplay(WindowNumber number) const { return marked_.contains(number); }

    SimDesktop& desktop() { return desktop_; }
    Runtime& runtime() { return runtime_; }
    /// The session event taps that `EventInjector` runs before everything else.
    SimEventTaps& eventTaps() { return taps_; }

  private:
    friend class SimWindow;
    /// Marks a window for the next turn of the display cycle, which redraws each marked,
    /// shown window whose content changed (or that `stale` marked) once.
    void markForDisplay(WindowNumber number);
    void runDisplayCycle();
    /// Tells the own-window observers, on the main queue.
    void ownWindowsChanged();

    friend class EventInjector;
    struct GlobalEntry {
        EventMask mask;
        GlobalHandler handler;
    };
    struct LocalEntry {
        EventMask mask;
        LocalHandler handler;
    };

    SimDesktop& desktop_;
    Runtime& runtime_;
    std::map<WindowNumber, SimWindow*> windows_;
    std::map<std::uint64_t, GlobalEntry> global_;
    std::map<std::uint64_t, LocalEntry> local_;
    std::uint64_t nextMonitor_ = 1;
    std::vector<std::string> cursorStack_{"arrow"};
    std::uint32_t buttons_ = 0;
    std::uint32_t modifiers_ = 0;
    bool appActive_ = false;
    bool monitorsRefused_ = false;
    SimWindowCounters counters_;
    std::set<WindowNumber> marked_;
    bool cycleQueued_ = false;
    SimEventTaps taps_;
    std::set<WindowNumber> covered_;
    std::map<std::uint64_t, std::function<void()>> ownObservers_;
    std::uint64_t nextOwnObserver_ = 1;
    std::shared_ptr<bool> alive_;
};

}  // namespace orvane::platform
