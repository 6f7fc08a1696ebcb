#pragma once

#include "Declarative/DeclarativeHost.h"
#include "Settings/AppPins/AppPinsModel.h"

namespace orvane {

/// The App Pins window's content over its model: the explanation, then one section per
/// workspace with its label, its "Add App" button and its pinned applications, each with an
/// unpin button. Which section's picker is open is view state ("appPins.addingTo"), so at most
/// one is.
struct AppPinsView {
    static constexpr double minWidth = 480, minHeight = 360;
    static constexpr const char* explanation =
        "A pinned app's windows always open on its workspace. Opening the app while you are "
        "elsewhere takes you there.";

    AppPinsModel& model;
    platform::Workspace& workspace;

    ui::Node body(ui::BuildContext& context) const;
};

}  // namespace orvane
