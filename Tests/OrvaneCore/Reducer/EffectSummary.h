/*
 * Turns a list of side effects into text, one line per effect in the same order, so that tests can
 * compare whole sequences. The function is inline because several test sources may include this
 * header.
 */
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "Protocol/SideEffect.h"

namespace orvane::testing {

/// One short line per effect, so that a session's effects compare as a readable list:
/// "park 1,2", "unpark 3", "frame 3", "focus 3", "tabBars", "close 7", "routed 5 to 2",
/// "checkpoint". Frames and tab bars are checked apart where they matter.
inline std::vector<std::string> summary(const std::vector<SideEffect>& effects) {
    // Joins IDs with commas and no spaces: {1, 2} gives "1,2", and an empty list gives an empty
    // text.
    auto numbers = [](const std::vector<uint32_t>& ids) {
        std::string text;
        for (uint32_t id : ids) text += (text.empty() ? "" : ",") + std::to_string(id);
        return text;
    };
    std::vector<std::string> lines;
    for (const SideEffect& effect : effects) {
        // The explicit string return type is needed because some branches return a literal, while
        // std::visit requires one type for all alternatives.
        lines.push_back(std::visit(
            [&](const auto& e) -> std::string {
                using E = std::decay_t<decltype(e)>;
                // The branches are chosen at compile time, as fields such as windowIDs exist only
                // on some effects. A type without a branch of its own falls through to its
                // caseName.
                if constexpr (std::is_same_v<E, effects::ParkWindows>)
                    return "park " + numbers(e.windowIDs);
                else if constexpr (std::is_same_v<E, effects::UnparkWindows>)
                    return "unpark " + numbers(e.windowIDs);
                else if constexpr (std::is_same_v<E, effects::SetWindowFrame>)
                    return "frame " + std::to_string(e.windowID);
                else if constexpr (std::is_same_v<E, effects::FocusWindow>)
                    return "focus " + std::to_string(e.windowID);
                else if constexpr (std::is_same_v<E, effects::CloseWindow>)
                    return "close " + std::to_string(e.windowID);
                else if constexpr (std::is_same_v<E, effects::RenderTabBars>)
                    return "tabBars";
                else if constexpr (std::is_same_v<E, effects::RoutedToPinnedWorkspace>) {
                    // The workspace ID is already text and goes in unconverted, unlike the window
                    // number.
                    return "routed " + std::to_string(e.windowID) + " to " + e.workspaceID;
                } else if constexpr (std::is_same_v<E, effects::PersistCheckpoint>)
                    return "checkpoint";
                else
                    return std::string(E::caseName);
            },
            effect));
    }
    return lines;
}

}  // namespace orvane::testing
