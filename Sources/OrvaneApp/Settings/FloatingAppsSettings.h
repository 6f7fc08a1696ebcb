#pragma once

#include "Declarative/DeclarativeHost.h"
#include "Declarative/Node.h"

namespace orvane {

class SettingsModel;

/// The Floating Apps page: the floating showcase, the apps that always float (each removable)
/// or the empty state, and "Add App", which gives way to the app picker until the picker is
/// done; both changes ease out in 0.2 s. Every change goes through the model's
/// `setFloating`. Whether it is adding, and the picker while it is, are view state: a page
/// shown afresh shows "Add App". The model must outlive the body. Main thread only.
struct FloatingAppsSettings {
    SettingsModel& model;

    /// The opening and closing of the picker.
    static constexpr double animation = 0.2;
    /// What the picker's holder keeps: the field with its longest list and the hints.
    static constexpr double pickerHeight = 300;
    static constexpr const char* pickerIdentifier = "settings.floating.picker";
    static constexpr const char* emptyIdentifier = "settings.floating.empty";
    /// "settings.floating.app." and the app's identifier: the whole row, its icon included.
    static std::string rowIdentifier(const std::string& bundleID);

    ui::Node body(ui::BuildContext& context) const;
};

}  // namespace orvane
