#pragma once

#include <cstdint>
#include <vector>

#include "Persistence/SavedWorkspaceSnapshot.h"

namespace orvane {

/// One undo point of a voice command: the whole layout just before it ran (named "Before
/// voice command", only ever in memory) and the windows it opened itself, in the order they
/// were reported, which undo closes.
struct VoiceUndo {
    SavedWorkspaceSnapshot snapshot;
    std::vector<uint32_t> openedWindows;
};

}  // namespace orvane
