#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Declarative/DeclarativeHost.h"
#include "Settings/AppPins/AppIcons.h"
#include "Settings/AppPins/AppPinsModel.h"

namespace orvane {

/// The App Pins window's content over its model: the explanation, then one section per
/// workspace with its label, its "Add App" button, its pinned applications (icon, name over
/// bundle identifier, the workspace pop-up that moves the pin, the unpin button) and, while
/// it is adding, the app picker. Which section's picker is open is view state
/// ("appPins.addingTo"), so at most one is.
struct AppPinsView {
    static constexpr double minWidth = 480, minHeight = 360;
    static constexpr double iconSide = 24;
    static constexpr double workspacePickerWidth = 130;
    /// The opening and closing of a section's picker, eased out.
    static constexpr double pickerAnimation = 0.2;
    /// What a section keeps for its picker: the field with its longest list and the hints.
    static constexpr double pickerHeight = 300;
    static constexpr const char* explanation =
        "A pinned app's windows always open on its workspace. Opening the app while you are "
        "elsewhere takes you there.";
    /// The workspace label of section headers and the rows' workspace choice.
    static std::string label(const AppPinsModel::WorkspaceSection& section);

    AppPinsModel& model;
    AppIcons& icons;
    /// The app picker of a workspace's section, pinning there, with `done` ending the
    /// picking; null when none can be made (no palette).
    std::function<std::shared_ptr<ui::View>(const std::string& workspaceID,
                                            std::function<void()> done)>
        appPicker;

    ui::Node body(ui::BuildContext& context) const;

  private:
    ui::Node row(const AppWorkspacePin& pin) const;
};

}  // namespace orvane
