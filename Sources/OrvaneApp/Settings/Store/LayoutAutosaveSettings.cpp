/*
 * Reads the autosave switch from the program's own preferences, where only a stored false turns it
 * off.
 */
#include "Settings/Store/LayoutAutosaveSettings.h"

namespace orvane {

bool LayoutAutosaveSettings::isOn(platform::Preferences& preferences) {
    auto value = preferences.get(platform::Preferences::ownDomain, key);
    if (!value) return true;
    if (const bool* flag = std::get_if<bool>(&value->value)) return *flag;
    return true;
}

}  // namespace orvane
