/*
 * Turns raw numbers into kinds, refusing those out of range, and names the section of a kind.
 */
#include "Palette/PaletteItem.h"

namespace orvane {

std::optional<PaletteItem::Kind> PaletteItem::kindFromRawValue(int64_t rawValue) {
    // The upper bound must follow the last enumerator: 3 gives `command`, 4 gives nothing.
    if (rawValue < 0 || rawValue > 3) return std::nullopt;
    return static_cast<Kind>(rawValue);
}

std::string_view PaletteItem::sectionTitle(Kind kind) {
    switch (kind) {
        case Kind::workspace:
            return "Workspaces";
        case Kind::window:
            return "Windows";
        case Kind::app:
            return "Apps";
        case Kind::command:
            return "Commands";
    }
    return "Commands";
}

}  // namespace orvane
