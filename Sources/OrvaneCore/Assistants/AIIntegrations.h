#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Assistants/AIClientTool.h"
#include "Assistants/AssistantConfig.h"
#include "Assistants/AssistantEnvironment.h"
#include "Support/Result.h"

namespace orvane {

/// The fourteen AI assistants that can start our MCP helper, whether each is installed and
/// connected, and the connect, disconnect and undo actions prepared as deferred operations
/// for the user to confirm. Keeps no state beyond the fixed catalogue: every query examines
/// the file system afresh. Runs synchronously on the caller's thread.
class AIIntegrations {
  public:
    enum class Action { connect, disconnect, undo };
    enum class IntegrationError { missingServer };
    /// Why an action could not be prepared.
    using Error = std::variant<AssistantConfig::Failure, FileError, IntegrationError>;
    /// A prepared change; running it performs the assistant's edit (or undo) and may fail.
    using Operation = std::function<Result<void, AssistantConfig::Error>()>;

    /// A pending change shown to the user before anything is written.
    struct Review {
        struct Change {
            AIClientTool client;
            Operation apply;
        };
        std::string id;  ///< fresh for every review
        std::string title;
        std::string message;
        std::vector<Change> changes;  ///< one per assistant that will change
    };

    explicit AIIntegrations(AssistantEnvironment environment = AssistantEnvironment::current());

    /// The catalogue, always in the same order.
    static const std::vector<AIClientTool>& allClients();
    /// The installed rows, in catalogue order.
    std::vector<AIClientTool> detectedClients() const;
    /// The helper beside our own program; not checked here.
    std::filesystem::path mcpBinaryPath() const;

    /// Whether any of the row's detect paths exists (links followed), one of its desktop
    /// entries is installed, or one of its programs is an executable file on the search path.
    bool isInstalled(const AIClientTool& client) const;
    /// Whether the row's file holds our entry exactly; any failure reads as false.
    bool isConnected(const AIClientTool& client) const;
    /// The editor of the row's configuration file.
    AssistantConfig config(const AIClientTool& client) const;

    /// The operation performing `action` for `client`; nothing when nothing needs to change.
    /// Connect needs the helper to be an executable file; undo is checked only when it runs.
    Result<std::optional<Operation>, Error> prepare(Action action,
                                                    const AIClientTool& client) const;

    const AssistantEnvironment& environment() const { return environment_; }

  private:
    AssistantEnvironment environment_;
};

std::string_view description(AIIntegrations::IntegrationError error);
std::string description(const AIIntegrations::Error& error);

}  // namespace orvane
