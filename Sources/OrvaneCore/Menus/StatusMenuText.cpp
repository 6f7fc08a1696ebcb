/*
 * Builds short menu strings from the values passed in, without keeping any state.
 */
#include "Menus/StatusMenuText.h"

#include "Support/DecimalText.h"

namespace orvane {

std::string StatusMenuText::talkKeySuffix(const std::optional<std::string>& voiceTrigger) {
    if (voiceTrigger == "off") return {};
    // This default also serves an absent preference, because an empty optional compares unequal to
    // each string tested here.
    const char* key = "Right Super";
    if (voiceTrigger == "rightOption") key = "Right Alt";
    if (voiceTrigger == "rightControl") key = "Right Ctrl";
    return std::string(" (double-tap ") + key + ")";
}

std::optional<std::string> StatusMenuText::workspaceDigit(std::string_view identifier) {
    const auto value = DecimalText::parseInteger(identifier);
    if (!value || *value < 1 || *value > 9) return std::nullopt;
    return std::to_string(*value);
}

// The name follows from the count alone: 3 workspaces give "Workspace 4".
std::string StatusMenuText::newWorkspaceName(std::size_t workspaceCount) {
    return "Workspace " + std::to_string(workspaceCount + 1);
}

}  // namespace orvane
