#pragma once

#include "Animator.h"
#include "DisplayServer.h"
#include "Omnibox/OmniboxContext.h"
#include "Palette/PaletteUsage.h"
#include "Runtime.h"
#include "Window.h"
#include "Workspace.h"

namespace orvane {

/// What the palette surfaces draw with and read of the platform besides the daemon: the
/// run loop, our windows, the screens and the pointer, the running applications, the one
/// animator, the search control's surroundings and the usage record. Everything outlives
/// every palette built on it. Main thread.
struct PaletteEnvironment {
    platform::Runtime& runtime;
    platform::WindowHost& windows;
    platform::DisplayServer& displays;
    platform::Workspace& workspace;
    ui::Animator& animator;
    const OmniboxContext& omnibox;
    PaletteUsage& usage;
};

}  // namespace orvane
