/*
 * Styles the card background the palettes share and collects the names of running apps.
 */
#include "Palette/PaletteCard.h"

#include "Support/UnicodeText.h"

namespace orvane {

void PaletteCard::styleBackground(ui::View& background, const OmniboxContext& look) {
    background.setAutoresizingMask(ui::Autoresizing::width | ui::Autoresizing::height);
    background.updateLayer([&](ui::Layer& layer) {
        layer.backgroundColor = look.color("windowBackgroundColor", 0.94);
        layer.backgroundBlurRadius = 30;
        layer.cornerRadius = cornerRadius;
        // Clips the content to the rounded corners as well as the fill.
        layer.masksToBounds = true;
        layer.borderWidth = 0.5;
        layer.borderColor = ui::Color::white(0.14);
    });
}

std::set<std::string> PaletteCard::runningNames(platform::Workspace& workspace) {
    std::set<std::string> names;
    // Background-only and unnamed apps are skipped. Names are stored lowercased, so a lookup must
    // lowercase its name too, and two instances of one app leave a single entry.
    for (const auto& app : workspace.runningApplications())
        if (app.activationPolicy == platform::ActivationPolicy::regular && app.localizedName)
            names.insert(UnicodeText::lowercased(*app.localizedName));
    return names;
}

}  // namespace orvane
