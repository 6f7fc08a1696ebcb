#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "Accessibility.h"
#include "Concurrency/Scheduler.h"
#include "EventTaps.h"
#include "Model/OrvaneState.h"
#include "Shortcuts/ForeignHitTest.h"

namespace orvane {

/// Takes over the zoom (full-screen) button of tiled windows: a left click on that button of
/// a window held in a tiled pane toggles the pane's zoom instead and never reaches the
/// application. A session tap on a thread of its own sees every left press of the session,
/// so the common click costs a copy of the published state and a rectangle test; only a
/// press in a tiled window's button region asks the application (each request bounded by
/// `ForeignHitTest::messagingTimeout`). Everything it cannot decide passes.
class GreenButtonInterceptor {
  public:
    /// The published model state (never the model lock: it runs for every click).
    using StateProvider = std::function<OrvaneState()>;
    /// Called on the main queue with the display UUID and the pane.
    using OnToggleZoom =
        std::function<void(const std::string& displayUUID, const std::string& paneID)>;

    struct Services {
        platform::Accessibility& ax;
        platform::EventTaps& taps;
        const ForeignHitTest& hitTest;
        Scheduler& main;
        /// Registers the tap's invalidation with the registry of taps (run at once after a
        /// loss); answers its registration.
        std::function<std::uint64_t(std::function<void()> invalidate)> track;
    };

    /// The button region: 110 × 70 pt from the window's top-left, edges included.
    static constexpr double regionWidth = 110, regionHeight = 70;

    GreenButtonInterceptor(Services services, StateProvider stateProvider,
                           OnToggleZoom onToggleZoom);
    /// Stops the tap and waits for its thread.
    ~GreenButtonInterceptor();
    GreenButtonInterceptor(const GreenButtonInterceptor&) = delete;
    GreenButtonInterceptor& operator=(const GreenButtonInterceptor&) = delete;

    /// With Accessibility trust, makes the tap and its thread ("com.kelvora.orvane.green-button");
    /// without, nothing, and nothing retries. A stopped interceptor does not start again.
    void start();
    /// Ends the tap and its thread; the registration stays with the registry.
    void stop();
    bool isRunning() const;

    /// The tiled window of the shown workspaces whose button region holds the point.
    static std::optional<platform::WindowNumber> window(const platform::Point& point,
                                                        const OrvaneState& state);

  private:
    struct Core;
    std::shared_ptr<Core> core_;
    std::shared_ptr<platform::EventTap> tap_;
    std::thread thread_;
    bool started_ = false;
};

}  // namespace orvane
