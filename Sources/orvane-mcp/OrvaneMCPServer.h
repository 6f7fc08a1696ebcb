#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "AI/JSONValue.h"
#include "AITools/AITool.h"
#include "Codec/DecodeError.h"
#include "Support/Result.h"

namespace orvane {

/// The MCP server: JSON-RPC 2.0 over lines of standard input and output, offering the AI
/// tool catalogue and carrying each tool call to the daemon's socket. It keeps no state from
/// one message to the next and writes nothing but replies.
class OrvaneMCPServer {
  public:
    /// The protocol revision answered to every "initialize", whatever the client asks for.
    static constexpr std::string_view protocolVersion = "2024-11-05";
    static constexpr std::string_view serverName = "orvane";
    /// Messages nested deeper are dropped before they are parsed.
    static constexpr std::size_t maxNesting = 256;

    explicit OrvaneMCPServer(std::string socketPath);

    /// Serves the lines of `inputFD` one at a time until its end, writing each reply line to
    /// `outputFD` as soon as it is made.
    void run(int inputFD, int outputFD);

    /// Carries out one line and gives its reply (without the line feed), or nothing for a
    /// line that is skipped or a message without an id. A tool call blocks until the daemon
    /// has answered.
    std::optional<std::string> handleLine(std::string_view line);

    const std::string& socketPath() const { return socketPath_; }

  private:
    /// The MCP tool-result object; failures become results with "isError" true.
    JSONValue callTool(std::string_view name, const JSONValue::Object& arguments) const;
    Result<std::string, std::string> callToolText(std::string_view name,
                                                  const JSONValue::Object& arguments) const;
    static JSONValue schema(const AITool& tool);
    static JSONValue text(std::string json);

    std::string socketPath_;
};

}  // namespace orvane
