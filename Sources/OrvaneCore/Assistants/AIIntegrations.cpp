/*
 * Answers questions about the catalogue of assistants and turns a requested action into a closure
 * that the caller runs later. Each query starts from a catalogue row, resolves its paths through
 * the environment given at construction, and looks at the disk again. Detection uses the row's
 * paths, desktop entries and programs, while connection state and edits go through an
 * `AssistantConfig` built afresh from the row. Preparing connect or disconnect computes the edit
 * at once and writes nothing; undo does all its work when the closure runs. Errors from these
 * layers meet in one variant, which the last function turns into text.
 */
#include "Assistants/AIIntegrations.h"

#include <sys/stat.h>
#include <unistd.h>

#include "Support/Overloaded.h"

namespace orvane {

namespace {

// Any `stat` failure reads as absent, so a dangling link or a path below an unreadable folder does
// not count as existing.
bool existsFollowingLinks(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// The regular-file test matters because folders usually carry execute permission too, and `access`
// alone would accept them. Links are followed, so a link to a program counts.
bool isExecutableFile(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

// The files and programs of each assistant's Linux build. Claude Desktop has none of its
// own; the row keeps the folder the community builds use.
std::vector<AIClientTool> makeCatalogue() {
    // Rows are filled by position, so the values must keep the field order of `AIClientTool`.
    // Changing an `id` also changes the folder where `config` looks for that assistant's receipt
    // and backups, so an earlier edit could no longer be undone. A row may leave a list empty, as
    // VS Code Insiders does with its detect paths; that kind of evidence then simply never
    // matches.
    return {
        {"claude-desktop",
         "Claude Desktop",
         "$XDG_CONFIG_HOME/Claude/claude_desktop_config.json",
         {"$XDG_CONFIG_HOME/Claude"},
         "mcpServers",
         false,
         {"claude-desktop"},
         {"claude-desktop"},
         "No Linux build of its own; community builds read this file"},
        {"claude-code",
         "Claude Code",
         "~/.claude.json",
         {"~/.claude", "~/.claude.json"},
         "mcpServers",
         false,
         {},
         {"claude"},
         ""},
        {"warp",
         "Warp",
         "~/.warp/mcp_servers.json",
         {"~/.warp"},
         "mcpServers",
         false,
         {"dev.warp.Warp"},
         {"warp-terminal"},
         ""},
        {"cursor",
         "Cursor",
         "~/.cursor/mcp.json",
         {"~/.cursor"},
         "mcpServers",
         false,
         {"cursor"},
         {"cursor"},
         ""},
        {"codex",
         "Codex",
         "~/.codex/config.toml",
         {"~/.codex"},
         "mcp_servers",
         true,
         {},
         {"codex"},
         ""},
        {"vscode",
         "VS Code",
         "$XDG_CONFIG_HOME/Code/User/mcp.json",
         {"$XDG_CONFIG_HOME/Code"},
         "servers",
         false,
         {"code"},
         {"code"},
         ""},
        {"vscode-insiders",
         "VS Code Insiders",
         "$XDG_CONFIG_HOME/Code - Insiders/User/mcp.json",
         {},
         "servers",
         false,
         {"code-insiders"},
         {"code-insiders"},
         ""},
        {"copilot-cli",
         "GitHub Copilot CLI",
         "~/.copilot/mcp-config.json",
         {"~/.copilot"},
         "mcpServers",
         false,
         {},
         {"copilot"},
         ""},
        {"opencode",
         "OpenCode",
         "$XDG_CONFIG_HOME/opencode/opencode.json",
         {"$XDG_CONFIG_HOME/opencode"},
         "mcp",
         false,
         {},
         {"opencode"},
         ""},
        {"zed",
         "Zed",
         "$XDG_CONFIG_HOME/zed/settings.json",
         {"$XDG_CONFIG_HOME/zed"},
         "context_servers",
         false,
         {"dev.zed.Zed"},
         {"zed", "zeditor"},
         ""},
        {"gemini-cli",
         "Gemini CLI",
         "~/.gemini/settings.json",
         {"~/.gemini"},
         "mcpServers",
         false,
         {},
         {"gemini"},
         ""},
        {"windsurf",
         "Windsurf",
         "~/.codeium/windsurf/mcp_config.json",
         {"~/.codeium/windsurf"},
         "mcpServers",
         false,
         {"windsurf"},
         {"windsurf"},
         ""},
        {"lm-studio",
         "LM Studio",
         "~/.lmstudio/mcp.json",
         {"~/.lmstudio"},
         "mcpServers",
         false,
         {"lm-studio"},
         {"lm-studio", "lms"},
         ""},
        {"antigravity",
         "Antigravity",
         "~/.gemini/antigravity/mcp_config.json",
         {"~/.gemini/antigravity"},
         "mcpServers",
         false,
         {"antigravity"},
         {"antigravity"},
         ""},
    };
}

}  // namespace

// The environment is kept by value, so later queries go on using the folders given here.
AIIntegrations::AIIntegrations(AssistantEnvironment environment)
    : environment_(std::move(environment)) {}

const std::vector<AIClientTool>& AIIntegrations::allClients() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // The language makes this first initialisation happen once even when threads race for it.
    static const std::vector<AIClientTool> catalogue = makeCatalogue();
    return catalogue;
}

std::vector<AIClientTool> AIIntegrations::detectedClients() const {
    std::vector<AIClientTool> detected;
    for (const AIClientTool& client : allClients()) {
        if (isInstalled(client)) detected.push_back(client);
    }
    return detected;
}

std::filesystem::path AIIntegrations::mcpBinaryPath() const {
    return environment_.executableFolder / "orvane-mcp";
}

// One piece of evidence is enough, and the search stops at the first. A configuration folder left
// behind by a removed assistant therefore still counts as installed.
bool AIIntegrations::isInstalled(const AIClientTool& client) const {
    for (const std::string& path : client.detectPaths) {
        if (existsFollowingLinks(environment_.resolve(path))) return true;
    }
    // The lookup may be unset; desktop entries then prove nothing and the search moves on to
    // programs.
    if (environment_.hasDesktopEntry)
        for (const std::string& id : client.desktopEntries)
            if (environment_.hasDesktopEntry(id)) return true;
    // Each program name is tried in each search folder, so "zed" and "zeditor" both show that Zed
    // is present.
    for (const std::string& program : client.programs)
        for (const auto& folder : environment_.programFolders)
            if (isExecutableFile(folder / program)) return true;
    return false;
}

bool AIIntegrations::isConnected(const AIClientTool& client) const {
    // The `ok` test must come first: an unreadable or malformed file has no value to look at and
    // reads as not connected.
    auto connected = config(client).connected();
    return connected.ok() && *connected;
}

AssistantConfig AIIntegrations::config(const AIClientTool& client) const {
    // Each assistant gets its own backups folder, which keeps one row's receipt from overwriting
    // another's. For "codex" it is "orvane/Assistant Backups/codex" below the data home.
    return AssistantConfig{environment_.resolve(client.configPath),
                           environment_.dataHome / "orvane" / "Assistant Backups" / client.id,
                           client.rootKey, mcpBinaryPath().string()};
}

Result<std::optional<AIIntegrations::Operation>, AIIntegrations::Error> AIIntegrations::prepare(
    Action action, const AIClientTool& client) const {
    AssistantConfig assistant = config(client);
    // Undo takes nothing from the file at this point, so it always yields an operation; a missing
    // or stale receipt shows up as a failure when that operation runs. The closure owns a copy of
    // the editor and can outlive this object.
    if (action == Action::undo) {
        return std::optional<Operation>([assistant] { return assistant.rollback(); });
    }
    auto edit = assistant.prepare(action == Action::connect);
    if (!edit.ok()) {
        // The editor's error variant is narrower than ours, so its current alternative is taken
        // out and wrapped again. Each alternative there must also be one in `Error`, or this no
        // longer compiles.
        return Failure{std::visit([](const auto& error) { return Error{error}; }, edit.error())};
    }
    if (!edit->has_value()) return std::optional<Operation>();
    // Checked after the edit, so that a file we could not edit is reported first.
    if (action == Action::connect && !isExecutableFile(mcpBinaryPath())) {
        // Disconnect skips this test, so an entry can still be removed after the helper is gone.
        return Failure{Error{IntegrationError::missingServer}};
    }
    // The first star opens the result and the second the optional. The edit is copied into the
    // closure, which then does not depend on anything local to this call.
    return std::optional<Operation>([edit = **edit] { return edit.apply(); });
}

std::string_view description(AIIntegrations::IntegrationError error) {
    switch (error) {
        case AIIntegrations::IntegrationError::missingServer:
            return "Cannot find the orvane-mcp executable. Reinstall Tindra and try again.";
    }
    // Reached only for a value outside the enumeration; the switch has no default, so compilers
    // can warn about a new enumerator.
    return {};
}

std::string description(const AIIntegrations::Error& error) {
    // The visitor needs one lambda per alternative of `Error`; adding an alternative without one
    // stops the build.
    return std::visit(
        Overloaded{[](AssistantConfig::Failure failure) { return std::string(message(failure)); },
                   [](const FileError& failure) { return failure.description(); },
                   [](AIIntegrations::IntegrationError failure) {
                       return std::string(description(failure));
                   }},
        error);
}

}  // namespace orvane
