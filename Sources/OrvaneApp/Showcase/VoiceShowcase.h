#pragma once

#include <string>

#include "Declarative/DeclarativeHost.h"
#include "Showcase/ShowcasePoints.h"
#include "Showcase/VoiceExample.h"
#include "ShowcaseDrawing.h"
#include "ShowcaseNode.h"
#include "Voice/VoiceTrigger.h"

namespace orvane::showcase {

/// The looping demo of one spoken command: in a miniature screen, a strip along the bottom
/// shows the talk key held, a waveform, the phrase typed out and a check mark, while the
/// desktop above changes the way the command changes the real one, then returns. It only
/// draws: nothing listens and no command is sent. Loop 6.5 s; under reduced motion the still
/// shows the desktop before the command (`before`) or after it.
struct VoiceShowcase {
    VoiceExample example = VoiceExample::work;
    VoiceTrigger trigger = VoiceTrigger::rightCommand;
    bool before = false;

    /// The talk key's label on the key cap ("Key off" for none).
    static std::string keyLabel(VoiceTrigger trigger);

    void draw(ShowcaseDrawing& d, const ui::ViewRect& bounds, double t) const;
    /// The scene on a screen of `screen` points, drawn from the canvas's origin.
    void frame(ShowcaseDrawing& d, double t, Size screen) const;

    /// The showcase as a host node whose loop lives under `identity`.
    ui::Node node(ui::BuildContext& context, const std::string& identity,
                  const ShowcaseServices& services) const;
};

}  // namespace orvane::showcase
