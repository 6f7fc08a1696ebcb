#pragma once

#include <cstdint>
#include <vector>

#include "Model/AppWorkspacePin.h"
#include "Persistence/SavedWorkspaceSnapshot.h"

namespace orvane {

/// One undo point of a voice command: the whole layout just before it ran (named "Before
/// voice command", only ever in memory) and the windows it opened itself, in the order they
/// were reported, which undo closes. The app pins go beside the snapshot: a saved layout
/// does not carry them, and a pin is the effect of "pin mail to comms".
struct VoiceUndo {
    SavedWorkspaceSnapshot snapshot;
    std::vector<uint32_t> openedWindows;
    std::vector<AppWorkspacePin> appPins;
};

}  // namespace orvane
