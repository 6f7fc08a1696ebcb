#pragma once

// The clock behind every showcase node of the declarative host (`showcaseNode`): the node
// keeps one loop per identity and hands it, at each drawing, the environment values a host
// sets above it (`showcasePaused`, `showcaseTime`, reduce motion); the scene draws a frame
// as a pure function of the time the loop hands out. Usable on its own where no host is.

#include <functional>
#include <optional>

#include "Animator.h"
#include "Runtime.h"
#include "Showcase/ShowcaseLoopTime.h"

namespace orvane::showcase {

/// The clock of one showcase: the loop time t that its content is drawn at. While playing
/// (shown, not paused, not reduced, not pinned) it asks the animator for frames at most 60
/// times a second and hands each new t to `content`; paused it asks for none and the last
/// picture stays (one is drawn if there is none yet); reduced it draws the still time once; pinned
/// it draws the pinned instant once, again whenever the host changes it. The elapsed time is read
/// on the runtime's uptime clock from the moment the loop is first shown, so a change of the wall
/// clock cannot move a loop, and a pause does not move `start`: the loop goes on where the clock
/// is. A new loop object (a new identity) starts again from 0. Main thread only; the
/// runtime and the animator outlive the loop.
class ShowcaseLoop {
  public:
    using Content = std::function<void(double t)>;

    ShowcaseLoop(double duration, double still, platform::Runtime& runtime, ui::Animator& animator,
                 Content content);
    ShowcaseLoop(const ShowcaseLoop&) = delete;
    ShowcaseLoop& operator=(const ShowcaseLoop&) = delete;

    /// The host shows or hides the loop; `start` is taken on the first show.
    void setShown(bool shown);
    bool isShown() const { return shown_; }

    /// The environment value `showcasePaused`: the host wants the clock stopped.
    bool showcasePaused() const { return inputs_.paused; }
    void setShowcasePaused(bool paused);
    /// The environment value `showcaseTime`: the host wants one instant drawn.
    std::optional<double> showcaseTime() const { return inputs_.fixedTime; }
    void setShowcaseTime(std::optional<double> time);
    /// The system's reduce motion (the theme's flag; off on Linux).
    void setReduceMotion(bool on);

    ShowcaseLoopMode mode() const { return ShowcaseLoopTime::mode(inputs_); }
    /// Whether the loop holds a frame subscription now.
    bool asksForFrames() const { return frames_.isActive(); }
    /// The time last handed to the content; none before the first frame.
    std::optional<double> lastTime() const { return lastTime_; }
    double duration() const { return timing_.duration; }

  private:
    double uptime() const;
    void update();
    void deliver(double now);

    ShowcaseLoopTime timing_;
    platform::Runtime& runtime_;
    ui::Animator& animator_;
    Content content_;
    ShowcaseLoopInputs inputs_;
    bool shown_ = false;
    std::optional<double> start_;
    std::optional<double> lastTime_;
    platform::Subscription frames_;
};

}  // namespace orvane::showcase
