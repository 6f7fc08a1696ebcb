#pragma once

#include <optional>
#include <string>

#include "Voice/VoiceUndo.h"

namespace orvane {

/// What performing a voice plan did: whether at least one command succeeded, the line shown
/// to the user, and the undo point when the command can be undone.
struct VoiceOutcome {
    bool ok = false;
    std::string summary;
    std::optional<VoiceUndo> undo;
};

}  // namespace orvane
