#pragma once

#include <optional>
#include <string>

namespace orvane {

class ShortcutPreferences;
namespace platform {
class Pasteboard;
class ScreenCapture;
class Workspace;
}  // namespace platform

/// What the settings pages reach beyond their model: the shortcut preferences the editor
/// changes, the workspace that opens the system's settings and tells when the program
/// becomes active, the capture access request, the clipboard and the build's version. Set
/// once by whoever makes the model; each may be absent, and a page leaves out what needs
/// it. Everything pointed to must outlive the model. Main thread only.
struct SettingsServices {
    ShortcutPreferences* shortcuts = nullptr;
    platform::Workspace* workspace = nullptr;
    platform::ScreenCapture* screenCapture = nullptr;
    platform::Pasteboard* pasteboard = nullptr;
    /// None: the report reads "unknown".
    std::optional<std::string> appVersion;
};

}  // namespace orvane
