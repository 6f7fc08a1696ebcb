#pragma once

#include <string>
#include <vector>

#include "Model/OrvaneState.h"

namespace orvane {

/// The desktop facts that go with every request to the language model, so that it can tell
/// which spoken names are workspaces and which are open apps. Built from a state copy and
/// turned into text; pure, any thread.
struct VoiceContext {
    /// Every workspace's name in the state's order, duplicates included.
    std::vector<std::string> workspaces;
    /// The active workspace's name, else the active identifier itself.
    std::string activeWorkspace;
    /// The distinct app names of the document windows, sorted.
    std::vector<std::string> openApps;

    explicit VoiceContext(const OrvaneState& state);

    /// "Workspaces: A, B (active: A).\nOpen apps: X, Y." with names written as they are; no
    /// final line feed.
    std::string promptBlock() const;

    /// The distinct `appName` values of every document window (canonically equivalent names
    /// are one), in the standard text order; transient and unclassified windows left out.
    static std::vector<std::string> documentAppNames(const OrvaneState& state);

    bool operator==(const VoiceContext&) const = default;
};

}  // namespace orvane
