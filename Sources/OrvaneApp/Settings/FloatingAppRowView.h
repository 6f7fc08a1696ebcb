#pragma once

#include <functional>

#include "Declarative/DeclarativeHost.h"
#include "Declarative/Node.h"
#include "Settings/SettingsSnapshot.h"

namespace orvane {

class AppIcons;

/// One always-floating app on the Floating Apps page: its icon in front, its name ("Not on
/// this Mac" under it when it is not installed here) and the button that stops floating it,
/// red while the pointer is over it. Whether it is hovered is view state of the row, kept
/// under the app's identifier. The icons outlive the node. Main thread only.
struct FloatingAppRowView {
    SettingsSnapshot::FloatingAppRow app;
    bool divider = false;
    std::function<void()> onRemove;
    AppIcons* icons = nullptr;

    ui::Node body(ui::BuildContext& context) const;
};

}  // namespace orvane
