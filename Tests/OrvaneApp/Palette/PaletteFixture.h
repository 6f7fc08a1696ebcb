#pragma once

#include <memory>

#include "OrvaneApp/Omnibox/OmniboxFixture.h"
#include "OrvaneApp/Palette/RecordingPaletteDaemon.h"
#include "Palette/PaletteEnvironment.h"
#include "Sim/ManualRuntime.h"
#include "Sim/SimDesktop.h"
#include "Sim/SimWindowHost.h"

namespace orvane::testing {

/// A palette surface's surroundings on the simulated desktop, on virtual time, with exact
/// text widths and a recording daemon; displays are the test's to add.
struct PaletteFixture {
    platform::ManualRuntime runtime;
    platform::SimDesktop desktop{runtime};
    platform::SimWindowHost host{desktop, runtime};
    ui::Animator animator{runtime};
    std::unique_ptr<ui::TextSystem> text = ui::makeFixedAdvanceTextSystem(0.5);
    ui::Theme theme;
    CenteredSymbol symbols;
    PaletteIconCache icons{runtime, [](const std::string&) { return ui::SharedImage{}; }};
    OmniboxContext context{*text, theme, symbols, &icons};
    PaletteUsage usage{desktop, runtime.clock()};
    PaletteEnvironment environment{runtime, host, desktop, desktop, animator, context, usage};
    RecordingPaletteDaemon daemon{runtime};
};

}  // namespace orvane::testing
