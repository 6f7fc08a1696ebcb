#pragma once

#include <functional>
#include <optional>
#include <string>

#include "Animator.h"
#include "Declarative/DeclarativeHost.h"
#include "Runtime.h"
#include "ShowcaseDrawing.h"
#include "TextSystem.h"

namespace orvane::showcase {

/// What a showcase node needs beyond its host's build: the clock its loop reads, the animator
/// that paces its frames and the text system its labels are set with. All three outlive the
/// host that shows the node.
struct ShowcaseServices {
    platform::Runtime& runtime;
    ui::Animator& animator;
    ui::TextSystem& text;
};

/// A scene's length and the instant it shows under reduced motion.
struct ShowcaseTiming {
    double duration = 1;
    double still = 0;
};

/// One picture of a scene at loop time t in `bounds`; the same t draws the same picture.
using ShowcaseScene = std::function<void(ShowcaseDrawing& d, const ui::ViewRect& bounds, double t)>;

/// A looping showcase as a custom drawing node of the declarative host. Its clock is view
/// state kept under `identity`: the same identity in the next build keeps the loop running
/// where it is, a new one (a gallery's replay counter) makes a loop that starts again at 0,
/// and an identity no build asks for any more takes its loop, and its frame requests, with
/// it. The loop is shown from the node's first drawing; at every drawing it reads reduce
/// motion, `showcasePaused` and `showcaseTime` from the environment the node inherits, so an
/// ancestor (a settings page off screen, the exporter's frame) stops or pins it. While it
/// plays, each frame marks what of the node shows for drawing, without a rebuild.
///
/// `inputs`, when given, says everything `scene` draws with besides its time (a size, a
/// key): a rebuild with the same inputs, timing and environment leaves the node's pixels as
/// they are (its own frames still move it). None: every rebuild draws it again.
ui::Node showcaseNode(ui::BuildContext& context, const std::string& identity, ShowcaseTiming timing,
                      ShowcaseScene scene, const ShowcaseServices& services,
                      std::optional<std::string> inputs = std::nullopt);

}  // namespace orvane::showcase
