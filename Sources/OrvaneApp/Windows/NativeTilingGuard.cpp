/*
 * Overrides a global preference with false and later restores it, with a text saved in the
 * program's own domain as both the backup and the mark that the override is in force.
 */
#include "Windows/NativeTilingGuard.h"

#include <string>

namespace orvane {

using platform::PlistValue;
using platform::Preferences;

namespace {

const std::string* savedText(const std::optional<PlistValue>& value) {
    return value ? value->string() : nullptr;
}

}  // namespace

void NativeTilingGuard::engage(Preferences& preferences) {
    const auto saved = preferences.get(Preferences::ownDomain, savedKey);
    // A second engage must not save again: it would read back the false written below and lose the
    // user's value.
    if (!savedText(saved)) {
        const auto current = preferences.get(Preferences::anyApplication, globalKey);
        const bool* flag = current ? current->boolean() : nullptr;
        // A missing or non-boolean value is saved as "unset", which makes release remove the key.
        preferences.set(Preferences::ownDomain, savedKey,
                        PlistValue(!flag   ? "unset"
                                   : *flag ? "true"
                                           : "false"));
    }
    preferences.set(Preferences::anyApplication, globalKey, PlistValue(false));
    preferences.synchronize(Preferences::anyApplication);
}

void NativeTilingGuard::release(Preferences& preferences) {
    const auto saved = preferences.get(Preferences::ownDomain, savedKey);
    const std::string* text = savedText(saved);
    if (!text) return;
    if (*text == "unset")
        preferences.set(Preferences::anyApplication, globalKey, std::nullopt);
    else
        preferences.set(Preferences::anyApplication, globalKey, PlistValue(*text == "true"));
    preferences.synchronize(Preferences::anyApplication);
    // Cleared last, so a run that ends before this line leaves the value for the next release.
    preferences.set(Preferences::ownDomain, savedKey, std::nullopt);
}

}  // namespace orvane
