#pragma once

#include <string>

#include "Settings/SettingsSnapshot.h"
#include "Voice/VoiceRecognizer.h"

namespace orvane {

/// The settings window's only way to the rest of the program: the daemon controller adopts
/// it and the settings model holds it weakly, so the model never keeps the controller
/// alive. Every requirement runs on the main thread and returns when its effect is done
/// (or, for an animated floating change, started).
class SettingsActions {
  public:
    virtual ~SettingsActions() = default;
    /// A fresh snapshot of the live state.
    virtual SettingsSnapshot settingsSnapshot() = 0;
    virtual void settingsSetDisplayTiled(const std::string& displayUUID, bool tiled) = 0;
    virtual void settingsSetDisplayPinned(const std::string& displayUUID, bool pinned) = 0;
    virtual void settingsShowAppPins() = 0;
    /// Restarts the shortcut tap after the Accessibility permission was granted.
    virtual void settingsRetryShortcuts() = 0;
    virtual void showVoiceWords() = 0;
    virtual void settingsTestMicrophone() = 0;
    /// Hands the choice to the voice controller, if there is one.
    virtual void settingsUseRecognizer(VoiceRecognizer recognizer) = 0;
    /// Makes the app always float, or tiles it again.
    virtual void settingsSetFloating(const std::string& bundleID, const std::string& name,
                                     bool floating) = 0;
};

}  // namespace orvane
