#pragma once

#include <string>

#include "Declarative/DeclarativeHost.h"
#include "Declarative/Node.h"

namespace orvane {

class SettingsModel;

/// The Displays page: the unplugging showcase, one card per display of the snapshot (its
/// mode, tiled or floating, and its Freeze switch) and the way into App Pins. The page
/// changes nothing itself: each control goes through the model to the controller's commands,
/// and the controls show what the next published snapshot says. Keeps no state; the model
/// must outlive the body. Main thread only.
struct DisplaySettings {
    SettingsModel& model;

    static constexpr const char* showcaseIdentifier = "settings.displays.showcase";
    /// "settings.display." + the display's UUID + ".row": the mode's row, whose
    /// accessibility label is the display's name and value the mode's detail.
    static std::string rowIdentifier(const std::string& displayUUID);

    ui::Node body(ui::BuildContext& context) const;
};

}  // namespace orvane
