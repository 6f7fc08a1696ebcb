#pragma once

#include <functional>
#include <optional>
#include <string>

namespace orvane {

/// What the status menu reaches of services that other parts of the program make: each is
/// connected by the start-up step that makes its service, and an empty one is a service
/// this run does not have (its item then does nothing, as for a controller without it).
/// Main thread.
struct MenuServices {
    /// The Overview: shown or hidden by "Show Overview"; hidden before a utility window.
    std::function<void()> toggleOverview;
    std::function<bool()> overviewIsVisible;
    std::function<void()> hideOverview;
    /// The command palette in commands mode, with no query.
    std::function<void()> showPalette;
    /// The App Pins window, refreshed from the model.
    std::function<void()> showAppPins;
    /// The settings window at a section ("general"), or where it was.
    std::function<void(std::optional<std::string> section)> showSettings;
    /// Whether an undo point of the last voice command is held, and its undo.
    std::function<bool()> holdsVoiceUndo;
    std::function<void()> undoVoice;
    /// The Voice Words window, refreshed from the model.
    std::function<void()> showVoiceWords;
};

}  // namespace orvane
