#pragma once

#include <functional>
#include <string>

#include "Declarative/DeclarativeHost.h"
#include "Declarative/Node.h"
#include "Menus/SettingsPanelSize.h"
#include "Overlays/CenteredSymbol.h"
#include "Settings/SettingsSection.h"

namespace orvane {

class SettingsModel;

/// The settings window's root: the sidebar of the seven sections (header, one row each, the
/// version footer), a rule, and the detail column with the selected section's title,
/// subtitle, close button and page. It observes `model` and writes only its selection; the
/// page showcases pause while the model says the window is off screen.
///
/// The model and the symbol cache must outlive the body. Main thread only.
struct SettingsView {
    SettingsModel& model;
    std::function<void()> onClose;
    CenteredSymbol& symbols;
    SettingsPanelSize size;
    /// The build's version; empty: "dev".
    std::string version;

    static std::string title(SettingsSection section);
    static std::string symbol(SettingsSection section);
    static std::string subtitle(SettingsSection section);
    /// "Version " and the version, "dev" for an empty one.
    static std::string footer(const std::string& version);

    ui::Node body(ui::BuildContext& context) const;

  private:
    ui::Node sidebar(ui::BuildContext& context) const;
    ui::Node sidebarItem(SettingsSection section, bool selected, ui::BuildContext& context) const;
    ui::Node detail(ui::BuildContext& context) const;
};

}  // namespace orvane
