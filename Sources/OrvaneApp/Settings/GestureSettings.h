#pragma once

#include "Declarative/DeclarativeHost.h"
#include "Declarative/Node.h"

namespace orvane {

class SettingsModel;

/// The Gestures page: the four-finger gesture demo, the switch that hands the four-finger
/// swipes to this program (after the user allows it) or back to the system, and the four
/// gestures with what they do. The switch only starts a pass of the takeover and shows the
/// shared status it publishes; the page rebuilds on each change of that status. Without the
/// takeover among the model's page services the switch's card is left out.
///
/// The model, and the takeover it points to, must outlive the body. Main thread only.
struct GestureSettings {
    static constexpr const char* showcaseIdentifier = "settings.gestures.showcase";
    static constexpr const char* takeoverIdentifier = "settings.gestures.takeover";
    static constexpr const char* cancelIdentifier = "settings.gestures.confirm.cancel";
    static constexpr const char* allowIdentifier = "settings.gestures.confirm.allow";
    /// The gesture rows' identifiers, in their order.
    static constexpr const char* rowIdentifiers[] = {
        "settings.gestures.gesture.overview", "settings.gestures.gesture.workspaces",
        "settings.gestures.gesture.newTab", "settings.gestures.gesture.centre"};

    SettingsModel& model;

    ui::Node body(ui::BuildContext& context) const;
};

}  // namespace orvane
