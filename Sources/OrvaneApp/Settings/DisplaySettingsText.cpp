/*
 * Picks the sentence for a display's mode and builds control identifiers around its UUID, so each
 * display's controls can be told apart.
 */
#include "Settings/DisplaySettingsText.h"

namespace orvane {

std::string DisplaySettingsText::modeDetail(bool tiled) {
    return tiled ? "Windows are tiled and tabbed." : "Windows float freely.";
}

std::string DisplaySettingsText::modeIdentifier(const std::string& displayUUID) {
    return "settings.display." + displayUUID + ".mode";
}

std::string DisplaySettingsText::frozenIdentifier(const std::string& displayUUID) {
    return "settings.display." + displayUUID + ".frozen";
}

}  // namespace orvane
