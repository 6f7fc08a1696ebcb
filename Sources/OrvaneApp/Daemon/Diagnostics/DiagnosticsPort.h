#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>

#include "Model/OrvaneState.h"

namespace orvane {

class ParakeetEngine;

/// What the diagnostics requests reach of the daemon. The controller fills it holding itself
/// weakly: once it is gone the reads answer nothing (the empty model, no window). Any thread
/// unless a member says otherwise.
struct DiagnosticsPort {
    /// Reads the desktop into the model; never with the model lock held.
    std::function<void()> refreshLiveSnapshot;
    /// A copy taken under the model lock.
    std::function<OrvaneState()> lockedState;
    /// The windows whose corrections used up their attempts: the application holds them.
    std::function<std::set<uint32_t>()> exhaustedWindowIDs;
    /// Whether the last checkpoint write failed and nothing has been written since.
    std::function<bool()> checkpointIsStale;
    /// The model as voice reads it, for the vocabulary of installed apps.
    std::function<OrvaneState()> voiceState;
    /// The talk key's recognition engine; null without one. Main thread.
    std::function<std::shared_ptr<ParakeetEngine>()> parakeet;
};

}  // namespace orvane
