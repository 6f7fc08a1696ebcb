#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Concurrency/Scheduler.h"
#include "Diagnostics/InputTrace.h"
#include "Gestures/FourFingerEvent.h"
#include "Swipe/InteractiveSwipeController.h"

namespace orvane {

/// Where each recognised four-finger event goes. A gesture is judged once, at its contact:
/// while this program does not own four-finger swipes (or cannot tell), every event up to
/// the next contact is dropped. The rest drive the workspace swipe, or end its preparation
/// and run the tap's action or open the Overview. While the Overview is shown, the
/// horizontal events slide its pages, a swipe down closes it and the rest do nothing.
///
/// Also plays the swipes no fingers track: the scripted tracked swipe and the discrete one.
/// Main thread only; the swipe controller is held weakly and outlives nothing here.
class FourFingerRouter : public std::enable_shared_from_this<FourFingerRouter> {
  public:
    struct Services {
        Scheduler& main;
        InputTrace& trace;
        /// Whether this program owns four-finger swipes now; false also when that cannot
        /// be read. Asked at every contact.
        std::function<bool()> ownsSwipes;
        std::weak_ptr<InteractiveSwipeController> swipe;
        /// The single tap's action.
        std::function<void()> tapped;
        /// The Overview: whether it is shown, its toggle, its closing and the workspace
        /// switch that keeps it open. Empty: there is no Overview, and every event is
        /// routed as if it were hidden.
        std::function<bool()> overviewShown = nullptr;
        std::function<void()> toggleOverview = nullptr;
        std::function<void()> hideOverview = nullptr;
        std::function<void(const std::string& workspaceID)> switchKeepingOverview = nullptr;
        /// The Overview's pager: a slide towards the left or right begins over the
        /// published model, follows the travel (unless finishing) and ends.
        std::function<void(bool towardsLeft)> beginPaging = nullptr;
        std::function<void(float travel)> followPaging = nullptr;
        std::function<void(float travel, float velocity)> endPaging = nullptr;
        /// Starts fetching the shareable windows at a contact while the Overview is hidden.
        std::function<void()> prefetchWindows = nullptr;
    };

    static constexpr double scriptStartDelay = 0.030;
    static constexpr double scriptStep = 0.008333;
    static constexpr float scriptTravelStep = 0.012f;
    static constexpr int scriptSteps = 24;
    static constexpr float scriptVelocity = 1.4f;

    /// `systemOwnsGesture` is the verdict made at launch, which events before the first
    /// contact follow.
    FourFingerRouter(Services services, bool systemOwnsGesture);

    void handle(const FourFingerEvent& event);
    /// A scripted four-finger swipe through `handle`: the contact at once, then over about
    /// 222 ms 24 horizontal steps and the end. Nothing cancels it once started.
    void simulateTrackedSwipe(SwipeDirection direction);
    /// One animated switch to the neighbour in `direction`; nothing without one. While the
    /// Overview is shown, the switch keeps it open instead.
    void handleSwipe(SwipeDirection direction);

    bool systemOwnsGesture() const { return systemOwnsGesture_; }

  private:
    void routeWithOverviewHidden(const FourFingerEvent& event, InteractiveSwipeController& swipe);
    void routeWithOverviewShown(const FourFingerEvent& event);
    bool overviewShown() const { return services_.overviewShown && services_.overviewShown(); }
    void playScript(SwipeDirection direction, int step);

    Services services_;
    bool systemOwnsGesture_;
};

}  // namespace orvane
