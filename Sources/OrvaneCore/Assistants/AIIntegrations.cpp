#include "Assistants/AIIntegrations.h"

#include <sys/stat.h>
#include <unistd.h>

#include "Support/Overloaded.h"

namespace orvane {

namespace {

bool existsFollowingLinks(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

bool isExecutableFile(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

std::vector<AIClientTool> makeCatalogue() {
    return {
        {"claude-desktop",
         "Claude Desktop",
         "~/Library/Application Support/Claude/claude_desktop_config.json",
         {"/Applications/Claude.app", "~/Library/Application Support/Claude"},
         "mcpServers",
         false},
        {"claude-code",
         "Claude Code",
         "~/.claude.json",
         {"~/.claude", "~/.claude.json", "/usr/local/bin/claude"},
         "mcpServers",
         false},
        {"warp",
         "Warp",
         "~/.warp/mcp_servers.json",
         {"/Applications/Warp.app", "~/.warp"},
         "mcpServers",
         false},
        {"cursor",
         "Cursor",
         "~/.cursor/mcp.json",
         {"/Applications/Cursor.app", "~/.cursor"},
         "mcpServers",
         false},
        {"codex",
         "Codex",
         "~/.codex/config.toml",
         {"~/.codex", "/usr/local/bin/codex"},
         "mcp_servers",
         true},
        {"vscode",
         "VS Code",
         "~/Library/Application Support/Code/User/mcp.json",
         {"/Applications/Visual Studio Code.app", "~/Library/Application Support/Code"},
         "servers",
         false},
        {"vscode-insiders",
         "VS Code Insiders",
         "~/Library/Application Support/Code - Insiders/User/mcp.json",
         {"/Applications/Visual Studio Code - Insiders.app"},
         "servers",
         false},
        {"copilot-cli",
         "GitHub Copilot CLI",
         "~/.copilot/mcp-config.json",
         {"~/.copilot"},
         "mcpServers",
         false},
        {"opencode",
         "OpenCode",
         "~/.config/opencode/opencode.json",
         {"~/.config/opencode"},
         "mcp",
         false},
        {"zed",
         "Zed",
         "~/.config/zed/settings.json",
         {"/Applications/Zed.app", "~/.config/zed"},
         "context_servers",
         false},
        {"gemini-cli", "Gemini CLI", "~/.gemini/settings.json", {"~/.gemini"}, "mcpServers", false},
        {"windsurf",
         "Windsurf",
         "~/.codeium/windsurf/mcp_config.json",
         {"/Applications/Windsurf.app", "~/.codeium/windsurf"},
         "mcpServers",
         false},
        {"lm-studio",
         "LM Studio",
         "~/.lmstudio/mcp.json",
         {"/Applications/LM Studio.app", "~/.lmstudio"},
         "mcpServers",
         false},
        {"antigravity",
         "Antigravity",
         "~/.gemini/antigravity/mcp_config.json",
         {"/Applications/Antigravity.app", "~/.gemini/antigravity"},
         "mcpServers",
         false},
    };
}

}  // namespace

AIIntegrations::AIIntegrations(AssistantEnvironment environment)
    : environment_(std::move(environment)) {}

const std::vector<AIClientTool>& AIIntegrations::allClients() {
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

bool AIIntegrations::isInstalled(const AIClientTool& client) const {
    for (const std::string& path : client.detectPaths) {
        if (existsFollowingLinks(environment_.resolve(path))) return true;
    }
    return false;
}

bool AIIntegrations::isConnected(const AIClientTool& client) const {
    auto connected = config(client).connected();
    return connected.ok() && *connected;
}

AssistantConfig AIIntegrations::config(const AIClientTool& client) const {
    return AssistantConfig{
        environment_.resolve(client.configPath),
        environment_.applicationSupport / "Orvane" / "Assistant Backups" / client.id,
        client.rootKey, mcpBinaryPath().string()};
}

Result<std::optional<AIIntegrations::Operation>, AIIntegrations::Error> AIIntegrations::prepare(
    Action action, const AIClientTool& client) const {
    AssistantConfig assistant = config(client);
    if (action == Action::undo) {
        return std::optional<Operation>([assistant] { return assistant.rollback(); });
    }
    auto edit = assistant.prepare(action == Action::connect);
    if (!edit.ok()) {
        return Failure{std::visit([](const auto& error) { return Error{error}; }, edit.error())};
    }
    if (!edit->has_value()) return std::optional<Operation>();
    // Checked after the edit, so that a file we could not edit is reported first.
    if (action == Action::connect && !isExecutableFile(mcpBinaryPath())) {
        return Failure{Error{IntegrationError::missingServer}};
    }
    return std::optional<Operation>([edit = **edit] { return edit.apply(); });
}

std::string_view description(AIIntegrations::IntegrationError error) {
    switch (error) {
        case AIIntegrations::IntegrationError::missingServer:
            return "Cannot find the orvane-mcp executable. Reinstall Tindra and try again.";
    }
    return {};
}

std::string description(const AIIntegrations::Error& error) {
    return std::visit(
        Overloaded{[](AssistantConfig::Failure failure) { return std::string(message(failure)); },
                   [](const FileError& failure) { return failure.description(); },
                   [](AIIntegrations::IntegrationError failure) {
                       return std::string(description(failure));
                   }},
        error);
}

}  // namespace orvane
