#pragma once

#include <string>

#include "Declarative/DeclarativeHost.h"
#include "Declarative/Node.h"
#include "Voice/VoiceTrigger.h"

namespace orvane {

class SettingsModel;
namespace platform {
class Workspace;
}

/// The General page: the permissions and the retry of the shortcut tap, the layout autosave
/// and group-close switches, the shortcuts (the palette's key cap and the editor) and the
/// support diagnostics. Everything live comes from the model's snapshot; the page keeps no
/// state of its own. The model must outlive the body. Main thread only.
struct GeneralSettings {
    static constexpr const char* accessibilityLocation =
        "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";
    static constexpr const char* screenRecordingLocation =
        "x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture";

    SettingsModel& model;

    /// The "Command palette" key cap: "Off", else the talk key's label and " ×2".
    static std::string talkKeyText(VoiceTrigger trigger);
    /// Opens a location through the application that handles it; nothing for a text that is
    /// no URL or that nothing opens.
    static void open(platform::Workspace* workspace, const std::string& location);

    ui::Node body(ui::BuildContext& context) const;

  private:
    ui::Node permissions() const;
    ui::Node layout() const;
    ui::Node shortcuts(ui::BuildContext& context) const;
};

}  // namespace orvane
