/*
 * Copies the workspace names, the active workspace and the open document apps out of the state
 * once, at construction, and renders them as text for a prompt. Later changes to the state don't
 * reach an existing context.
 */
#include "Voice/VoiceContext.h"

#include <algorithm>
#include <map>

#include "Support/UnicodeText.h"

namespace orvane {

VoiceContext::VoiceContext(const OrvaneState& state) : openApps(documentAppNames(state)) {
    workspaces.reserve(state.workspaces.size());
    for (const auto& workspace : state.workspaces) workspaces.push_back(workspace.name);
    const Workspace* active = state.workspace(state.activeWorkspaceID);
    activeWorkspace = active ? active->name : state.activeWorkspaceID;
}

std::vector<std::string> VoiceContext::documentAppNames(const OrvaneState& state) {
    // Keyed by the composed form, so equivalent spellings meet; of those the least in byte
    // order stands for them, whatever order the table is walked in.
    std::map<std::string, std::string> byComposed;
    for (const auto& [id, window] : state.windows) {
        if (!window.isDocument()) continue;
        auto [entry, added] =
            byComposed.try_emplace(UnicodeText::composed(window.appName), window.appName);
        // The key stays the same; just the spelling shown is replaced.
        if (!added && window.appName < entry->second) entry->second = window.appName;
    }
    std::vector<std::string> names;
    names.reserve(byComposed.size());
    // Moving the values out is fine because the map is local and not read again.
    for (auto& [composed, name] : byComposed) names.push_back(std::move(name));
    // The map's order is that of the composed keys in bytes, not the text order promised to
    // callers.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return UnicodeText::precedes(a, b);
    });
    return names;
}

namespace {
std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += ", ";
        text += names[i];
    }
    return text;
}
}  // namespace

// An empty list leaves its place blank, as in "Open apps: .".
std::string VoiceContext::promptBlock() const {
    return "Workspaces: " + joined(workspaces) + " (active: " + activeWorkspace +
           ").\nOpen apps: " + joined(openApps) + ".";
}

}  // namespace orvane
