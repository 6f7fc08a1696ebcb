/*
 * Wraps a scene function in a custom drawing node whose clock survives rebuilds. The build looks
 * up the NodeClock kept under the identity and hands it to the drawing closure. The first drawing
 * creates the loop; that and later drawings pass it the environment's values, after which the
 * scene is drawn at the time the loop last delivered. Between drawings, a frame from the animator
 * stores its time and asks for a redraw, which leads back into the closure.
 */
#include "ShowcaseNode.h"

#include <memory>
#include <optional>
#include <string>

#include "ShowcaseEnvironment.h"
#include "ShowcaseLoop.h"

namespace orvane::showcase {

namespace {

/// The per-identity state: the loop (made at the first drawing) and the time it last gave.
struct NodeClock {
    std::unique_ptr<ShowcaseLoop> loop;
    double t = 0;
    /// Set while the node draws: the loop's first delivery then needs no further drawing.
    bool drawing = false;
};

}  // namespace

ui::Node showcaseNode(ui::BuildContext& context, const std::string& identity, ShowcaseTiming timing,
                      ShowcaseScene scene, const ShowcaseServices& services,
                      std::optional<std::string> inputs) {
    const auto clock = context
                           .state<std::shared_ptr<NodeClock>>("showcase:" + identity,
                                                              std::make_shared<NodeClock>())
                           .get();
    const ui::Theme* theme = &context.theme();
    // With inputs "a", a duration of 8 and a still of 2, the last argument is
    // "a|8.000000|2.000000", so a changed timing counts as changed inputs.
    return ui::Node::custom(
               [clock, timing, scene = std::move(scene), services, theme,
                redraw = context.redraw(identity)](ui::Canvas& canvas, const ui::ViewRect& bounds,
                                                   const ui::Environment& environment) {
                   NodeClock& c = *clock;
                   c.drawing = true;
                   if (!c.loop) {
                       // The loop belongs to the clock, so its callback holds a plain pointer: a
                       // shared one would make the clock own itself and keep it from being freed.
                       // The timing and redraw callback are taken only when the loop is made, so a
                       // new timing needs a new identity to reach the clock.
                       NodeClock* raw = clock.get();
                       c.loop = std::make_unique<ShowcaseLoop>(timing.duration, timing.still,
                                                               services.runtime, services.animator,
                                                               [raw, redraw](double t) {
                                                                   raw->t = t;
                                                                   if (!raw->drawing && redraw)
                                                                       redraw();
                                                               });
                   }
                   ShowcaseLoop& loop = *c.loop;
                   // The order matters at the first drawing: a loop not yet shown only stores
                   // these values, so setShown then starts in the right mode, and a pinned or
                   // paused loop asks for no frames. In later drawings a changed value may deliver
                   // a new time at once, which the scene below already uses.
                   loop.setReduceMotion(environment.reduceMotion);
                   loop.setShowcasePaused(environment.get(showcasePaused));
                   loop.setShowcaseTime(environment.get(showcaseTime));
                   loop.setShown(true);
                   c.drawing = false;

                   // The picture follows the inherited colour scheme, which may differ from the
                   // host's theme (a page drawn in the other appearance).
                   std::optional<ui::Theme> other;
                   if (environment.colorScheme != theme->appearance()) {
                       other = *theme;
                       other->setAppearance(environment.colorScheme);
                   }
                   // `d` refers to the copied theme when there is one, so `other` has to live
                   // until the scene has drawn.
                   ShowcaseDrawing d{canvas, other ? *other : *theme, services.text};
                   scene(d, bounds, c.t);
               },
               inputs ? std::optional(*inputs + "|" + std::to_string(timing.duration) + "|" +
                                      std::to_string(timing.still))
                      : std::nullopt)
        .id(identity);
}

}  // namespace orvane::showcase
