#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

/// The texts of the status menu that follow from preferences and the model.
struct StatusMenuText {
    static constexpr const char* pauseToolTip =
        "Save the layout and leave your windows alone until you resume.";
    /// What follows "Command Palette…" for the raw "voiceTrigger" preference: nothing for
    /// "off", else " (double-tap Right Super)" with the talk key's label (an absent or unknown
    /// value reads as the right Super key).
    static std::string talkKeySuffix(const std::optional<std::string>& voiceTrigger);
    /// The digit key of a workspace identifier: the digit for an identifier that reads as a
    /// whole number 1 to 9, else none ("12", "x", "0").
    static std::optional<std::string> workspaceDigit(std::string_view identifier);
    /// The name of a workspace made on the user's behalf: "Workspace " and the number of
    /// workspaces plus one.
    static std::string newWorkspaceName(std::size_t workspaceCount);
};

}  // namespace orvane
