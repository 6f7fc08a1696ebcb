/*
 * Sends four-finger events to the workspace swipe or to the Overview's pager, or drops them.
 * handle settles at a contact who owns the gesture, keeps that verdict for the events after it,
 * and picks a route by whether the Overview is shown at that moment. Scripted swipes are fed
 * through handle and meet the same checks, while handleSwipe bypasses it and uses the controller
 * directly. The optional functions in services_ are tested before they are called.
 */
#include "Gestures/FourFingerRouter.h"

#include "Support/Overloaded.h"

namespace orvane {

FourFingerRouter::FourFingerRouter(Services services, bool systemOwnsGesture)
    : services_(std::move(services)), systemOwnsGesture_(systemOwnsGesture) {}

void FourFingerRouter::handle(const FourFingerEvent& event) {
    // An unset ownsSwipes counts as the system owning the gesture. Other events leave the verdict
    // alone, so a setting changed halfway does not split a gesture.
    if (std::holds_alternative<four_finger::Contact>(event))
        systemOwnsGesture_ = !services_.ownsSwipes || !services_.ownsSwipes();
    if (systemOwnsGesture_) return;
    auto swipe = services_.swipe.lock();
    // Without the controller the Overview's events are dropped too.
    if (!swipe) return;
    if (overviewShown())
        routeWithOverviewShown(event);
    else
        routeWithOverviewHidden(event, *swipe);
}

void FourFingerRouter::routeWithOverviewShown(const FourFingerEvent& event) {
    const Services& s = services_;
    // The generic lambda at the end takes the events not named here, which do nothing; an exact
    // match is preferred to it.
    std::visit(Overloaded{[&](const four_finger::HorizontalBegan& began) {
                              // The first event already carries travel, so the pager is begun and
                              // moved at once. Negative travel means left.
                              if (s.beginPaging) s.beginPaging(began.travel < 0);
                              if (s.followPaging) s.followPaging(began.travel);
                          },
                          [&](const four_finger::HorizontalChanged& changed) {
                              if (s.followPaging) s.followPaging(changed.travel);
                          },
                          [&](const four_finger::HorizontalEnded& ended) {
                              if (s.endPaging) s.endPaging(ended.travel, ended.velocity);
                          },
                          [&](const four_finger::SwipeDown&) {
                              if (s.hideOverview) s.hideOverview();
                          },
                          [](const auto&) {}},
               event);
}

void FourFingerRouter::routeWithOverviewHidden(const FourFingerEvent& event,
                                               InteractiveSwipeController& swipe) {
    // There is no catch-all here, so a new event type fails to compile until it gets a route.
    std::visit(
        Overloaded{
            [&](const four_finger::Contact&) {
                // Preparation starts before the direction is known. A horizontal gesture goes on
                // to use it; the other outcomes have to cancel it.
                swipe.prepare();
                if (services_.prefetchWindows) services_.prefetchWindows();
            },
            [&](const four_finger::HorizontalBegan& began) {
                // Zero travel counts as right. The update after begin applies the travel this
                // event brought.
                swipe.begin(began.travel >= 0 ? SwipeDirection::right : SwipeDirection::left);
                swipe.update(began.travel);
            },
            [&](const four_finger::HorizontalChanged& changed) { swipe.update(changed.travel); },
            [&](const four_finger::HorizontalEnded& ended) {
                swipe.end(ended.travel, ended.velocity);
            },
            [&](const four_finger::SwipeUp&) {
                swipe.cancelPreparation();
                if (services_.toggleOverview) services_.toggleOverview();
            },
            [&](const four_finger::Tap&) {
                swipe.cancelPreparation();
                if (services_.tapped) services_.tapped();
            },
            [&](const four_finger::SwipeDown&) { swipe.cancelPreparation(); },
            [&](const four_finger::Cancelled&) { swipe.cancelPreparation(); }},
        event);
}

void FourFingerRouter::simulateTrackedSwipe(SwipeDirection direction) {
    services_.trace.log([&] {
        return std::string("sim start ") + (direction == SwipeDirection::left ? "left" : "right");
    });
    // The contact makes handle ask for ownership. If the system owns the gesture, the script still
    // plays but its steps are dropped.
    handle(four_finger::Contact{});
    // The delayed call does not keep the router alive. The router must be owned by a shared_ptr,
    // or the weak pointer is empty and no step plays.
    std::weak_ptr<FourFingerRouter> weak = weak_from_this();
    services_.main.asyncAfter(delayFromSeconds(scriptStartDelay), [weak, direction] {
        if (auto self = weak.lock()) self->playScript(direction, 1);
    });
}

void FourFingerRouter::playScript(SwipeDirection direction, int step) {
    const float sign = direction == SwipeDirection::left ? -1.0f : 1.0f;
    // Travel is worked out from the step number, not summed up: to the right, step 1 gives 0.012
    // and step 24 gives 0.288; to the left both are negative.
    const float travel = sign * scriptTravelStep * float(step);
    if (step == 1)
        handle(four_finger::HorizontalBegan{travel});
    else
        handle(four_finger::HorizontalChanged{travel});
    // The last step sends its change and then the end with the same travel, without a further
    // delay.
    if (step == scriptSteps) {
        services_.trace.log([] { return std::string("sim end"); });
        handle(four_finger::HorizontalEnded{travel, sign * scriptVelocity});
        return;
    }
    std::weak_ptr<FourFingerRouter> weak = weak_from_this();
    services_.main.asyncAfter(delayFromSeconds(scriptStep), [weak, direction, step] {
        if (auto self = weak.lock()) self->playScript(direction, step + 1);
    });
}

void FourFingerRouter::handleSwipe(SwipeDirection direction) {
    auto swipe = services_.swipe.lock();
    if (!swipe || !swipe->callbacks.resolveTarget) return;
    auto target = swipe->callbacks.resolveTarget(direction);
    if (!target || !target->toWorkspaceID) return;
    // Ownership of the gesture is not asked here. With the Overview shown but no
    // switchKeepingOverview set, the ordinary animated switch runs.
    if (overviewShown() && services_.switchKeepingOverview)
        services_.switchKeepingOverview(*target->toWorkspaceID);
    else
        swipe->animateDiscrete(direction);
}

}  // namespace orvane
