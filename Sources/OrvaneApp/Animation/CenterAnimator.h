#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "Capture/SurfaceFrame.h"
#include "Image.h"
#include "Model/DisplayInfo.h"
#include "Model/Rect.h"

namespace orvane {

/// Animates one layout change on one display with pictures instead of live windows: a cover
/// over the display shows the display as it is, the real change happens behind it (`apply`),
/// a rounded placeholder with the application's icon flies from the old rectangle to the new
/// one over a dimmed, blurred backdrop, and once the real windows have arrived the cover
/// fades away. One animation (or interactive resize) at a time. Main thread only.
class CenterAnimator {
  public:
    /// Whether the dimmed, blurred backdrop shows before and after the change.
    struct Backdrop {
        bool before = false;
        bool after = false;
        bool operator==(const Backdrop&) const = default;
    };

    /// One change to play. Rectangles are in display-bounds coordinates (y down).
    struct Move {
        DisplayInfo display;
        Rect from;
        Rect to;
        /// True when the change puts something on the stage, false when it takes it back.
        bool centring = false;
        /// Absent: the backdrop follows `centring`.
        std::optional<Backdrop> backdrop;
        std::set<uint32_t> fadingWindowIDs;
        std::set<uint32_t> appearingWindowIDs;
        std::set<uint32_t> containerWindowIDs;
        /// Kept out of every picture (our own panels).
        std::set<uint32_t> excludedWindowIDs;
        ui::SharedImage icon;
        /// True once the real windows stand where the change put them. Main thread.
        std::function<bool()> hasLanded;
    };

    /// The pictures one move is played with.
    struct Pictures {
        SharedSurfaceFrame rest;
        SharedSurfaceFrame container;
        SharedSurfaceFrame fading;
        SharedSurfaceFrame appearing;
    };

    /// The cover's content while an animation or a resize shows (defined with the engine).
    struct Scene;

    /// An interactive resize in progress: no scene until its pictures are on screen.
    struct LiveResize {
        std::shared_ptr<Scene> scene;
        Rect rect;
        bool ended = false;
    };

    virtual ~CenterAnimator() = default;

    /// Plays one change; `apply` carries the real change out and runs exactly once, with or
    /// without an animation.
    virtual void run(Move move, std::function<void()> apply) = 0;

    /// Starts the picture of an interactive resize of a centred container; the move's `to`
    /// is the container's rectangle at the start. Ignored while anything runs.
    virtual void beginResize(Move move) = 0;
    /// The container's rectangle changed during the resize.
    virtual void updateResize(const Rect& rect) = 0;
    /// Finishes the resize: `apply` applies the final size, `hasLanded` says when the window
    /// has arrived.
    virtual void endResize(std::function<bool()> hasLanded, std::function<void()> apply) = 0;

    /// An animation or an interactive resize is in progress.
    virtual bool isRunning() const = 0;
    virtual void setRunning(bool running) = 0;
    /// Takes the live resize away (the caller finishes it itself).
    virtual std::optional<LiveResize> takeResize() = 0;
    /// Waits, polling `hasLanded` every 1/60 s for at most 0.8 s from `waitedSince`, then
    /// fades the cover out and ends the animation.
    virtual void land(std::shared_ptr<Scene> scene, std::function<bool()> hasLanded,
                      double waitedSince) = 0;
    /// The clock `land` measures with, in seconds.
    virtual double mediaTime() const = 0;

    /// The factor on the lift, travel and fade-out durations (1, or 10 for slow motion).
    static double& slowMotion() {
        static double factor = 1;
        return factor;
    }
};

}  // namespace orvane
